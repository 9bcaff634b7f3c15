/*
 * Wraps the list of garbage records in one object that can be stored as JSON.
 */
#pragma once
#include "game/world/DataGarbage.h"
#include "engine/JsonRecord.h"

#include <memory>
#include <vector>

namespace Tovanix {

// Root of "SaveDataGarbage".
struct DataControllerGarbage {
    std::vector<std::shared_ptr<DataGarbage>> dataGarbages;

    JSON_FIELDS(dataGarbages)
};

} // namespace Tovanix
