#include "game/people/CheckOut.h"

#include "game/people/NPC.h"

namespace Tovanix {

void CheckOut::Awake() { ins = this; }

void CheckOut::OnDestroy() {
    if (ins == this) ins = nullptr;
}

} // namespace Tovanix
