#pragma once
// Copies the on-screen controls into the player every frame: the stick into the body's run
// axis, the look field's movement into the look. A hidden stick gives no input.
#include "engine/Component.h"
#include "engine/Object.h"

class FloatingJoystick;
class FixedTouchField;

namespace Tovanix {
class CharacterControl;
}

class MobileInput : public engine::Component {
    ENGINE_COMPONENT(MobileInput)

    engine::Ref<FloatingJoystick> moveJoyStick;
    engine::Ref<FixedTouchField> touchField;
    engine::Ref<Tovanix::CharacterControl> player;

    void Control();

    void Update() override;
    void OnDisable() override;
};
