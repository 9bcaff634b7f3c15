#pragma once
// The mascot shown while the customer boost is on; the hub only shows and hides its object.
#include "engine/Component.h"

namespace Tovanix {

class NPCMascot : public engine::Component {
    ENGINE_COMPONENT(NPCMascot)
};

} // namespace Tovanix
