#pragma once
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/world/HandType.h"

namespace Tovanix {

// One prop of the first-person hand and the hand animation it belongs to.
struct DataHand {
    HandType handType = HandType::Clean;
    engine::Ref<engine::GameObject> obj;
};

} // namespace Tovanix
