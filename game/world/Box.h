#pragma once
// A delivery box in the world. For now only its record, shared with the saved box list.
#include "engine/Component.h"
#include "game/world/DataBox.h"

#include <memory>

namespace Tovanix {

class Box : public engine::Component {
    ENGINE_COMPONENT(Box)

    Box() = default;
    // Every copy gets a record of its own: pooled copies of one template must never share one.
    Box(const Box& other)
        : engine::Component(other), dataBox(std::make_shared<DataBox>(other.dataBox ? *other.dataBox : DataBox{})) {}

    std::shared_ptr<DataBox> dataBox = std::make_shared<DataBox>();
};

} // namespace Tovanix
