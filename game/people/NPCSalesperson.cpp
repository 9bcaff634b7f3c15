#include "game/people/NPCSalesperson.h"

namespace Tovanix {

void NPCSalesperson::SaveData(int npc, int skin) {
    idNpc = npc;
    idSkin = skin;
}

} // namespace Tovanix
