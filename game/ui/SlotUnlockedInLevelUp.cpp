/*
 * Fills one tile, skipping missing widgets; the sprite is set before the resize, which depends on
 * it.
 */
#include "game/ui/SlotUnlockedInLevelUp.h"

namespace Tovanix {

void SlotUnlockedInLevelUp::AddData(const DataSlotUnlock& d) {
    if (auto* icon = imgIcon.Get()) {
        icon->SetSprite(d.spr.name);
        icon->SetNativeSize();
    }
    if (auto* text = txtNameUnLock.Get()) text->SetText(d.nameUnlock);
}

} // namespace Tovanix
