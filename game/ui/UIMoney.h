#pragma once
// A floating money delta over the HUD: "+$12" in the gain colour or "-$3.50" in the loss colour,
// rising and fading under the money, gone after 1.5 s.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

#include <string>

namespace Tovanix {

class UIMoney : public engine::Component {
    ENGINE_COMPONENT(UIMoney)

    static constexpr float kRiseSeconds = 1.5f; // and its whole life
    static constexpr float kRiseToY = 40.0f;    // anchored Y where the rise ends
    static constexpr float kFadeDelay = 0.5f;

    engine::Ref<engine::Text> txtMoney;
    float money = 0.0f; // the amount shown

    // Shows the amount and starts the rise; the object destroys itself when the rise ends.
    void SetMoney(float amount);

    // "+$12", "+$0", "-$3.50": whole amounts without decimals.
    static std::string Label(float amount);
};

} // namespace Tovanix
