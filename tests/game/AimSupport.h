#pragma once
// Turning the player to look at something, as a person would before tapping it.
#include "engine/Harness.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"

#include <cmath>

namespace aimtest {

// The player stands at `feet` and looks straight at `target`.
inline void StandAndLookAt(engine::Harness& h, Tovanix::CharacterControl& player, engine::Vector3 feet,
                           engine::Vector3 target) {
    player.transform()->SetPosition(feet);
    h.Frames(2); // the body settles where it was put
    Tovanix::AimController* aim = player.aimControl.Get();
    engine::Vector3 d = target - aim->transform()->position();
    float yaw = std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg;
    float pitch = -std::atan2(d.y, std::hypot(d.x, d.z)) * engine::Mathf::Rad2Deg;
    aim->currentRotation = engine::Vector2(pitch, yaw);
    aim->LookAxis = engine::Vector2(0.0f);
    aim->transform()->SetLocalRotation(engine::Quat::Euler(pitch, yaw, 0.0f));
    h.Frames(3); // the aim ray picks its target
}

} // namespace aimtest
