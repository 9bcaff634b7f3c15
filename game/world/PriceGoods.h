#pragma once
#include "game/world/DataPriceMarket.h"
#include "game/world/GoodsType.h"

#include <memory>

namespace Tovanix {

// One catalogue row: a goods type and its shared entry.
struct PriceGoods {
    GoodsType goodsType = GoodsType::Null;
    std::shared_ptr<DataPriceMarket> priceMarket;
};

} // namespace Tovanix
