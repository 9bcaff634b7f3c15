#pragma once
// The gift visitor (tag "NPCGift"): from the second day it stands at its spot with a gift bubble.
// Picking it opens the gift panel; when that closes it walks off, and a few seconds after it got
// there it is back at its spot in a new look, until the day's visits are used up.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

#include <vector>

namespace engine {
class Collider;
class NavMeshAgent;
} // namespace engine

namespace Tovanix {

class NPCGift : public engine::Component {
    ENGINE_COMPONENT(NPCGift)

    static constexpr float kArriveDistance = 1.0f;
    static constexpr float kBackMin = 6.0f; // seconds at the walk-away point before the next visit
    static constexpr float kBackMax = 10.0f;
    // Today's visits left, kept for a restart within the day: the day index they belong to and
    // the count.
    static constexpr const char* kVisitsDayKey = "SaveNpcGiftDay";
    static constexpr const char* kVisitsLeftKey = "SaveNpcGiftVisitsLeft";

    // A day's visits at a gift tier ("IdGift", 0 to 4).
    static int VisitsForTier(int tier) { return tier >= 2 ? 3 : 2; }
    // At a start within a day (day index 1 on): today's visits left, a full day's when none
    // were used, and the visitor standing at its spot while any are left, as after a new day.
    static void ResumeDay();

    std::vector<engine::Ref<engine::GameObject>> listSkinFmale;
    std::vector<engine::Ref<engine::GameObject>> listSkinMale;
    engine::Ref<engine::GameObject> male;
    engine::Ref<engine::GameObject> fmale;
    engine::Ref<engine::GameObject> bubleMale;
    engine::Ref<engine::GameObject> bubleFmale;
    int indexGender = 0; // 0 female, 1 male
    int indexSkin = 0;
    engine::Ref<engine::Animator> m_AnimFmale; // states "Idle" and "Walk"
    engine::Ref<engine::Animator> m_AnimMale;
    engine::Vector3 startPoint{0.0f};
    float spotYaw = -90.0f; // how it faces at its spot (the scene's choice)
    engine::Vector3 targetHome{0.0f};
    bool isGoHome = false;
    engine::Ref<engine::Collider> m_coll; // what the player's aim hits
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    int skinCount = 0; // how often it was dressed

    // Dresses it in a drawn body and skin and stands it at its spot, ready to be picked.
    void SetSkin();
    // Walks off; it cannot be picked on the way. One of today's visits is used.
    void ClickGoHome();
    // The shown skin's outline.
    void SetHighlight(bool on);
    // Seconds until the next visit while it waits out of sight; 0 when not waiting.
    float timeUntilBack() const { return float(waitBack_); }

    void Awake() override;
    void Update() override;

private:
    engine::Animator* ShownAnimator() const;
    void ShowBodies(bool female, bool maleBody);

    double waitBack_ = 0.0; // scaled seconds left before SetSkin, while hidden
};

} // namespace Tovanix
