#pragma once
// One gift set of the gift popup: a gift id per slot, in slot order (0 leaves the slot empty).
#include "engine/JsonRecord.h"

#include <vector>

namespace Tovanix {

struct DataGift {
    std::vector<int> listIdGift;

    JSON_FIELDS(listIdGift)
};

} // namespace Tovanix
