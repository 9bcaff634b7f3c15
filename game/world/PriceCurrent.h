#pragma once
#include "engine/JsonRecord.h"
#include "game/world/GoodsType.h"

namespace Tovanix {

// The player's selling price of one goods type, in dollars.
struct PriceCurrent {
    GoodsType goodsType = GoodsType::Null;
    float priceCurrent = 0.0f;

    JSON_FIELDS(goodsType, priceCurrent)
};

} // namespace Tovanix
