#pragma once
// A marker the customer objects of the scene may carry; it has no behaviour of its own.
#include "engine/Component.h"

namespace Tovanix {

class CustomerManagerEvent : public engine::Component {
    ENGINE_COMPONENT(CustomerManagerEvent)
};

} // namespace Tovanix
