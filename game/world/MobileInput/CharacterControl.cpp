#include "game/world/MobileInput/CharacterControl.h"

namespace Tovanix {

void CharacterControl::Awake() { ins = this; }

void CharacterControl::OnDestroy() {
    if (ins == this) ins = nullptr;
}

} // namespace Tovanix
