#include "game/people/NPCCleaningStaff.h"

namespace Tovanix {

void NPCCleaningStaff::SaveData(int npc, int skin) {
    idNpc = npc;
    idSkin = skin;
}

void NPCCleaningStaff::ResetData() { resetCount += 1; }

} // namespace Tovanix
