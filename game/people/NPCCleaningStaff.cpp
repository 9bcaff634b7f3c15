#include "game/people/NPCCleaningStaff.h"

#include "engine/GameObject.h"

namespace Tovanix {

void NPCCleaningStaff::SaveData(int npc, int skin) {
    idNpc = npc;
    idSkin = skin;
}

void NPCCleaningStaff::ResetData() {
    resetCount += 1;
    isWorking = true;
    isGoHome = false;
}

void NPCCleaningStaff::TimeOut() {
    isWorking = false;
    isGoHome = true;
    // No walk home yet: it is gone at once, and can be hired again.
    gameObject()->SetActive(false);
}

} // namespace Tovanix
