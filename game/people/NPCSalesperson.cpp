/*
 * Moves the cashier between its home and the counter by flags that Update reads each frame:
 * isGoHome comes first, then a false isWalk means it still has to reach the counter, and isWorking
 * runs the checkout. TakePoints fixes both ends of the walk once, before any step is taken.
 * TimeOut and BackToWork only set flags and switch the agent on; the walking follows in Update.
 */
#include "game/people/NPCSalesperson.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/people/CheckOut.h"
#include "game/people/PanelService.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"

#include <cmath>

namespace Tovanix {

namespace {

constexpr float kCounterReach = 0.5f;
constexpr float kHomeReach = 1.0f;
constexpr float kFadeSeconds = 0.25f;

// Height is left out, so a point set above or below the cashier's own origin can still be reached.
float FlatDistance(engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// An index into a list of `size`; a list the scene left empty takes any index as it is.
int Clamped(int index, std::size_t size, const char* what) {
    // With two bodies, 0 and 1 pass, while 2 or -1 is logged and becomes 0.
    if (size == 0 || (index >= 0 && std::size_t(index) < size)) return index;
    engine::Log::Warning(engine::Str("Cashier: stored ", what, " ", index, " is not one of the ", size, "; using 0"));
    return 0;
}

} // namespace

const char* NPCSalesperson::TypeAnimName(TypeAnim type) {
    switch (type) {
    case TypeAnim::Idle_1: return "Idle_1";
    case TypeAnim::Idle_2: return "Idle_2";
    case TypeAnim::Walk: return "Walk";
    case TypeAnim::Working: return "Working";
    }
    return "Idle_1";
}

void NPCSalesperson::SaveData(int npc, int skin) {
    idNpc = Clamped(npc, listNpc.size(), "body");
    // The body is settled first, since it decides which skin list the skin index is checked
    // against.
    const auto& skins = idNpc != 0 ? listSkinMale : listSkinFmale;
    idSkin = Clamped(skin, skins.size(), "skin");
    engine::PlayerPrefs::SetInt("SaveHireCashierSkin", idSkin);
    engine::PlayerPrefs::SetInt("SaveHireCashierNpc", idNpc);
    SetWork();
}

void NPCSalesperson::SetWork() {
    // A body without an animator in the list leaves the previous m_Anim in place.
    if (idNpc >= 0 && std::size_t(idNpc) < listAnim.size() && listAnim[std::size_t(idNpc)])
        m_Anim = listAnim[std::size_t(idNpc)];
    for (std::size_t i = 0; i < listNpc.size(); ++i)
        if (engine::GameObject* body = listNpc[i].Get()) body->SetActive(int(i) == idNpc);
    const auto& skins = idNpc != 0 ? listSkinMale : listSkinFmale;
    for (std::size_t i = 0; i < skins.size(); ++i)
        if (engine::GameObject* s = skins[i].Get()) s->SetActive(int(i) == idSkin);
}

void NPCSalesperson::TakePoints() {
    placed_ = true;
    // Home is wherever it stands at this moment, so this has to run before the first step.
    targetStart = posGoHome = transform()->position();
    if (CheckOut* counter = CheckOut::ins; counter && counter->pointNpcSalesperson) {
        targetMove = counter->pointNpcSalesperson->transform()->position();
    } else {
        engine::Log::Warning("Cashier: the counter has no cashier point; it works where it was placed");
        targetMove = posGoHome;
    }
}

void NPCSalesperson::Update() {
    // On its first frame on duty: the counter and the scene are complete by then.
    if (!placed_) TakePoints();
    if (GameController* gc = GameController::ins)
        if (engine::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetSpeed(gc->speedNpc);
    // Tested before the counter walk because TimeOut leaves isWalk as it was.
    if (isGoHome) {
        WalkHome();
        return;
    }
    if (!isWalk) WalkToCounter();
    // WalkToCounter may have set isWorking just above, so the checkout can start in the frame of
    // arrival.
    if (isWorking)
        if (CheckOut* counter = CheckOut::ins) counter->SalesPerson();
}

void NPCSalesperson::WalkToCounter() {
    if (FlatDistance(transform()->position(), targetMove) > kCounterReach) {
        WalkTo(targetMove);
        Play(TypeAnim::Walk);
        return;
    }
    if (engine::GameObject* c = cam.Get()) c->SetActive(false);
    // A player serving at the counter steps back into the store; the cashier takes over.
    if (CheckOut* counter = CheckOut::ins; counter && counter->isCheckOut) counter->LeaveCheckOut();
    RotateNPC(targetMove);
    // Off before the position is set by hand, so the agent doesn't pull it away from the exact
    // point.
    EnableAgent(false);
    transform()->SetEulerAngles(engine::Vector3(0.0f));
    engine::Vector3 p = transform()->position();
    // Takes x and z from the cashier point but keeps its own height.
    transform()->SetPosition({targetMove.x, p.y, targetMove.z});
    Play(TypeAnim::Idle_2);
    // Ends the calls to this method; BackToWork clears it to start the walk again.
    isWalk = true;
    isWorking = true;
}

void NPCSalesperson::WalkHome() {
    if (FlatDistance(transform()->position(), posGoHome) <= kHomeReach) {
        if (UIInGame* hud = UIInGame::ins)
            if (PanelService* service = hud->panelService.Get()) service->ActiveBtnCashier(true);
        isGoHome = false;
        gameObject()->SetActive(false);
        return;
    }
    WalkTo(posGoHome);
    Play(TypeAnim::Walk);
}

void NPCSalesperson::TimeOut() {
    // The agent was switched off on reaching the counter and is needed again for the way home.
    EnableAgent(true);
    isWorking = false;
    isGoHome = true;
}

void NPCSalesperson::BackToWork() {
    // Without this test a call while it serves at the counter would break off the checkout and
    // repeat the arrival.
    if (!isGoHome) return;
    engine::Log::Info("Cashier: hired again on its way home; back to the counter");
    isGoHome = false;
    isWalk = false;
    isWorking = false;
    EnableAgent(true);
}

void NPCSalesperson::EndAnimWorking() {
    engine::Animator* a = m_Anim.Get();
    if (!a) return;
    // Draws 20 to 99 give Idle_2, 0 to 19 Idle_1, so four in five are Idle_2.
    a->CrossFadeInFixedTime(TypeAnimName(engine::Random::Range(0, 100) >= 20 ? TypeAnim::Idle_2 : TypeAnim::Idle_1),
                            kFadeSeconds);
}

void NPCSalesperson::RotateNPC(const engine::Vector3& target) {
    engine::Vector3 p = transform()->position();
    // The angle is taken from the target back to the cashier, then turned by 180 to face the
    // target. A target straight along +z gives 180 - 180 = 0; one along +x gives -90 - 180 = -270,
    // the same heading as 90.
    float yaw = std::atan2(p.x - target.x, p.z - target.z) * engine::Mathf::Rad2Deg - 180.0f;
    transform()->SetEulerAngles({0.0f, yaw, 0.0f});
}

void NPCSalesperson::Play(TypeAnim state) {
    typeAnim = state;
    if (engine::Animator* a = m_Anim.Get()) a->Play(TypeAnimName(state));
}

bool NPCSalesperson::AgentOnMesh() const { return GameExtension::AgentOnMesh(navMeshAgent.Get()); }

void NPCSalesperson::EnableAgent(bool on) {
    // Acts only on a real change, so repeated calls don't set the agent again.
    if (engine::NavMeshAgent* agent = navMeshAgent.Get(); agent && agent->enabled() != on) agent->SetEnabled(on);
}

void NPCSalesperson::WalkTo(const engine::Vector3& target) {
    GameExtension::WalkStaff(transform(), navMeshAgent.Get(), target);
}

} // namespace Tovanix
