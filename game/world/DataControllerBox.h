#pragma once
#include "game/world/DataBox.h"
#include "engine/JsonRecord.h"

#include <memory>
#include <vector>

namespace Tovanix {

// Root of "SaveDataBox".
struct DataControllerBox {
    int sumIndexBox = 0; // the last box index handed out; 0 before the first box
    std::vector<std::shared_ptr<DataBox>> dataBoxes;

    JSON_FIELDS(sumIndexBox, dataBoxes)
};

} // namespace Tovanix
