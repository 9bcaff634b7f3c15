#pragma once
// One coin or note button of the cash panel: lays its cash on the counter and adds its value
// to the change counted out.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace Tovanix {

class BtnMoney : public engine::Component {
    ENGINE_COMPONENT(BtnMoney)

    engine::Ref<engine::Button> btn; // its own button when not set
    int indexBtn = 0;    // the cash template; below 5 a coin, else a note
    float money = 0.0f;  // its value in dollars

    void OnClick();

    void Awake() override;
};

} // namespace Tovanix
