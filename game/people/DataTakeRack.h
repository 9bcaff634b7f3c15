#pragma once
#include "engine/JsonRecord.h"
#include "game/world/GoodsType.h"

namespace Tovanix::Data_NPC {

// How many units of a kind a customer means to take from one rack. Nothing fills it yet.
struct DataTakeRack {
    int quantity = 0;
    GoodsType goodsType = GoodsType::Null;

    JSON_FIELDS(quantity, goodsType)
};

} // namespace Tovanix::Data_NPC
