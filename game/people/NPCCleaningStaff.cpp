/*
 * Runs a cleaner as a state machine on flags: isWorking walks to targetMove, isGoHome walks back
 * and switches the object off, isBreakTime counts a rest. NextJob drops the old job and picks a
 * new one, cages before garbage piles, or a rest point when there is neither. Update walks there,
 * then Arrive hands over to PetCare, which does one care step, sweeps or opens the break. The
 * clips' end events carry on from there with a delayed PetCare or NextJob. These steps share the
 * selected cage or pile, so it must be let go before another is chosen.
 */
#include "game/people/NPCCleaningStaff.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "game/people/NPC_Pet.h"
#include "game/people/PanelService.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/Garbage.h"
#include "game/world/MusicController.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "game/world/TypeShelves.h"

#include <algorithm>
#include <cmath>

namespace Tovanix {

namespace {

constexpr float kFadeSeconds = 0.2f;
constexpr float kIdleFadeSeconds = 0.25f;
// One name for both delayed calls, PetCare and NextJob, so a single CancelInvoke drops whichever
// is pending.
constexpr const char* kStepInvoke = "CleanerStep";

// Distance on the ground plane: from (0, 0, 0) to (3, 5, 4) it is 5, as the height difference is
// left out.
float FlatDistance(engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// With three entries, index 3 or -1 becomes 0 with a warning. An empty list lets the index through
// unchanged, so a caller still has to check it before using it on a list.
int Clamped(int index, std::size_t size, const char* what) {
    if (size == 0 || (index >= 0 && std::size_t(index) < size)) return index;
    engine::Log::Warning(engine::Str("Cleaner: stored ", what, " ", index, " is not one of the ", size, "; using 0"));
    return 0;
}

// The last stand point no customer holds; -1 when every one is taken.
int LastFreeStandPoint(const Shelves& s) {
    // The shorter list sets the bound, so the index is valid in both. With three points and a
    // customer on the last one, the result is 1.
    const std::size_t n = std::min(s.npcBuyGoods.size(), s.listPointNPCBuyGoods.size());
    for (std::size_t i = n; i-- > 0;)
        if (!s.npcBuyGoods[i] && s.listPointNPCBuyGoods[i]) return int(i);
    return -1;
}

} // namespace

// The strings have to match the animator's state names: Play and Fade skip a state the animator
// does not have, without a message.
const char* NPCCleaningStaff::TypeAnimName(TypeAnim type) {
    switch (type) {
    case TypeAnim::Idle_1: return "Idle_1";
    case TypeAnim::Idle_2: return "Idle_2";
    case TypeAnim::Walk: return "Walk";
    case TypeAnim::Caress: return "Caress";
    case TypeAnim::Eat: return "Eat";
    case TypeAnim::CleanFloor: return "CleanFloor";
    case TypeAnim::Clean_case: return "Clean_case";
    }
    return "Idle_1";
}

void NPCCleaningStaff::SaveData(int npc, int skin) {
    // The body is settled first because it decides which skin list bounds the skin. This only
    // stores the choice; SetWork puts it on the model.
    idNpc = Clamped(npc, listNpc.size(), "body");
    const auto& skins = idNpc != 0 ? listSkinMale : listSkinFmale;
    idSkin = Clamped(skin, skins.size(), "skin");
    engine::PlayerPrefs::SetInt("SaveCleanerSkin", idSkin);
    engine::PlayerPrefs::SetInt("SaveCleanerNpc", idNpc);
}

// Applies the stored body and skin and points m_Anim and the tools at that body. It has to run
// before ShowTools, which acts on whatever broom and dustspan name at that moment.
void NPCCleaningStaff::SetWork() {
    const std::size_t body = std::size_t(std::max(idNpc, 0));
    if (body < listAnim.size() && listAnim[body]) m_Anim = listAnim[body];
    for (std::size_t i = 0; i < listNpc.size(); ++i)
        if (engine::GameObject* b = listNpc[i].Get()) b->SetActive(i == body);
    const auto& skins = idNpc != 0 ? listSkinMale : listSkinFmale;
    for (std::size_t i = 0; i < skins.size(); ++i)
        if (engine::GameObject* s = skins[i].Get()) s->SetActive(int(i) == idSkin);
    // A body without its own tool gets an empty reference, not the previous body's tool; ShowTools
    // accepts that.
    broom = body < listBroom.size() ? listBroom[body] : engine::Ref<engine::GameObject>();
    dustspan = body < listDustpan.size() ? listDustpan[body] : engine::Ref<engine::GameObject>();
}

void NPCCleaningStaff::ResetData() {
    resetCount += 1;
    // Hired again on its way home: it turns back to work.
    isGoHome = false;
    NextJob();
}

void NPCCleaningStaff::NextJob() {
    // A delayed step of the old job would otherwise fire in the middle of the new one.
    CancelInvoke(kStepInvoke);
    ReleaseJob();
    SetWork();
    ShowTools(false, false);
    isBreakTime = false;
    timeBreak = 0.0f;
    isPetCare = false;
    isWorking = true;
    isPath = false;
    // Comes after ReleaseJob, since the search takes a shelf still selected as one it has found.
    targetMove = PosChooseCage();
}

// Gives up the current job. A pile that is still lying there gets back the collider PosChooseCage
// switched off; one already cleaned up or inactive is left alone.
void NPCCleaningStaff::ReleaseJob() {
    if (Garbage* pile = garbageSelect.Get(); pile && !pile->isCleanUp && pile->gameObject()->activeInHierarchy())
        if (auto* collider = pile->GetComponent<engine::Collider>()) collider->SetEnabled(true);
    garbageSelect = nullptr;
    shelvesSelect = nullptr;
    rackSelect = nullptr;
    targetUpdate = nullptr;
    obj = nullptr;
}

// Looks at the first slot only; null when the rack, the object or its pet component is missing, or
// the object is inactive.
NPC_Pet* NPCCleaningStaff::PetInRack() const {
    const Rack* r = rackSelect.Get();
    if (!r || r->listGoodsObj.empty()) return nullptr;
    engine::GameObject* first = r->listGoodsObj.front().Get();
    if (!first || !first->activeInHierarchy()) return nullptr;
    return first->GetComponent<NPC_Pet>();
}

// Selects a cage whose pet needs care and which has a free stand point. The loops do not stop at a
// match, so the last fitting rack wins. Happiness equal to kCareBelow still qualifies.
bool NPCCleaningStaff::IsCheckCage() {
    GameController* gc = GameController::ins;
    if (!gc) return false;
    for (const auto& ref : gc->listShelves) {
        Shelves* s = ref.Get();
        if (!s || s->typeShelves != TypeShelves::Cage || !s->gameObject()->activeInHierarchy()) continue;
        if (LastFreeStandPoint(*s) < 0) continue;
        for (const auto& rr : s->listRack) {
            Rack* r = rr.Get();
            if (!r || r->IsEmpty() || r->dataRack->idPetHappiness > kCareBelow) continue;
            // Only a cage with a pet to care for: an empty first slot would keep it waiting there.
            engine::GameObject* first = r->listGoodsObj.empty() ? nullptr : r->listGoodsObj.front().Get();
            if (!first || !first->activeInHierarchy() || !first->GetComponent<NPC_Pet>()) continue;
            shelvesSelect = s;
            rackSelect = r;
        }
    }
    return bool(shelvesSelect);
}

engine::Vector3 NPCCleaningStaff::PosChooseCage() {
    targetUpdate = nullptr;
    engine::Vector3 target = OnFloor(kRestPoint);
    if (IsCheckCage()) {
        Shelves* s = shelvesSelect.Get();
        // No check for -1 is needed: IsCheckCage has just passed this shelf because it has a free
        // point.
        targetUpdate = s->listPointNPCBuyGoods[std::size_t(LastFreeStandPoint(*s))];
        obj = s->gameObject();
        target = targetUpdate->transform()->position();
    } else if (GameController* gc = GameController::ins) {
        for (const auto& g : gc->listGarbage)
            if (Garbage* pile = g.Get(); pile && pile->IsTargetable()) {
                garbageSelect = pile;
                break;
            }
        if (Garbage* pile = garbageSelect.Get()) {
            // Off while the pile is this cleaner's job; ReleaseJob switches it on again if the job
            // is dropped unfinished.
            if (auto* collider = pile->GetComponent<engine::Collider>()) collider->SetEnabled(false);
            engine::GameObject* point = pile->pointCleaningStaff.Get();
            targetUpdate = point;
            obj = pile->gameObject();
            target = point ? point->transform()->position() : pile->transform()->position();
        }
    }
    // A job whose stand point has no complete path is given back at once, and the cleaner goes to
    // rest instead.
    if (targetUpdate && !Reachable(target)) {
        ReleaseJob();
        return OnFloor(kRestPoint);
    }
    return target;
}

// Moves a fixed point onto the navigation mesh. Without a baked mesh, or with none within
// kFloorReach, the point comes back unchanged.
engine::Vector3 NPCCleaningStaff::OnFloor(const engine::Vector3& point) {
    if (!engine::NavMeshWorld::Get().isBaked()) return point;
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(point, kFloorReach, hit) && hit.hit) return hit.position;
    return point;
}

bool NPCCleaningStaff::Reachable(const engine::Vector3& to) {
    // Without a mesh it walks straight: everything is in reach.
    if (!engine::NavMeshWorld::Get().isBaked()) return true;
    // A partial path counts as out of reach, since the walk would end short of the target.
    return engine::NavMesh::CalculatePath(transform()->position(), to, path) &&
           path.status == engine::NavMeshPathStatus::Complete;
}

void NPCCleaningStaff::Update() {
    // Home is wherever the cleaner stands at its first update; GoHome later walks back to it.
    if (!started_) {
        started_ = true;
        targetStart = posGoHome = transform()->position();
    }
    if (GameController* gc = GameController::ins)
        if (engine::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetSpeed(gc->speedNpc);
    if (isWorking) WalkToWork();
    if (isGoHome) GoHome();
    if (isBreakTime) {
        timeBreak += engine::Time::deltaTime();
        if (timeBreak >= kBreakSeconds) {
            ResetPos();
            NextJob();
        }
    }
}

void NPCCleaningStaff::WalkToWork() {
    // Read again each frame, so the walk follows a stand point that moves with its fixture.
    if (engine::GameObject* t = targetUpdate.Get()) targetMove = t->transform()->position();
    if (FlatDistance(transform()->position(), targetMove) <= kArriveReach) {
        Arrive();
        return;
    }
    EnableAgent(true);
    WalkTo(targetMove);
    Play(TypeAnim::Walk);
    if (Reachable(targetMove)) return;
    if (!isPath) {
        isPath = true;
        engine::Log::Info("Cleaner: its target cannot be reached; it waits aside");
        // Clears targetUpdate too; otherwise the next frame would overwrite the place aside with
        // the unreachable target. With no cage or pile left, arriving there starts a break.
        ReleaseJob();
        targetMove = OnFloor(kUnreachablePoint);
        if (Reachable(targetMove)) return;
    }
    // Not even the place aside can be walked to: it takes its break where it stands, and looks
    // for work again after it rather than walking on the spot for the rest of the day.
    engine::Log::Info("Cleaner: nowhere to walk to from here; it rests where it stands");
    // Without this, PetCare would tend the cage or pile from a distance instead of starting the
    // break.
    ReleaseJob();
    targetMove = transform()->position();
    Arrive();
}

void NPCCleaningStaff::Arrive() {
    EnableAgent(false);
    ResetPos();
    Play(engine::Random::Range(0, 2) == 0 ? TypeAnim::Idle_2 : TypeAnim::Idle_1);
    if (!isPetCare) {
        isPetCare = true;
        PetCare();
    }
    // NextJob has set isWorking again by now; going on would clear it below and stop the new walk
    // before it starts.
    if (!isPetCare) return; // the care step moved on to the next job
    float yaw = 0.0f;
    if (!isBreakTime)
        if (engine::GameObject* o = obj.Get()) yaw = o->transform()->eulerAngles().y + 180.0f;
    transform()->SetEulerAngles({0.0f, yaw, 0.0f});
    isWorking = false;
}

// Does one step per call: droppings first, then feeding, then stroking. A pet with two droppings
// and isEat set gets 10, 10 and 20 happiness over three calls, unless it reaches kContent earlier.
// EventEndAnim schedules the next call.
void NPCCleaningStaff::PetCare() {
    if (isGoHome) return;
    if (rackSelect) {
        NPC_Pet* pet = PetInRack();
        if (!pet) {
            // The pet was sold or taken meanwhile: nothing to wait for here.
            NextJob();
            return;
        }
        if (pet->idPetHappiness >= kContent) {
            NextJob();
            return;
        }
        if (pet->quantityExcrement > 0) {
            pet->UpgradequantityExcrement(-1);
            pet->UpgradeIdPetHappiness(10);
            Fade(TypeAnim::Clean_case, kFadeSeconds);
            ShowTools(false, true);
            // A count restored without objects (an empty pool) has nothing to take away.
            if (!pet->listExcrement.empty()) {
                if (engine::GameObject* d = pet->listExcrement.front().Get()) d->SetActive(false);
                pet->listExcrement.erase(pet->listExcrement.begin());
            }
        } else if (pet->isEat) {
            ShowTools(false, false);
            pet->UpgradeIdPetHappiness(20);
            Fade(TypeAnim::Eat, kFadeSeconds);
            pet->isHungry = false;
            pet->isEat = false;
        } else if (pet->isCaress) {
            ShowTools(false, false);
            pet->UpgradeIdPetHappiness(10);
            Fade(TypeAnim::Caress, kFadeSeconds);
            pet->isCaress = false;
        } else {
            // Nothing particular is asked for but the pet is still below kContent, so it is fed
            // again.
            ShowTools(false, false);
            pet->UpgradeIdPetHappiness(20);
            Fade(TypeAnim::Eat, kFadeSeconds);
        }
        return;
    }
    if (Garbage* pile = garbageSelect.Get()) {
        pile->CleanUpNpc();
        if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->brush);
        ShowTools(true, false);
        Fade(TypeAnim::CleanFloor, kFadeSeconds);
        return;
    }
    isBreakTime = true;
    timeBreak = 0.0f;
}

void NPCCleaningStaff::EventEndAnim() {
    if (isGoHome || !rackSelect) return;
    // A draw of 20 or more gives Idle_2, 19 or less Idle_1. The idle fills the pause until the
    // next care step.
    Fade(engine::Random::Range(0, 100) >= 20 ? TypeAnim::Idle_2 : TypeAnim::Idle_1, kIdleFadeSeconds);
    Invoke(kStepInvoke, kStepDelay, [this] { PetCare(); });
    ResetPos();
}

void NPCCleaningStaff::EventEndAnimCleanFloor() {
    Garbage* pile = garbageSelect.Get();
    if (!isGoHome && (!pile || !pile->gameObject()->activeInHierarchy())) {
        // Let go before the delay, so the ReleaseJob inside NextJob no longer touches this pile. A
        // pile that is still active stays selected and no next job is scheduled.
        garbageSelect = nullptr;
        Invoke(kStepInvoke, kStepDelay, [this] { NextJob(); });
    }
    ResetPos();
}

// Reopens the current job: the next Update measures the distance again, walks if the stand point
// has moved, and otherwise runs the care step anew.
void NPCCleaningStaff::EventAnimIdle() {
    if (isBreakTime || isGoHome) return;
    isWorking = true;
    isPetCare = false;
}

void NPCCleaningStaff::TimeOut() {
    // A pending NextJob would set isWorking again and pull the cleaner back from its way home.
    CancelInvoke(kStepInvoke);
    ReleaseJob();
    ShowTools(false, false);
    isBreakTime = false;
    timeBreak = 0.0f;
    EnableAgent(true);
    isWorking = false;
    isGoHome = true;
}

void NPCCleaningStaff::GoHome() {
    if (FlatDistance(transform()->position(), posGoHome) > kHomeReach) {
        EnableAgent(true);
        WalkTo(posGoHome);
        Play(TypeAnim::Walk);
        return;
    }
    // The agent goes off before the body is put straight at the parking point, so it is not
    // steering during the jump.
    EnableAgent(false);
    transform()->SetPosition(kParkingPoint);
    if (UIInGame* hud = UIInGame::ins)
        if (PanelService* service = hud->panelService.Get()) service->ActiveBtnCleaningStaff(true);
    // Cleared before switching off, so the cleaner does not set off for home when it is activated
    // again.
    isGoHome = false;
    gameObject()->SetActive(false);
}

// Puts the first child of every body, hidden ones included, back on its parent, so an offset left
// by a clip does not carry into the next one.
void NPCCleaningStaff::ResetPos() {
    for (const auto& b : listNpc) {
        engine::GameObject* body = b.Get();
        if (!body || body->transform()->childCount() == 0) continue;
        engine::Transform* child = body->transform()->GetChild(0);
        child->SetLocalPosition(engine::Vector3(0.0f));
        child->SetLocalEulerAngles(engine::Vector3(0.0f));
    }
}

void NPCCleaningStaff::ShowTools(bool broomOn, bool dustpanOn) {
    if (engine::GameObject* b = broom.Get()) b->SetActive(broomOn);
    if (engine::GameObject* d = dustspan.Get()) d->SetActive(dustpanOn);
}

// typeAnim records the requested state even when the animator is missing or lacks it.
void NPCCleaningStaff::Play(TypeAnim state) {
    typeAnim = state;
    if (engine::Animator* a = m_Anim.Get(); a && a->HasState(TypeAnimName(state))) a->Play(TypeAnimName(state));
}

void NPCCleaningStaff::Fade(TypeAnim state, float seconds) {
    typeAnim = state;
    if (engine::Animator* a = m_Anim.Get(); a && a->HasState(TypeAnimName(state)))
        a->CrossFadeInFixedTime(TypeAnimName(state), seconds);
}

bool NPCCleaningStaff::AgentOnMesh() const { return GameExtension::AgentOnMesh(navMeshAgent.Get()); }

void NPCCleaningStaff::EnableAgent(bool on) {
    // The walking code asks for this every frame, so the agent is touched only when its state
    // really changes.
    if (engine::NavMeshAgent* agent = navMeshAgent.Get(); agent && agent->enabled() != on) agent->SetEnabled(on);
}

void NPCCleaningStaff::WalkTo(const engine::Vector3& target) {
    GameExtension::WalkStaff(transform(), navMeshAgent.Get(), target);
}

} // namespace Tovanix
