#pragma once
#include "engine/Component.h"
#include "engine/Tween.h"

namespace engine {

class GameObject;

// What the canvas groups above an element allow, combined.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Alpha, interactable and blocksRaycasts for a whole subtree. Children inherit: alphas
// multiply, the two switches AND down the tree, and ignoreParentGroups cuts the inheritance
// from above. Alpha never affects hits: an invisible group still takes taps.
class CanvasGroup final : public Component, public Fadeable {
    ENGINE_COMPONENT(CanvasGroup)

    float alpha() const override { return alpha_; }
    void SetAlpha(float a) override;
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v) { ignoreParentGroups_ = v; }

    // The enabled groups on `go` and above it.
    static GroupState Effective(const GameObject* go);
    // Folds the enabled groups of one object into the state inherited from above.
    static GroupState Combine(const GameObject* go, const GroupState& inherited);

    void Awake() override;

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// Clips its descendants to its rectangle, for drawing and for hits (scroll views).
class RectMask final : public Component {
    ENGINE_COMPONENT(RectMask)
    void Awake() override;
};

} // namespace engine
