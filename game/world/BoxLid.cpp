/*
 * Matches the flaps to the record's status after each frame's updates; a box without a record
 * shows none.
 */
#include "game/world/BoxLid.h"

#include "game/world/Box.h"

namespace Tovanix {

void BoxLid::LateUpdate() {
    Box* b = box.Get();
    engine::GameObject* l = lid.Get();
    if (!b || !l) return;
    const bool closed = b->dataBox && b->dataBox->statusBox != StatusBox::Open;
    if (l->activeSelf() != closed) l->SetActive(closed);
}

} // namespace Tovanix
