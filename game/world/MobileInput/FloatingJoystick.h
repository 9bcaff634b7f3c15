#pragma once
// The movement stick: its background jumps to where the finger lands and goes back to its rest
// point when the finger lifts. The first press during the joystick step of the tutorial advances it.
#include "game/world/MobileInput/Joystick.h"

class FloatingJoystick : public Joystick {
    ENGINE_COMPONENT(FloatingJoystick)

    void Start() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnDisable() override;

    static constexpr int kTutorialStep = 4;
};
