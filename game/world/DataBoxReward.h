#pragma once
#include "engine/JsonRecord.h"
#include "engine/Math.h"

namespace Tovanix {

// One reward crate.
struct DataBoxReward {
    int id = 0;    // 1 + the number of crates listed when it was made
    int idADS = 0; // 1: closed, waiting for its rewarded video; 0: opened
    engine::Vector3 pos{0.0f};

    JSON_FIELDS(id, idADS, pos)
};

} // namespace Tovanix
