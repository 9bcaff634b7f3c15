/*
 * Turns the arrow each frame to the yaw of the horizontal line to the player, ignoring height;
 * with no player it keeps its last rotation.
 */
#include "game/ui/Arrow_Tut.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "game/world/MobileInput/CharacterControl.h"

#include <cmath>

namespace Tovanix {

// A player straight along +x gives atan2(1, 0), 90 degrees, before the offset.
float Arrow_Tut::YawToward(engine::Vector3 arrow, engine::Vector3 player, float offset) {
    // Headings here turn from +z towards +x.
    return std::atan2(player.x - arrow.x, player.z - arrow.z) * engine::Mathf::Rad2Deg + offset;
}

void Arrow_Tut::Update() {
    CharacterControl* player = CharacterControl::ins;
    if (!player) return;
    const float yaw = YawToward(transform()->position(), player->transform()->position(), x);
    transform()->SetEulerAngles({0.0f, yaw, 0.0f});
}

} // namespace Tovanix
