// The store with a reward crate waiting right in front of the player, the view tilted down at it,
// so the crate, its marker and its highlight show at once; the pick-up button
// (HUD/Controls/BtnPickUp) plays the video and opens it. It records a crate of its own, so it runs
// only in a data directory that holds no player's store (--data-dir).
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/TextFormat.h"
#include "engine/Transform.h"
#include "game/services/SplashScene.h"
#include "game/world/BoxReward.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;

constexpr const char* kScene = "RewardCrateDemo";
constexpr const char* kOwnStoreKey = "RewardCrateDemo";
constexpr float kPitch = 18.0f;
constexpr float kAimHeight = 0.35f; // above the floor, the crate's middle

class RewardCrateDemo : public Component {
    ENGINE_COMPONENT(RewardCrateDemo)

    void Start() override { StartCoroutine(Lay()); }

    Routine Lay() {
        CharacterControl* player = CharacterControl::ins;
        AimController* aim = player ? player->aimControl.Get() : nullptr;
        if (!aim) {
            Log::Error("reward crate demo: no player view to aim with");
            co_return;
        }
        aim->currentRotation = Vector2(kPitch, aim->currentRotation.y);
        co_await WaitForSeconds{0.5f}; // the view eases there
        GameController* gc = GameController::ins;
        DataInGame* data = DataInGame::ins;
        GameObject* tmpl = gc ? gc->boxRewardPref.Get() : nullptr;
        if (!tmpl || !data) {
            Log::Error("reward crate demo: the store has no crate template");
            co_return;
        }
        Transform* eye = aim->animPoint ? aim->animPoint.Get() : aim->transform();
        const Vector3 from = eye->position(), dir = eye->forward();
        const float floor = player->transform()->position().y;
        if (dir.y > -0.05f) co_return;
        const Vector3 spot = from + dir * ((floor + kAimHeight - from.y) / dir.y);
        DataBoxReward record;
        record.id = int(data->listDataBoxReward.dataBoxRewards.size()) + 1;
        record.idADS = 1;
        record.pos = Vector3(spot.x, floor, spot.z);
        GameObject* crate = Instantiate(tmpl, record.pos, Quat::Identity());
        if (auto* reward = crate->GetComponent<BoxReward>()) reward->dataBoxReward = record;
        data->AddDataBoxReward(record);
    }
};

void Build(Scene& scene) {
    const SceneBuilder* store = SceneManager::FindBuilder(SplashScene::kGameScene);
    if (!store) {
        Log::Error("reward crate demo: no store scene to lay the crate in");
        return;
    }
    const bool players = PlayerPrefs::HasKey("SaveMoney") && !PlayerPrefs::HasKey(kOwnStoreKey);
    if (!players) {
        PlayerPrefs::SetInt(kOwnStoreKey, 1);
        PlayerPrefs::SetInt("Tutorials", 1);
        PlayerPrefs::Save();
    }
    (*store)(scene);
    if (players) {
        Log::Error("reward crate demo: this data directory holds a player's store; no crate is laid. Start the demo "
                   "with --data-dir and an empty directory");
        return;
    }
    GameObject::Create("RewardCrateDemo")->AddComponent<RewardCrateDemo>();
}

} // namespace

void RegisterRewardCrateDemoScene() { SceneManager::Register(kScene, Build); }

} // namespace scenes
