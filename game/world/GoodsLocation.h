#pragma once
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/world/GoodsType.h"

#include <vector>

namespace Tovanix {

// Where the units of one goods type sit on a rack: one point per slot, so the point count is
// the rack's capacity for that type. Scene data, one per goods type the rack can hold.
struct GoodsLocation {
    GoodsType goodsType = GoodsType::Null;
    std::vector<engine::Ref<engine::GameObject>> listPoint;
};

} // namespace Tovanix
