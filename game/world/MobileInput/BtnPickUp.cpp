#include "game/world/MobileInput/BtnPickUp.h"

#include "game/world/MobileInput/CharacterControl.h"

namespace Tovanix {

void BtnPickUp::OnPointerDown(engine::PointerEventData&) {
    if (CharacterControl* player = CharacterControl::ins) player->PickUp();
}

void BtnPickUp::OnPointerUp(engine::PointerEventData&) {
    // The finger that started the long press has lifted (whichever finger or key it was).
    CharacterControl* player = CharacterControl::ins;
    if (player && player->isShelvesDrag) player->ResetTimeDragShelves();
}

} // namespace Tovanix
