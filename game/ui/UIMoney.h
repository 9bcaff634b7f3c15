#pragma once
// A floating money delta over the HUD. For now it only keeps its amount.
#include "engine/Component.h"

namespace Tovanix {

class UIMoney : public engine::Component {
    ENGINE_COMPONENT(UIMoney)

    float money = 0.0f;

    void SetMoney(float amount) { money = amount; }
};

} // namespace Tovanix
