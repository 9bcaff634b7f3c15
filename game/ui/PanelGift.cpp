#include "game/ui/PanelGift.h"

#include "engine/GameObject.h"
#include "game/people/NPCGift.h"
#include "game/world/GameController.h"

namespace Tovanix {

void PanelGift::OnClickExit() {
    PopupPanel::OnClickExit();
    GameController* gc = GameController::ins;
    if (NPCGift* visitor = gc ? gc->npcGift.Get() : nullptr; visitor && visitor->gameObject()->activeSelf())
        visitor->ClickGoHome();
}

} // namespace Tovanix
