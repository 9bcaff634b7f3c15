#pragma once
#include "engine/JsonRecord.h"
#include "game/world/GoodsType.h"

namespace Tovanix {

// An item a customer has taken from a rack and not paid for yet.
struct DataProductPurchased {
    GoodsType goodsType = GoodsType::Null;
    float price = 0.0f; // recorded when the customer took it

    JSON_FIELDS(goodsType, price)
};

} // namespace Tovanix
