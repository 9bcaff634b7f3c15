#pragma once
#include "engine/JsonRecord.h"
#include "engine/Math.h"
#include "game/world/DataRack.h"

#include <memory>
#include <vector>

namespace Tovanix {

// One fixture; the fixture object and its entry in DataControlerShelves are the same record.
struct DataShelves {
    int index = 0;        // unique fixture number
    int indexShelves = 0; // the fixture template in PoolingObj::listShelves
    engine::Vector3 pos{0.0f};
    engine::Vector3 rot{0.0f};
    std::vector<std::shared_ptr<DataRack>> dataRacks; // element i belongs to rack i

    JSON_FIELDS(index, indexShelves, pos, rot, dataRacks)
};

} // namespace Tovanix
