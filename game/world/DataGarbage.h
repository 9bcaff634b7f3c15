#pragma once
#include "engine/JsonRecord.h"
#include "engine/Math.h"

namespace Tovanix {

// One garbage pile; the pile object and its entry in DataControllerGarbage are the same record.
struct DataGarbage {
    int idGarbage = 0; // the pile template in PoolingObj::listGarbage
    engine::Vector3 pos{0.0f};
    engine::Vector3 rot{0.0f};

    JSON_FIELDS(idGarbage, pos, rot)
};

} // namespace Tovanix
