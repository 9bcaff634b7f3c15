#pragma once
#include "engine/JsonRecord.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/GoodsType.h"

#include <memory>

namespace Tovanix {

// One rack of a fixture; the rack object and its entry in DataShelves are the same record.
struct DataRack {
    int indexGoods = 0;        // template index of the box that filled the rack
    int quantityMax = 0;       // slot count of the rack for its goods type
    int quantityCurrent = 0;   // units on the rack
    int idPetHappiness = 0;    // pets only, 0 to 100
    int quantityExcrement = 0; // pets only, 0 to 3
    GoodsType goodsType = GoodsType::Null; // Null for an empty rack
    // At run time the shared catalogue entry of goodsType. Saved as a copy of it, which loading
    // reads into a private entry; the rack then points back at the catalogue's own.
    std::shared_ptr<DataPriceMarket> dataPriceMarket;

    JSON_FIELDS(indexGoods, quantityMax, quantityCurrent, idPetHappiness, quantityExcrement, goodsType, dataPriceMarket)
};

} // namespace Tovanix
