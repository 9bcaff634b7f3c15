#pragma once
// The hireable cashier. For now only what the hub and the day clock ask of it.
#include "engine/Component.h"

namespace Tovanix {

class NPCSalesperson : public engine::Component {
    ENGINE_COMPONENT(NPCSalesperson)

    int idNpc = 0;  // body
    int idSkin = 0; // skin of that body
    bool isWalk = false;
    bool isWorking = false;
    bool isGoHome = false;

    // Dresses it: body and skin index.
    void SaveData(int idNpc, int idSkin);
};

} // namespace Tovanix
