#include "game/people/PanelService.h"

namespace Tovanix {

void PanelService::ActiveBtnCleaningStaff(bool active) { btnCleaningStaffInteractable = active; }

void PanelService::ActiveBtnCashier(bool active) { btnCashierInteractable = active; }

} // namespace Tovanix
