#pragma once
// A first-person hand for the close-ups; the hub only holds the one in use.
#include "engine/Component.h"

namespace Tovanix {

class Hand : public engine::Component {
    ENGINE_COMPONENT(Hand)
};

} // namespace Tovanix
