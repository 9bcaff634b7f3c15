#pragma once
// The tutorial's world arrow: turns about the vertical axis to face the player every frame. It
// is only a figure: no collider, so the aim ray passes through it.
#include "engine/Component.h"
#include "engine/Math.h"

namespace Tovanix {

class Arrow_Tut : public engine::Component {
    ENGINE_COMPONENT(Arrow_Tut)

    float x = 0.0f; // yaw offset, degrees: lines the model's front up with the heading to the player

    // The yaw that faces a player at `player` from an arrow at `arrow` (degrees, 0 faces +z).
    static float YawToward(engine::Vector3 arrow, engine::Vector3 player, float offset);

    void Update() override;
};

} // namespace Tovanix
