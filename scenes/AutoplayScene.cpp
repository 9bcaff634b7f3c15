// The store played for days by the scripted player: the tutorial from a first run, then every
// day's trade, with the store's audit alongside
// (`petshop --headless --scene Autoplay --seed S --days N [--data-dir DIR]`; windowed too).
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/services/SplashScene.h"
#include "game/ui/AutoPlayer.h"
#include "game/world/StoreAudit.h"

namespace scenes {

void RegisterAutoplayScene() {
    engine::SceneManager::Register("Autoplay", [](engine::Scene& scene) {
        const engine::SceneBuilder* store = engine::SceneManager::FindBuilder(SplashScene::kGameScene);
        if (!store) {
            engine::Log::Error("Autoplay: the game scene is not registered; nothing to play");
            return;
        }
        if (engine::Application::isHeadless() && Tovanix::AutoPlayer::runClockWhenHeadless)
            Tovanix::AutoPlayer::UseRunClock();
        (*store)(scene);
        auto* player = engine::GameObject::Create("AutoPlayer")->AddComponent<Tovanix::AutoPlayer>();
        player->daysToPlay = Tovanix::AutoPlayer::commandLineDays;
        engine::GameObject::Create("StoreAudit")->AddComponent<Tovanix::StoreAudit>();
    });
}

} // namespace scenes
