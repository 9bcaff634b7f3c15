#pragma once
// A garbage pile on the floor. For now only its record, shared with the saved garbage list.
#include "engine/Component.h"
#include "game/world/DataGarbage.h"

#include <memory>

namespace Tovanix {

class Garbage : public engine::Component {
    ENGINE_COMPONENT(Garbage)

    Garbage() = default;
    // Every copy gets a record of its own: pooled copies of one template must never share one.
    Garbage(const Garbage& other)
        : engine::Component(other),
          idGarbage(other.idGarbage),
          dataGarbage(std::make_shared<DataGarbage>(other.dataGarbage ? *other.dataGarbage : DataGarbage{})) {}

    int idGarbage = 0; // its template in PoolingObj::listGarbage
    std::shared_ptr<DataGarbage> dataGarbage = std::make_shared<DataGarbage>();

    // Copies template index, position and Euler angles into the record.
    void SaveData();
    // A loaded pile takes its place and turn from its record.
    void LoadData();
};

} // namespace Tovanix
