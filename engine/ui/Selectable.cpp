/*
 * Derives one state from the interactable and pointer flags and shows it on the target graphic as
 * a tint or a sprite override. Setters and pointer events change a field and call ApplyState,
 * which works out the look afresh from all fields. ClearState takes the look off again before the
 * target or the transition changes, and on disable.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Selectable::SetInteractable(bool v) {
    if (interactable_ == v) return;
    interactable_ = v;
    ApplyState();
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::Effective(gameObject()).interactable;
}

void Selectable::SetTransition(Transition t) {
    if (t == transition_) return;
    // Must come before the assignment: ClearState picks what to undo by the old transition.
    ClearState();
    transition_ = t;
    ApplyState();
}

void Selectable::SetColors(const ColorBlock& c) {
    colors_ = c;
    ApplyState();
}

void Selectable::SetSpriteState(const SpriteState& s) {
    spriteState_ = s;
    ApplyState();
}

Graphic* Selectable::targetGraphic() const {
    // Looked up on first use and then kept. targetSet_ stops this once a target was set
    // explicitly, so a null given to SetTargetGraphic stays null.
    if (!targetGraphic_ && !targetSet_) targetGraphic_ = GetComponent<Graphic>();
    return targetGraphic_.Get();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    ClearState();
    targetGraphic_ = g;
    targetSet_ = true;
    ApplyState();
}

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic()); }

Selectable::SelectionState Selectable::currentState() const {
    // The order is the priority: disabled hides a press, and a press outlasts the pointer leaving
    // until the button is released.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ClearState() {
    Graphic* g = targetGraphic();
    if (!g) return;
    if (transition_ == Transition::ColorTint) g->SetTint(Vector4(1.0f));
    if (transition_ == Transition::SpriteSwap)
        if (auto* img = dynamic_cast<Image*>(g)) img->SetOverrideSprite({});
}

void Selectable::ApplyState() {
    // A disabled component leaves the graphic alone; fields set meanwhile take effect in OnEnable.
    if (!gameObject() || !isActiveAndEnabled()) return;
    Graphic* g = targetGraphic();
    if (!g) return;
    SelectionState state = currentState();
    switch (transition_) {
    case Transition::None: break;
    case Transition::ColorTint: {
        const Vector4& c = state == SelectionState::Disabled      ? colors_.disabledColor
                           : state == SelectionState::Pressed     ? colors_.pressedColor
                           : state == SelectionState::Highlighted ? colors_.highlightedColor
                                                                  : colors_.normalColor;
        g->SetTint(c * colors_.colorMultiplier);
        break;
    }
    case Transition::SpriteSwap:
        if (auto* img = dynamic_cast<Image*>(g))
            img->SetOverrideSprite(state == SelectionState::Disabled      ? spriteState_.disabledSprite
                                   : state == SelectionState::Pressed     ? spriteState_.pressedSprite
                                   : state == SelectionState::Highlighted ? spriteState_.highlightedSprite
                                                                          : std::string());
        break;
    }
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pointerDown_ = true;
    ApplyState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pointerDown_ = false;
    ApplyState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyState();
}

void Selectable::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Selectable::OnEnable() { ApplyState(); }

void Selectable::OnDisable() {
    // Forgotten here so that the element does not come back highlighted or pressed from an old
    // pointer event.
    pointerInside_ = pointerDown_ = false;
    ClearState();
}

// A canvas group can change whether this is interactable without calling any setter here, so the
// state is worked out again each frame.
void Selectable::LateUpdate() { ApplyState(); }

void Button::OnPointerClick(PointerEventData& e) {
    // Checked at the click itself, since the element may have been disabled after the press.
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    onClick_.Invoke();
}

} // namespace engine
