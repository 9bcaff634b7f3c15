#pragma once
// A reward crate by the delivery area: a rewarded video opens it and it releases three boxes.
// For now it is shown, saved and rebuilt; opening it comes with the crates' own behaviour.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/world/DataBoxReward.h"

#include <vector>

namespace engine {
class Collider;
}

namespace Tovanix {

class BoxReward : public engine::Component {
    ENGINE_COMPONENT(BoxReward)

    std::vector<engine::Ref<engine::GameObject>> listPoint; // where the three boxes appear
    engine::Ref<engine::Collider> m_Coll;                   // the aim's tap target
    engine::Ref<engine::GameObject> boxVfx;                 // the waiting marker
    std::vector<engine::Ref<engine::GameObject>> listBoxEmpty;
    DataBoxReward dataBoxReward;

    // A waiting crate rebuilt at start: marker shown, collider on, id and state from the record.
    void Restore(const DataBoxReward& record);
};

} // namespace Tovanix
