#pragma once
// One star of the rate-us prompt: its rating value and its button.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace Tovanix {

class PanelRateUs;

class BtnStarRateUs : public engine::Component {
    ENGINE_COMPONENT(BtnStarRateUs)

    int index = 0; // the rating this star gives, 1 to 5
    engine::Ref<engine::Button> btn;
    engine::Ref<PanelRateUs> panelRateUs; // the prompt it belongs to (else the nearest one above it)

    void OnClickStar();

    void Awake() override;
};

} // namespace Tovanix
