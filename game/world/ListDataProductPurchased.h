/*
 * Wraps the list of DataProductPurchased records in one object for saving as JSON.
 */
#pragma once
#include "engine/JsonRecord.h"
#include "game/world/DataProductPurchased.h"

#include <vector>

namespace Tovanix {

// Root of "SaveProductPurchased".
struct ListDataProductPurchased {
    std::vector<DataProductPurchased> dataProducts;

    JSON_FIELDS(dataProducts)
};

} // namespace Tovanix
