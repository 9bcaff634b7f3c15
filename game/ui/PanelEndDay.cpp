#include "game/ui/PanelEndDay.h"

#include "game/world/GameController.h"

namespace Tovanix {

void PanelEndDay::LoadData(int /*idFree*/) {
    if (GameController::ins) dataEndDay = GameController::ins->dataEndDay;
}

void PanelEndDay::OpenPanel() {}

} // namespace Tovanix
