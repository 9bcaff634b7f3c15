#pragma once
#include "engine/JsonRecord.h"
#include "game/world/GoodsType.h"

namespace Tovanix {

// One ordered box waiting in the delivery queue.
struct DataItemsPurchased {
    GoodsType goodsType = GoodsType::Null;
    float timeDelivery = 0.0f; // seconds of play once it is at the head
    int energy = 0;            // price of delivering it at once

    JSON_FIELDS(goodsType, timeDelivery, energy)
};

} // namespace Tovanix
