/*
 * Fills the card once per InforItems call from the box's catalogue entry, while Update only
 * watches whether the player still has a goodsPickUp. Hiding deactivates the object, so it has to
 * be activated from outside to show again.
 */
#include "game/ui/ShowInforItems.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "game/world/Box.h"
#include "game/world/MobileInput/CharacterControl.h"

#include <string>

namespace Tovanix {

void ShowInforItems::InforItems(Box* box) {
    boxHit = box;
    if (!box) return;
    const DataPriceMarket* entry = box->dataPriceMarket.get();
    if (!entry) return;
    if (auto* icon = imgIcon.Get(); icon && !entry->spriteIcon.name.empty()) {
        icon->SetSprite(entry->spriteIcon.name);
        icon->SetNativeSize();
        icon->transform()->SetLocalScale(engine::Vector3(kIconScale));
    }
    if (auto* name = txtNameItems.Get()) name->SetText(entry->nameGoods);
    // quantityCurrent is subtracted from the entry's quantity: 12 with 5 taken shows "Count: 7".
    // Without dataBox the full quantity is shown.
    int taken = box->dataBox ? box->dataBox->quantityCurrent : 0;
    if (auto* count = txtCountItems.Get()) count->SetText("Count: " + std::to_string(entry->quantity - taken));
}

void ShowInforItems::Update() {
    CharacterControl* player = CharacterControl::ins;
    if (!player || !player->goodsPickUp) gameObject()->SetActive(false);
}

} // namespace Tovanix
