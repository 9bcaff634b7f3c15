#include "game/ui/PanelHireCashier.h"

#include "engine/GameObject.h"

namespace Tovanix {

void PanelHireCashier::ActivePanel() { gameObject()->SetActive(true); }

} // namespace Tovanix
