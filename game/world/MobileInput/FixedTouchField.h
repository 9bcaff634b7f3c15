#pragma once
// The look area of the HUD: while a pointer holds it, TouchDist is how far that pointer moved
// since the last frame, in screen pixels. A touch is followed by its finger id (never by its
// place in the touch list, which shifts as other fingers come and go); any other pointer (the
// mouse, the desktop look button) follows the mouse.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/PointerEvents.h"

class FixedTouchField : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
    ENGINE_COMPONENT(FixedTouchField)

    static constexpr int kTutorialStep = 3;

    // Set at creation, cleared when the field is destroyed.
    static inline FixedTouchField* ins = nullptr;

    engine::Vector2 TouchDist{0.0f};
    engine::Vector2 PointerOld{0.0f};
    int PointerId = 0;
    bool Pressed = false;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
};
