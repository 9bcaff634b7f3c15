#pragma once
#include "engine/JsonRecord.h"
#include "game/world/DataItemsPurchased.h"

#include <vector>

namespace Tovanix {

// Root of "SaveDataItemsPurchased": the delivery queue, head first.
struct ItemsPurchased {
    std::vector<DataItemsPurchased> itemsPurchaseds;

    JSON_FIELDS(itemsPurchaseds)
};

} // namespace Tovanix
