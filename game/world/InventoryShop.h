#pragma once
#include "game/world/DataPriceMarket.h"
#include "game/world/GoodsType.h"

#include <memory>

namespace Tovanix {

// One cart entry: boxes of one goods type, 1 to 10. Lives only in memory.
struct InventoryShop {
    GoodsType goodsType = GoodsType::Null;
    std::shared_ptr<DataPriceMarket> dataPriceMarket; // never filled: the cart row holds the entry
    int quantity = 0;
};

} // namespace Tovanix
