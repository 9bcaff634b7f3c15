#pragma once
#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

#include <string>

namespace engine {

class Image;

// The tints of the colour transition, multiplied into the target graphic's colour.
struct ColorBlock {
    Vector4 normalColor{1.0f};
    Vector4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Vector4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Vector4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
};

// The sprites of the sprite-swap transition, by name (empty: the image's own sprite).
struct SpriteState {
    std::string highlightedSprite;
    std::string pressedSprite;
    std::string disabledSprite;
};

// Base of the widgets the pointer works: it tracks hover and press and shows the state on its
// target graphic (by default the graphic on its own object). A widget that is not
// interactable still takes the pointer's hits; it just does nothing with them.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v);
    // Its own switch and every canvas group above it.
    bool IsInteractable() const;

    Transition transition() const { return transition_; }
    void SetTransition(Transition t);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& c);
    const SpriteState& spriteState() const { return spriteState_; }
    void SetSpriteState(const SpriteState& s);
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g);
    Image* image() const; // the target graphic when it is an image

    SelectionState currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Follows changes it is not told about (canvas groups turning non-interactable).
    void LateUpdate() override;

protected:
    // Puts the current state on the target graphic.
    void ApplyState();

private:
    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    SpriteState spriteState_;
    void ClearState();

    mutable Ref<Graphic> targetGraphic_;
    bool targetSet_ = false; // set by SetTargetGraphic, even to null: no more looking for one
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

// Runs its onClick listeners on a click (a press and release on it) while interactable.
class Button final : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Button)

    UiEvent<>& onClick() { return onClick_; }
    void OnPointerClick(PointerEventData& e) override;

private:
    UiEvent<> onClick_;
};

} // namespace engine
