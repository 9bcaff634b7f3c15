/*
 * Turns summed finger movement into a smoothed view rotation. Waking loads the look speed; each
 * fixed step then moves a target pitch and yaw by the sum, turns the view part of the way there
 * and points the hand along this object's forward direction. While the player is locked, the sum
 * is dropped and nothing turns.
 */
#include "game/world/MobileInput/AimController.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "engine/Transform.h"
#include "engine/VirtualCamera.h"
#include "game/world/GameController.h"

#include <cmath>

namespace Tovanix {

void AimController::Awake() {
    if (engine::PlayerPrefs::HasKey(kKeySensitivity)) {
        lookSpeed = engine::PlayerPrefs::GetFloat(kKeySensitivity, kDefaultSensitivity);
        // 0 is the player's choice (a still view); a negative or broken value is not.
        if (!std::isfinite(lookSpeed) || lookSpeed < 0.0f) {
            engine::Log::Warning("aim: stored look sensitivity " + engine::FormatGeneral(lookSpeed) +
                                 " is not usable; looking at " + engine::FormatGeneral(kDefaultSensitivity));
            // Replaces the value for this session only; the stored one is not overwritten.
            lookSpeed = kDefaultSensitivity;
        }
    } else {
        lookSpeed = kDefaultSensitivity;
        engine::PlayerPrefs::SetFloat(kKeySensitivity, lookSpeed);
    }
}

void AimController::FixedUpdate() {
    if (GameController::ins && GameController::ins->isLockPlayer) {
        // Dragging during a close-up must not turn the view once it ends.
        LookAxis = engine::Vector2(0.0f);
        return;
    }
    Aim();
    if (auto* h = hand.Get()) h->SetForward(transform()->forward());
}

void AimController::Aim() {
    // At speed 0.05, 100 pixels on y change pitch by 5 degrees, and 100 on x change yaw by 10.
    float pitch = engine::Mathf::Clamp(currentRotation.x - LookAxis.y * lookSpeed, -lookXLimit, lookXLimit);
    float yaw = currentRotation.y + lookSpeed * LookAxis.x * 2.0f;
    LookAxis = engine::Vector2(0.0f);
    currentRotation = engine::Vector2(pitch, yaw);
    RotateCam(currentRotation);
}

void AimController::RotateCam(engine::Vector2 rotation) {
    engine::Transform* view = virtualCamera ? virtualCamera->transform() : transform();
    engine::Quaternion from = view->localRotation();
    engine::Quaternion to = engine::Quat::Euler(rotation.x, rotation.y, 0.0f);
    if (glm::dot(from, to) < 0.0f) to = -to; // the short way round
    float t = engine::Mathf::Clamp01(smoothSpeed);
    // At 0.5 each step covers about half the remaining angle. The blend shortens the quaternion,
    // so it is normalized again.
    view->SetLocalRotation(glm::normalize(from * (1.0f - t) + to * t));
}

} // namespace Tovanix
