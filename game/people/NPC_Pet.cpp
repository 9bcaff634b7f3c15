/*
 * Runs a pet's life from the moment a rack takes it until it leaves. LoadDataPet and EnterCage are
 * the ways in: they wipe the clocks and flags of the previous stay, bind the rack and set isStart,
 * without which Update only holds the sitting pose. From then on Update feeds game time to Needs
 * and plain frame time to Emoji and Walk. Happiness and droppings are held both here and in the
 * rack's dataRack, so a change reaches the record only while the rack is bound; ReseDataPet
 * unbinds it.
 */
#include "game/people/NPC_Pet.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/ui/Tutorial.h"
#include "game/world/DataRack.h"
#include "game/world/Excrement.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/MusicController.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"

#include <algorithm>
#include <cmath>

namespace Tovanix {

namespace {

constexpr int kExcrementTemplate = 0;
constexpr float kEmojiHeight = 0.45f; // over the pet's head

// With timeConfig at 2, one second is worth 120 game seconds. The default factor is used while
// there is no InforNewDay.
double GameSecondsPerSecond() {
    float factor = InforNewDay::ins ? InforNewDay::ins->timeConfig : InforNewDay::kDefaultTimeConfig;
    return 60.0 * double(factor);
}

bool TutorialRuns() {
    Tutorial* t = Tutorial::Current();
    return t && t->IsContainsKey();
}

int Clamped(const char* what, int value, int max, const std::string& pet) {
    int c = std::clamp(value, 0, max);
    if (c != value)
        engine::Log::Warning(engine::Str("NPC_Pet '", pet, "': stored ", what, " ", value, " is outside 0 to ", max,
                                         "; read as ", c));
    return c;
}

} // namespace

// Compares the whole periods on either side of the step. At 2 hours the period is 7200 s: from
// 7190 to 7210 the floor goes from 0 to 1, so true; from 7210 to 7230 it stays 1, so false. A step
// over several multiples still reports one crossing.
bool NPC_Pet::SetTimeDayForPet(double before, double after, double hours) {
    const double period = hours * kGameSecondsPerHour;
    if (!(period > 0.0) || !(after > before)) return false;
    return std::floor(before / period) < std::floor(after / period);
}

// The fallback is static so that the returned reference outlives the call.
const std::string& NPC_Pet::StateName(TypeAnimPet type) const {
    static const std::string none;
    std::size_t i = std::size_t(type);
    return i < animStates.size() ? animStates[i] : none;
}

void NPC_Pet::PlayAnimPet(TypeAnimPet type) {
    engine::Animator* anim = m_Anim.Get();
    const std::string& state = StateName(type);
    if (anim && anim->HasState(state)) anim->CrossFadeInFixedTime(state, kFadeSeconds);
}

// ---------------------------------------------------------------------------------------------
// Into and out of a cage

void NPC_Pet::ResetLife() {
    // Dropping the old walk also clears isMove and isSit, so the next Walk call starts a new one.
    StopWalk();
    isHungry = false;
    isEat = false;
    isCaress = false;
    timeCurrent = 0.0;
    timeHungry = 0.0;
    timeShit = 0.0;
    countMove = 0.0f;
    dirMove = moveLeft;
    startTimeEmoji = 0.0f;
    timeEmoji = kFirstEmojiSeconds;
}

void NPC_Pet::ForgetDroppings(bool hide) {
    // A droppings object may be back in the pool and lying in another cage by now: only the
    // ones still this pet's are touched.
    if (hide)
        for (auto& ref : listExcrement) {
            // An object without an Excrement component names no owner, so it is hidden as this
            // pet's.
            engine::GameObject* go = ref.Get();
            Excrement* e = go ? go->GetComponent<Excrement>() : nullptr;
            if (go && (!e || e->pet.Get() == this)) go->SetActive(false);
        }
    listExcrement.clear();
}

void NPC_Pet::LoadDataPet(Rack* r, int idHappyPet, int excrement) {
    // Has to come before the spawning below, or it would hide the new droppings as well.
    ForgetDroppings(true);
    ResetLife();
    rack = r;
    isStart = true;
    idPetHappiness = Clamped("happiness", idHappyPet, kMaxHappiness, name());
    quantityExcrement = Clamped("droppings count", excrement, kMaxExcrement, name());
    if (r && r->dataRack) {
        // The clamped values go back into the record: a stored happiness of 130 becomes 100 there
        // too.
        r->dataRack->idPetHappiness = idPetHappiness;
        r->dataRack->quantityExcrement = quantityExcrement;
    }
    // The saved count stands even when the pool cannot show every one of them.
    for (int i = 0; i < quantityExcrement; ++i)
        if (!SpawnExcrement()) break;
}

void NPC_Pet::EnterCage(Rack* r, int idHappyPet) {
    // Only the references go here; the objects themselves are left as they are.
    ForgetDroppings(false);
    ResetLife();
    rack = r;
    // Set after ResetLife, which clears it.
    isHungry = true;
    isStart = true;
    idPetHappiness = std::clamp(idHappyPet, 0, kMaxHappiness);
    quantityExcrement = 0;
    if (r && r->dataRack) {
        r->dataRack->idPetHappiness = idPetHappiness;
        r->dataRack->quantityExcrement = 0;
    }
}

void NPC_Pet::DestroyExcrement() {
    StopWalk();
    ForgetDroppings(true);
    quantityExcrement = 0;
    if (Rack* r = rack.Get(); r && r->dataRack) r->dataRack->quantityExcrement = 0;
}

void NPC_Pet::ReseDataPet() {
    StopWalk();
    isStart = false;
    idPetHappiness = 0;
    quantityExcrement = 0;
    isHungry = false;
    isEat = false;
    isCaress = false;
    // Nothing is hidden and the rack's record is not written; a caller that wants either must do
    // it before this.
    listExcrement.clear();
    rack = nullptr;
}

void NPC_Pet::RemoveAll() {
    // Goes first, because ReseDataPet empties the list and would leave nothing to hide.
    ForgetDroppings(true);
    ReseDataPet();
}

void NPC_Pet::AddDataRack(Rack* r) { rack = r; }

void NPC_Pet::OnDisable() { StopWalk(); }

// ---------------------------------------------------------------------------------------------
// Needs

void NPC_Pet::UpgradeIdPetHappiness(int a) {
    Rack* r = rack.Get();
    if (!r) return;
    // At happiness 3 a cost of 5 ends at 0, not -2.
    idPetHappiness = std::clamp(idPetHappiness + a, 0, kMaxHappiness);
    if (r->dataRack) r->dataRack->idPetHappiness = idPetHappiness;
    InforNewDay* day = InforNewDay::ins;
    if (day && day->IsActivePanelEndDay() && engine::PlayerPrefs::GetInt("Tutorials", 0) == 1 && day->indexNewDay > 0)
        day->HappyPetReminder();
}

void NPC_Pet::UpgradequantityExcrement(int a) {
    quantityExcrement = std::clamp(quantityExcrement + a, 0, kMaxExcrement);
    if (Rack* r = rack.Get(); r && r->dataRack) r->dataRack->quantityExcrement = quantityExcrement;
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->cleanCage);
}

