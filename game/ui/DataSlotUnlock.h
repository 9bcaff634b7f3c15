#pragma once
#include "engine/JsonRecord.h"

#include <string>

namespace Tovanix {

// One item a store level unlocks, as its level-up tile shows it.
struct DataSlotUnlock {
    engine::AssetRef spr; // the item's picture
    std::string nameUnlock;

    JSON_FIELDS(spr, nameUnlock)
};

} // namespace Tovanix
