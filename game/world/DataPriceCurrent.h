#pragma once
#include "engine/JsonRecord.h"
#include "game/world/PriceCurrent.h"

#include <vector>

namespace Tovanix {

// Root of "SavePriceCurrent".
struct DataPriceCurrent {
    std::vector<PriceCurrent> priceCurrents;

    JSON_FIELDS(priceCurrents)
};

} // namespace Tovanix