// Shows an object but leaves quantityExcrement alone, so LoadDataPet can call it for droppings
// already counted, while Needs counts a new one itself.
bool NPC_Pet::SpawnExcrement() {
    Rack* r = rack.Get();
    PoolingObj* pool = PoolingObj::ins;
    engine::GameObject* go = pool && !pool->listExcrement.empty() ? pool->GetExcrement(kExcrementTemplate) : nullptr;
    if (!go || !r) {
        engine::Log::Warning("NPC_Pet '" + name() + "': no pooled droppings to show in its cage");
        return false;
    }
    // The position set next is local, so the rack must be the parent by then.
    go->transform()->SetParent(r->transform(), false);
    go->transform()->SetLocalPosition({engine::Random::Range(-excrementArea.x, excrementArea.x), excrementArea.y,
                                       engine::Random::Range(-excrementArea.z, excrementArea.z)});
    go->SetActive(true);
    listExcrement.emplace_back(go);
    if (auto* e = go->GetComponent<Excrement>()) {
        // The mark ForgetDroppings checks before it hides an object.
        e->pet = this;
        e->rack = r;
    }
    return true;
}

void NPC_Pet::Update() {
    if (!isStart) {
        if (engine::Animator* anim = m_Anim.Get()) {
            const std::string& sit = StateName(TypeAnimPet::Sit);
            if (anim->HasState(sit)) anim->Play(sit);
        }
        return;
    }
    if (!rack) {
        // Taken out of its cage: whatever walk it was on ends where it stands.
        StopWalk();
        return;
    }
    const float dt = engine::Time::deltaTime();
    GameController* gc = GameController::ins;
    // The needs stand still at statusStore 1 and run when there is no GameController; emoji and
    // walks go on either way.
    if (!gc || gc->statusStore != 1) Needs(GameSecondsPerSecond() * double(dt));
    Emoji(dt);
    Walk(dt);
}

