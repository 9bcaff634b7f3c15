/*
 * Works out the alpha and the two input switches that canvas groups impose on an object. OwnState
 * folds the enabled groups of a single object, and both public queries build on it: Combine goes
 * downwards, taking the state already inherited from the parent, while Effective climbs from the
 * object itself and needs no prior state.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

#include <cmath>

namespace engine {

void CanvasGroup::SetAlpha(float a) {
    // A refused value leaves the old alpha, so alpha_ stays a finite number in 0..1.
    if (!std::isfinite(a)) {
        Log::Warning(Str("CanvasGroup ", name(), ": alpha ", a, " refused"));
        return;
    }
    alpha_ = Mathf::Clamp01(a);
}

void CanvasGroup::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

namespace {
// The enabled groups on one object folded together; false when it has none.
bool OwnState(const GameObject* go, GroupState* own, bool* ignoreParents) {
    bool any = false;
    *own = GroupState{};
    *ignoreParents = false;
    for (auto& c : go->components()) {
        if (!(UiKindOf(c.get()) & kUiCanvasGroup) || !c->enabled()) continue;
        auto* g = static_cast<const CanvasGroup*>(c.get());
        any = true;
        // Several groups on one object multiply too: 0.5 and 0.5 give 0.25.
        own->alpha *= g->alpha();
        own->interactable = own->interactable && g->interactable();
        own->blocksRaycasts = own->blocksRaycasts && g->blocksRaycasts();
        *ignoreParents = *ignoreParents || g->ignoreParentGroups();
    }
    return any;
}

GroupState And(const GroupState& a, const GroupState& b) {
    return {a.alpha * b.alpha, a.interactable && b.interactable, a.blocksRaycasts && b.blocksRaycasts};
}
} // namespace

GroupState CanvasGroup::Combine(const GameObject* go, const GroupState& inherited) {
    GroupState own;
    bool ignoreParents;
    // An object without enabled groups passes the inherited state on unchanged.
    if (!OwnState(go, &own, &ignoreParents)) return inherited;
    return ignoreParents ? own : And(inherited, own);
}

GroupState CanvasGroup::Effective(const GameObject* go) {
    // Walk up, stopping after the first object whose group ignores its parents.
    GroupState state;
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        GroupState own;
        bool ignoreParents;
        if (!OwnState(t->gameObject(), &own, &ignoreParents)) continue;
        // Folded in before the break, so a group that ignores its parents still counts itself.
        // Child 0.5, parent 0.8 ignoring its parents and grandparent 0.1 give 0.4.
        state = And(state, own);
        if (ignoreParents) break;
    }
    return state;
}

void RectMask::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

} // namespace engine
