#include "game/people/NPC.h"

#include "game/world/GameController.h"

namespace Tovanix {

void NPC::NPCGetComponent() {}

void NPC::Init() {
    isGoHome = false;
    if (GameController::ins) GameController::ins->numberNPC += 1;
}

void NPC::UpgradePriority(int priority) { avoidancePriority = priority; }

} // namespace Tovanix
