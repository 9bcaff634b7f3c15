/*
 * Runs the gift visitor's round of visits: SetSkin dresses it and makes it pickable, ClickGoHome
 * spends a visit and sends it off, and Update follows the walk, brings it back unseen and counts
 * down to the next SetSkin. Two members hold the phase: isGoHome while it walks, waitBack_ above
 * zero while it waits hidden; with neither set Update does nothing. The visits left live in
 * InforNewDay, with a copy in PlayerPrefs from which ResumeDay restores them.
 */
#include "game/people/NPCGift.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/InforNewDay.h"

#include <algorithm>
#include <string>

namespace Tovanix {

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}

void Outline(const std::vector<engine::Ref<engine::GameObject>>& skins, bool on) {
    for (const auto& ref : skins)
        if (engine::GameObject* skin = ref.Get())
            for (auto* r : skin->GetComponentsInChildren<engine::Renderer>(true)) r->outline = on;
}

} // namespace

// Its placed position has to be read before the first walk, because Update puts it back there
// after each one.
void NPCGift::Awake() {
    // Whoever shows it dresses it right after (the day's extras), so it is dressed once.
    startPoint = transform()->position();
    targetHome = GameExtension::PointNpcGoHome();
}

void NPCGift::SetSkin() {
    skinCount += 1;
    isGoHome = false;
    waitBack_ = 0.0;
    // The agent stays off while it stands at its spot; ClickGoHome switches it on for the walk.
    if (engine::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetEnabled(false);
    if (engine::Collider* c = m_coll.Get()) c->SetEnabled(true);
    transform()->SetEulerAngles({0.0f, spotYaw, 0.0f});

    // The upper bound is exclusive, so the draw gives 0 or 1.
    indexGender = engine::Random::Range(0, 2);
    ShowBodies(indexGender == 0, indexGender == 1);
    Show(bubleFmale, indexGender == 0);
    Show(bubleMale, indexGender == 1);

    const auto& skins = indexGender == 1 ? listSkinMale : listSkinFmale;
    // With an empty list the index stays 0, which SetHighlight then finds out of range and
    // ignores.
    indexSkin = skins.empty() ? 0 : engine::Random::Range(0, int(skins.size()));
    for (std::size_t i = 0; i < skins.size(); ++i) Show(skins[i], int(i) == indexSkin);
    // Clears both bodies' lists, not just the drawn one, so no skin from an earlier look comes
    // back with its outline on.
    Outline(listSkinFmale, false);
    Outline(listSkinMale, false);
    if (engine::Animator* a = ShownAnimator()) a->Play("Idle");
}

void NPCGift::ClickGoHome() {
    if (isGoHome) return; // a second close of the panel must not use up another visit
    if (engine::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetEnabled(true);
    isGoHome = true;
    if (engine::Collider* c = m_coll.Get()) c->SetEnabled(false);
    if (engine::Animator* a = ShownAnimator()) a->Play("Walk");
    Show(bubleFmale, false);
    Show(bubleMale, false);
    SetHighlight(false);
    if (InforNewDay* day = InforNewDay::ins) {
        day->numberAppearNpcGift -= 1;
        // The day is stored beside the count, so ResumeDay can tell a count of today from one left
        // by an earlier day.
        engine::PlayerPrefs::SetInt(kVisitsDayKey, day->indexNewDay);
        engine::PlayerPrefs::SetInt(kVisitsLeftKey, std::max(0, day->numberAppearNpcGift));
    }
}

void NPCGift::ResumeDay() {
    InforNewDay* day = InforNewDay::ins;
    GameController* gc = GameController::ins;
    if (!day || day->indexNewDay < 1) return;
    const int full = VisitsForTier(engine::PlayerPrefs::GetInt("IdGift", 0));
    int left = full;
    // The default of -1 can't match, as the day index is at least 1 here; with nothing stored the
    // day starts full.
    if (engine::PlayerPrefs::GetInt(kVisitsDayKey, -1) == day->indexNewDay) {
        const int stored = engine::PlayerPrefs::GetInt(kVisitsLeftKey, full);
        // At tier 1 a full day is 2 visits, so a stored 3 becomes 2 and is logged.
        left = std::clamp(stored, 0, full);
        if (left != stored)
            engine::Log::Warning("Gift visitor: " + std::to_string(stored) + " visits left today is out of 0.." +
                                 std::to_string(full) + "; using " + std::to_string(left));
    }
    day->numberAppearNpcGift = left;
    if (left <= 0 || !gc || !gc->npcGift) return;
    NPCGift* gift = gc->npcGift.Get();
    // One already active is left alone: SetSkin would give it a new look and cut short a walk or a
    // wait.
    if (gift->gameObject()->activeSelf()) return;
    gift->gameObject()->SetActive(true);
    gift->SetSkin();
}

void NPCGift::SetHighlight(bool on) {
    const auto& skins = indexGender == 1 ? listSkinMale : listSkinFmale;
    if (indexSkin >= 0 && std::size_t(indexSkin) < skins.size()) Outline({skins[std::size_t(indexSkin)]}, on);
}

void NPCGift::Update() {
    if (waitBack_ > 0.0) {
        waitBack_ -= engine::Time::deltaTime();
        if (waitBack_ <= 0.0) SetSkin();
        return;
    }
    if (!isGoHome) return;
    engine::NavMeshAgent* agent = navMeshAgent.Get();
    // The way-out point may lie off the walkable area: the nearest walkable point counts too.
    const engine::Vector3 at = transform()->position();
    // The second test needs a current path, so a destination without one can't count as an
    // arrival.
    const bool arrived = engine::Distance(at, targetHome) <= kArriveDistance ||
                         (agent && agent->enabled() && agent->hasPath() &&
                          engine::Distance(at, agent->destination()) <= kArriveDistance);
    if (!arrived) {
        if (agent && agent->enabled()) {
            if (GameController* gc = GameController::ins) agent->SetSpeed(gc->speedNpc);
            if (agent->SetDestination(targetHome)) return;
        }
        // Nowhere to walk (off the mesh, no way out): it leaves at once rather than stand in
        // the way with its visits unused.
        engine::Log::Warning("Gift visitor: no walk to its way-out point; it leaves at once");
        // Standing exactly on targetHome, it passes the distance test in the next Update and takes
        // the normal arrival steps below.
        transform()->SetPosition(targetHome);
        return;
    }
    // Switched off before the jump back, so the agent doesn't steer the position just set.
    if (agent) agent->SetEnabled(false);
    transform()->SetPosition(startPoint);
    isGoHome = false;
    InforNewDay* day = InforNewDay::ins;
    if (!day || day->numberAppearNpcGift <= 0) {
        gameObject()->SetActive(false);
        return;
    }
    // Only the bodies are hidden; the object stays active so that Update can go on counting the
    // wait down.
    ShowBodies(false, false);
    waitBack_ = engine::Random::Range(kBackMin, kBackMax);
}

engine::Animator* NPCGift::ShownAnimator() const {
    return indexGender == 1 ? m_AnimMale.Get() : m_AnimFmale.Get();
}

void NPCGift::ShowBodies(bool female, bool maleBody) {
    Show(fmale, female);
    Show(male, maleBody);
}

} // namespace Tovanix
