#pragma once
// The first-person look. Finger movement arrives every frame and is added up in LookAxis; each
// fixed step turns the view by what has been added since the step before and starts the sum
// again, so a drag turns the view by the same angle whatever the frame rate.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Transform;
class VirtualCamera;
} // namespace engine

namespace Tovanix {

class CharacterControl;

class AimController : public engine::Component {
    ENGINE_COMPONENT(AimController)

    static constexpr const char* kKeySensitivity = "SaveSensitivity";
    static constexpr float kDefaultSensitivity = 0.05f;

    float lookSpeed = kDefaultSensitivity; // degrees per pixel of pitch; yaw turns twice as fast
    float lookXLimit = 80.0f;              // pitch limit, degrees either way
    engine::Ref<CharacterControl> player;
    engine::Vector2 LookAxis{0.0f}; // pixels moved since the last fixed step
    engine::Ref<engine::Transform> hand;      // the first-person hand, turned with the view
    engine::Ref<engine::Transform> animPoint; // origin and direction of the aim ray
    engine::Ref<engine::VirtualCamera> virtualCamera; // its local rotation is the view
    float smoothSpeed = 0.5f; // share of the way to the target rotation per fixed step
    engine::Vector2 currentRotation{0.0f}; // target (pitch, yaw), degrees

    // This frame's finger movement, to be applied at the next fixed step.
    void AddLook(engine::Vector2 pixels) { LookAxis += pixels; }
    void Aim();
    void RotateCam(engine::Vector2 rotation);

    void Awake() override;
    void FixedUpdate() override;
};

} // namespace Tovanix
