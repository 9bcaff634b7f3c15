#pragma once
// The checkout counter. For now only the state the day clock reads.
#include "engine/Component.h"
#include "engine/Object.h"

#include <vector>

namespace Tovanix {

class NPC;

class CheckOut : public engine::Component {
    ENGINE_COMPONENT(CheckOut)

    // Set at creation, cleared when this counter is destroyed.
    static inline CheckOut* ins = nullptr;

    std::vector<engine::Ref<NPC>> listSlotsNPC; // the queue slots; an empty entry is a free slot
    bool isCheckOut = false; // the player stands at the counter
    bool isWait = false;     // a customer waits to be served

    void Awake() override;
    void OnDestroy() override;
};

} // namespace Tovanix
