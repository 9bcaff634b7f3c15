#pragma once
#include "engine/JsonRecord.h"
#include "engine/Math.h"
#include "game/world/GoodsType.h"
#include "game/world/StatusBox.h"

namespace Tovanix {

// One box in the world; the box object and its entry in DataControllerBox are the same record.
struct DataBox {
    int index = 0;           // unique, 1, 2, ... as boxes are spawned
    int indexGoods = 0;      // the box template in PoolingObj::listBoxPref
    int indexBoxRW = 0;      // 1 for an ad box, 0 otherwise
    int quantityMax = 0;     // units the box holds
    int quantityCurrent = 0; // units already taken out
    GoodsType goodsType = GoodsType::Null; // a fixture type for a fixture box
    StatusBox statusBox = StatusBox::Close;
    engine::Vector3 pos{0.0f}; // world position
    engine::Vector3 rot{0.0f}; // world Euler angles, degrees

    JSON_FIELDS(index, indexGoods, indexBoxRW, quantityMax, quantityCurrent, goodsType, statusBox, pos, rot)
};

} // namespace Tovanix
