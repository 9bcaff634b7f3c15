#pragma once
// The checkout counter. For now the state the day clock reads, the points the cash slides
// between and the desk's highlight.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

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
    engine::Ref<engine::GameObject> pointStartMoney; // where handed-over cash appears
    engine::Ref<engine::GameObject> pointEndMoney;   // where it comes to rest
    std::vector<engine::Ref<engine::Renderer>> outlinableTable; // the desk's highlight

    void Awake() override;
    void OnDestroy() override;
};

} // namespace Tovanix
