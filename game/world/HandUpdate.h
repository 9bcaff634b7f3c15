#pragma once
// The close-up hand on a cage rack that plays feeding, stroking and wiping droppings. Its
// close-ups come later; racks only hold a handle to it for now.
#include "engine/Component.h"

namespace Tovanix {

class HandUpdate : public engine::Component {
    ENGINE_COMPONENT(HandUpdate)
};

} // namespace Tovanix
