#pragma once
// An on-screen stick: the pointer's offset from the background's centre, measured in background
// radii, becomes a direction in -1..1 per axis. Pressing processes the drag at once; letting go
// (or the stick being hidden) centres the handle and zeroes the input, so a stick that vanished
// under a held finger never keeps the player walking.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

enum class AxisOptions { Both, Horizontal, Vertical };

class Joystick : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IDragHandler,
                 public engine::IInitializePotentialDragHandler {
    ENGINE_COMPONENT(Joystick)

    float handleRange = 1.0f; // how far the handle travels, in background radii
    float deadZone = 0.0f;    // input below this magnitude reads as zero
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false; // the axis reads only -1, 0 or 1
    bool snapY = false;
    engine::Ref<engine::RectTransform> background;
    engine::Ref<engine::RectTransform> handle;
    engine::Vector2 pointJoystick{0.0f}; // the background's rest point (anchored position)

    engine::Vector2 Direction() const { return input_; }
    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    // A stick answers the first pixel of movement, not only after the drag threshold.
    void OnInitializePotentialDrag(engine::PointerEventData& e) override { e.useDragThreshold = false; }
    void OnDisable() override;

protected:
    // Where a screen point lies as an anchored position of the background in its parent.
    bool ScreenPointToAnchoredPosition(engine::Vector2 screen, engine::Vector2* anchored) const;
    void ResetInput();

private:
    float Snap(float value, float other) const;

    engine::Vector2 input_{0.0f};
};
