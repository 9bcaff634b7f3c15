/*
 * Runs the life of one floor pile from sweep to pool. CleanUp or CleanUpNpc raises isCleanUp,
 * Update then counts the sweep's seconds, and DestroyGarbale settles the customer cap, the save
 * record and the lists before the object is switched off. The hold on the player is the shared
 * flag isLockPlayer in GameController, so lockedPlayer_ remembers whether this sweep took it and
 * ReleasePlayer gives back nothing else. OnEnable wipes the sweep state, because the same object
 * serves again as another pile.
 */
#include "game/world/Garbage.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "game/ui/Tutorial.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/Hand.h"
#include "game/world/InforNewDay.h"
#include "game/world/MusicController.h"

#include <algorithm>

namespace Tovanix {

namespace {

constexpr int kTutorialSweepStep = 31;

// The first sweep of the tutorial moves it on at once; it is not a step the player is told of.
void SweepStartedInTutorial() {
    Tutorial* t = Tutorial::Current();
    if (t && t->numberTut == kTutorialSweepStep) t->GarbageCleaned();
}

} // namespace

// The sweep's timer and flags are left out on purpose of the list, so a copy starts idle with the
// member defaults even when its source is mid-sweep. A source without a record gives the copy a
// default one.
Garbage::Garbage(const Garbage& other)
    : engine::Component(other),
      idGarbage(other.idGarbage),
      cam(other.cam),
      hand(other.hand),
      outlinable(other.outlinable),
      obj(other.obj),
      pointCleaningStaff(other.pointCleaningStaff),
      listDirt(other.listDirt),
      listoutline(other.listoutline),
      dataGarbage(std::make_shared<DataGarbage>(other.dataGarbage ? *other.dataGarbage : DataGarbage{})) {}

void Garbage::Refresh() {
    if (listDirt.empty()) return;
    // The upper bound is exclusive, so three variants give 0, 1 or 2, each a valid index.
    int shown = engine::Random::Range(0, int(listDirt.size()));
    for (int i = 0; i < int(listDirt.size()); ++i)
        if (engine::GameObject* dirt = listDirt[std::size_t(i)].Get()) dirt->SetActive(i == shown);
    obj = listDirt[std::size_t(shown)];
    // A variant with no matching outline gets an empty reference, which Outline then skips.
    outlinable = std::size_t(shown) < listoutline.size() ? listoutline[std::size_t(shown)] : engine::Ref<engine::Renderer>();
}

void Garbage::SaveData() {
    if (!dataGarbage) dataGarbage = std::make_shared<DataGarbage>();
    dataGarbage->idGarbage = idGarbage;
    dataGarbage->pos = transform()->position();
    dataGarbage->rot = transform()->eulerAngles();
    Refresh();
}

void Garbage::LoadData() {
    Refresh();
    if (!dataGarbage) return;
    idGarbage = dataGarbage->idGarbage;
    transform()->SetPosition(dataGarbage->pos);
    transform()->SetEulerAngles(dataGarbage->rot);
}

bool Garbage::IsTargetable() const { return gameObject()->activeInHierarchy() && !isCleanUp; }

void Garbage::Outline(bool on) {
    if (engine::Renderer* r = outlinable.Get()) r->outline = on;
}

void Garbage::ShowCloseUp(bool on) {
    if (Hand* h = hand.Get()) h->gameObject()->SetActive(on);
    if (engine::GameObject* c = cam.Get()) c->SetActive(on);
}

void Garbage::ReleasePlayer() {
    // A second call does nothing, so Update and OnDisable may both release the same sweep.
    if (!lockedPlayer_) return;
    lockedPlayer_ = false;
    if (GameController* gc = GameController::ins) gc->isLockPlayer = false;
}

void Garbage::CleanUp() {
    if (isClick || isCleanUp || !gameObject()->activeInHierarchy()) return;
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->brush);
    if (GameController* gc = GameController::ins) {
        // Only a hold this sweep took is one it gives back.
        lockedPlayer_ = !gc->isLockPlayer;
        gc->isLockPlayer = true;
    }
    isCleanUp = true;
    timeCleanUp = 0.0f;
    if (Hand* h = hand.Get()) {
        h->gameObject()->SetActive(true);
        h->handType = HandType::Sweeping;
        h->SetObj();
    }
    // The aim lit the whole pile; the close-up shows it, broom and all, without.
    for (auto* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) r->outline = false;
    if (engine::GameObject* c = cam.Get()) c->SetActive(true);
    isClick = true;
    SweepStartedInTutorial();
}

