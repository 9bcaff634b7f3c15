#pragma once
#include "game/world/DataShelves.h"
#include "game/world/SharedRecordFields.h"

#include <memory>
#include <vector>

namespace Tovanix {

// Root of "SaveDataShelves" (the name is spelled with a single l).
struct DataControlerShelves {
    int sumIndexShelves = 0; // the last fixture index handed out
    std::vector<std::shared_ptr<DataShelves>> dataShelves;

    template <class V>
    void VisitFields(V&& visit) const { Visit(*this, visit); }
    template <class V>
    void VisitFields(V&& visit) { Visit(*this, visit); }

private:
    template <class Self, class V>
    static void Visit(Self& self, V& visit) {
        visit("sumIndexShelves", self.sumIndexShelves);
        VisitSharedList(visit, "dataShelves", self.dataShelves);
    }
};

} // namespace Tovanix
