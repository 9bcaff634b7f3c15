#include "game/people/NPCGift.h"

namespace Tovanix {

void NPCGift::SetSkin() { skinCount += 1; }

} // namespace Tovanix
