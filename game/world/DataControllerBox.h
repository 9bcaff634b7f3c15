#pragma once
#include "game/world/DataBox.h"
#include "game/world/SharedRecordFields.h"

#include <memory>
#include <vector>

namespace Tovanix {

// Root of "SaveDataBox".
struct DataControllerBox {
    int sumIndexBox = 0; // the last box index handed out; 0 before the first box
    std::vector<std::shared_ptr<DataBox>> dataBoxes;

    template <class V>
    void VisitFields(V&& visit) const { Visit(*this, visit); }
    template <class V>
    void VisitFields(V&& visit) { Visit(*this, visit); }

private:
    template <class Self, class V>
    static void Visit(Self& self, V& visit) {
        visit("sumIndexBox", self.sumIndexBox);
        VisitSharedList(visit, "dataBoxes", self.dataBoxes);
    }
};

} // namespace Tovanix
