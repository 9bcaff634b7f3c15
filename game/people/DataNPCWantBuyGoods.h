#pragma once
#include "engine/JsonRecord.h"
#include "game/world/GoodsType.h"

namespace Tovanix::Data_NPC {

// One goods kind a customer wants, or has in its bag, with the count.
struct DataNPCWantBuyGoods {
    int quantity = 0;
    GoodsType goodsType = GoodsType::Null;

    JSON_FIELDS(quantity, goodsType)
};

} // namespace Tovanix::Data_NPC