void NPC_Pet::Needs(double g) {
    // Both cost checks below measure on this clock, not from the moment the need arose: a pet that
    // turns hungry at 7.5 hours first pays at 8.
    const double before = timeCurrent;
    timeCurrent += g;
    // One branch a frame: a pet that turns hungry now pays for it from the next crossing on.
    if (!isHungry) {
        if (!TutorialRuns()) {
            const double was = timeHungry;
            // Turning hungry pauses this clock without resetting it. Hungry at 6 hours and then
            // fed, the pet turns hungry again when the clock reaches 12.
            timeHungry += g;
            if (SetTimeDayForPet(was, timeHungry, kHungryEveryHours)) {
                isHungry = true;
                isCaress = true;
                timeShit = 0.0;
            }
        }
    } else if (SetTimeDayForPet(before, timeCurrent, kHungerCostEveryHours)) {
        UpgradeIdPetHappiness(-kNeedCost);
    }
    if (isEat) {
        const double was = timeShit;
        timeShit += g;
        if (SetTimeDayForPet(was, timeShit, kDroppingsAfterHours)) {
            // Only droppings that can be seen are counted: a count the player cannot wipe
            // would never go down.
            if (quantityExcrement < kMaxExcrement && SpawnExcrement()) UpgradequantityExcrement(1);
            // Charged even when the cage already holds 3 droppings or the pool had none to show.
            UpgradeIdPetHappiness(-kNeedCost);
            isEat = false;
        }
    }
    if (isCaress && SetTimeDayForPet(before, timeCurrent, kStrokeCostEveryHours)) UpgradeIdPetHappiness(-kNeedCost);
}

void NPC_Pet::Emoji(float dt) {
    startTimeEmoji += dt;
    if (startTimeEmoji < timeEmoji) return;
    // The first wait is set by ResetLife; later ones are drawn anew after each emoji.
    timeEmoji = engine::Random::Range(3.0f, 8.0f);
    startTimeEmoji = 0.0f;
    engine::Vector3 at = transform()->position();
    if (GameController* gc = GameController::ins) gc->SpawnEmojiPet(idPetHappiness, at.x, at.y + kEmojiHeight, at.z);
}

// ---------------------------------------------------------------------------------------------
// Walking

void NPC_Pet::StartWalk() {
    isMove = true;
    engine::Transform* t = transform();
    // The sign of the target doubles as the heading: -0.15 turns the pet to 180 degrees, 0.15 to
    // 0.
    t->SetLocalEulerAngles({0.0f, dirMove >= 0.0f ? 0.0f : 180.0f, 0.0f});
    PlayAnimPet(TypeAnimPet::Walk);
    engine::Vector3 to = t->localPosition();
    to.z = dirMove;
    // The tween can outlast the pet, so its callback holds a Ref and looks the pet up again when
    // the walk ends.
    engine::Ref<NPC_Pet> self(this);
    walk_ = engine::Tweens::LocalMove(t, to, kWalkSeconds).SetEase(engine::Ease::Linear).OnComplete([self] {
        NPC_Pet* pet = self.Get();
        if (!pet || !pet->rack) return;
        pet->timeSit = engine::Random::Range(6.0f, 12.0f);
        pet->PlayAnimPet(TypeAnimPet::Sit);
        pet->transform()->SetLocalEulerAngles({0.0f, engine::Random::Range(0.0f, 180.0f), 0.0f});
        // Walk starts counting timeSit down only once this is set.
        pet->isSit = true;
    });
}

void NPC_Pet::StopWalk() {
    if (walk_.IsActive()) walk_.Kill();
    walk_ = {};
    isMove = false;
    isSit = false;
}

void NPC_Pet::Walk(float dt) {
    if (!isMove) {
        StartWalk();
        return;
    }
    // Moving but not sitting means the tween still runs, and its callback decides when to go on.
    if (!isSit) return;
    timeSit -= dt;
    if (timeSit > 0.0f) return;
    countMove += 1.0f;
    float next = moveRight;
    // The targets alternate: the first walk goes to moveLeft, the count of 1 sends the next to
    // moveRight, and the count of 2 resets to 0 and picks moveLeft again.
    if (countMove >= 2.0f) {
        countMove = 0.0f;
        next = moveLeft;
    }
    // With isMove cleared, the next frame's Walk calls StartWalk toward the new dirMove.
    isMove = false;
    isSit = false;
    dirMove = next;
}

} // namespace Tovanix