void Garbage::CleanUpNpc() {
    if (isCleanUp || !gameObject()->activeInHierarchy()) return;
    isCleanUp = true;
    timeCleanUp = 0.0f;
    Outline(false);
    SweepStartedInTutorial();
}

void Garbage::Update() {
    if (!isCleanUp) return;
    timeCleanUp += engine::Time::deltaTime();
    // Both time checks run in the same frame. A step from 1.9 s to 3.1 s still hides the dirt and
    // spawns the effect before the pile goes. isSpawnVfx keeps the effect to one per sweep while
    // this block repeats.
    if (timeCleanUp >= kDirtGoneSeconds) {
        if (engine::GameObject* dirt = obj.Get()) dirt->SetActive(false);
        Outline(false);
        if (!isSpawnVfx) {
            isSpawnVfx = true;
            engine::Vector3 at = transform()->position();
            if (GameController* gc = GameController::ins) gc->SpawnVfx(kCleaningEffect, at.x, at.y, at.z);
        }
    }
    if (timeCleanUp < kSweepSeconds) return;
    isSpawnVfx = false;
    isClick = false;
    ReleasePlayer();
    ShowCloseUp(false);
    timeCleanUp = 0.0f;
    isCleanUp = false;
    DestroyGarbale();
}

void Garbage::DestroyGarbale() {
    GameController* gc = GameController::ins;
    if (gc) {
        int cap = gc->isX2Customer ? GameController::kCustomerCapBoosted : GameController::kCustomerCap;
        // The outer max keeps the limit from falling. With a cap of 8, a limit of 5 becomes 6 and
        // 8 stays 8, while 10, left above the cap, stays 10 instead of dropping to 8.
        gc->numberNPCMax = std::max(gc->numberNPCMax, std::min(gc->numberNPCMax + 1, cap));
    }
    idGarbage = 0;
    if (DataInGame* data = DataInGame::ins) {
        // Shared pointers compare by address, so this removes the very record the pile holds, not
        // another with equal values. The erase comes before the save so that the pile is not
        // written again.
        std::erase(data->dataControllerGarbage.dataGarbages, dataGarbage);
        data->SaveDataGarbage();
    }
    dataGarbage = std::make_shared<DataGarbage>();
    // The pile must leave the list before DirtyStoreReminder runs, since that counts the live
    // entries and would still call the store dirty. Dead references go in the same pass.
    if (gc) std::erase_if(gc->listGarbage, [this](const auto& g) { return !g || g.Get() == this; });
    if (InforNewDay* day = InforNewDay::ins) day->DirtyStoreReminder();
    gameObject()->SetActive(false);
}

void Garbage::OnEnable() {
    // A pile out of the pool starts clean of its last life's sweep.
    isCleanUp = false;
    isClick = false;
    isSpawnVfx = false;
    timeCleanUp = 0.0f;
    lockedPlayer_ = false;
    ShowCloseUp(false);
    // The last sweep hid this dirt at its two-second mark, so it has to be shown again.
    if (engine::GameObject* dirt = obj.Get()) dirt->SetActive(true);
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(true);
}

void Garbage::OnDisable() {
    // Taken away mid-sweep: whatever this sweep held is let go.
    ReleasePlayer();
    isCleanUp = false;
    isClick = false;
}

} // namespace Tovanix
