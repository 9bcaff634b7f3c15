#pragma once
#include "game/world/DataGarbage.h"
#include "game/world/SharedRecordFields.h"

#include <memory>
#include <vector>

namespace Tovanix {

// Root of "SaveDataGarbage".
struct DataControllerGarbage {
    std::vector<std::shared_ptr<DataGarbage>> dataGarbages;

    template <class V>
    void VisitFields(V&& visit) const { VisitSharedList(visit, "dataGarbages", dataGarbages); }
    template <class V>
    void VisitFields(V&& visit) { VisitSharedList(visit, "dataGarbages", dataGarbages); }
};

} // namespace Tovanix
