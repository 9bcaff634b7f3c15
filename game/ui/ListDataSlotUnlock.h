#pragma once
#include "engine/JsonRecord.h"
#include "game/ui/DataSlotUnlock.h"

#include <vector>

namespace Tovanix {

// What reaching one store level unlocks.
struct ListDataSlotUnlock {
    int levelUnlock = 0;
    std::vector<DataSlotUnlock> dataSlotUnlocks;

    JSON_FIELDS(levelUnlock, dataSlotUnlocks)
};

} // namespace Tovanix
