#pragma once
// The hireable cleaner. For now only what the hub, the HUD and the day clock ask of it.
#include "engine/Component.h"

namespace Tovanix {

class NPCCleaningStaff : public engine::Component {
    ENGINE_COMPONENT(NPCCleaningStaff)

    int idNpc = 0;
    int idSkin = 0;
    int resetCount = 0; // how often it was put back on duty
    bool isWorking = false;
    bool isGoHome = false;

    // Dresses it: body and skin index.
    void SaveData(int idNpc, int idSkin);
    // Puts it on duty from the start of its round.
    void ResetData();
    // End of duty at the new day.
    void TimeOut();
};

} // namespace Tovanix
