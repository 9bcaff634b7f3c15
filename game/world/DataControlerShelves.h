#pragma once
#include "game/world/DataShelves.h"
#include "engine/JsonRecord.h"

#include <memory>
#include <vector>

namespace Tovanix {

// Root of "SaveDataShelves" (the name is spelled with a single l).
struct DataControlerShelves {
    int sumIndexShelves = 0; // the last fixture index handed out
    std::vector<std::shared_ptr<DataShelves>> dataShelves;

    JSON_FIELDS(sumIndexShelves, dataShelves)
};

} // namespace Tovanix
