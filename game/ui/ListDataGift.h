#pragma once
// The gift sets of one gift tier.
#include "engine/JsonRecord.h"
#include "game/ui/DataGift.h"

#include <vector>

namespace Tovanix {

struct ListDataGift {
    std::vector<DataGift> dataGifts;

    JSON_FIELDS(dataGifts)
};

} // namespace Tovanix
