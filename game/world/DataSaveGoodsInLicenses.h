#pragma once
#include "engine/JsonRecord.h"
#include "game/world/GoodsType.h"

#include <vector>

namespace Tovanix {

// Root of "SaveDataGoodsProduct_Shop": what the owned licences make orderable, in the order the
// licences were bought. A type listed by two licences appears twice.
struct DataSaveGoodsInLicenses {
    std::vector<GoodsType> listLicensesProduct;
    std::vector<GoodsType> listLicensesPet;

    JSON_FIELDS(listLicensesProduct, listLicensesPet)
};

} // namespace Tovanix
