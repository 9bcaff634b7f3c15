#include "game/ui/PanelWelcomePack.h"

#include "engine/GameObject.h"

namespace Tovanix {

void PanelWelcomePack::OpenPanel() {
    openCount += 1;
    gameObject()->SetActive(true);
}

} // namespace Tovanix
