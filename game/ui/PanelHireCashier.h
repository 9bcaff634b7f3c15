#pragma once
// The morning hire offer. For now only its opening.
#include "engine/Component.h"

namespace Tovanix {

class PanelHireCashier : public engine::Component {
    ENGINE_COMPONENT(PanelHireCashier)

    // Shows the offer; it counts as showing while its object is active.
    void ActivePanel();
};

} // namespace Tovanix
