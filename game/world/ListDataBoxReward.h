/*
 * Wraps the list of DataBoxReward records in one object for saving as JSON.
 */
#pragma once
#include "engine/JsonRecord.h"
#include "game/world/DataBoxReward.h"

#include <vector>

namespace Tovanix {

// Root of "SaveDataBoxReward".
struct ListDataBoxReward {
    std::vector<DataBoxReward> dataBoxRewards;

    JSON_FIELDS(dataBoxRewards)
};

} // namespace Tovanix
