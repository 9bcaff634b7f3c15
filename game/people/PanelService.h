#pragma once
// The staff services panel. For now only the hire-button switches the day clock uses.
#include "engine/Component.h"

namespace Tovanix {

class PanelService : public engine::Component {
    ENGINE_COMPONENT(PanelService)

    bool btnCleaningStaffInteractable = true;
    bool btnCashierInteractable = true;

    void ActiveBtnCleaningStaff(bool active);
    void ActiveBtnCashier(bool active);
};

} // namespace Tovanix
