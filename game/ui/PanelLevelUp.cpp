#include "game/ui/PanelLevelUp.h"

namespace Tovanix {

void PanelLevelUp::OpenPanel() { openCount += 1; }

} // namespace Tovanix
