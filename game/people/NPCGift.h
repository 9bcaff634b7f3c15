#pragma once
// The gift visitor. For now only what the new day asks of it.
#include "engine/Component.h"

namespace Tovanix {

class NPCGift : public engine::Component {
    ENGINE_COMPONENT(NPCGift)

    int skinCount = 0; // how often it was dressed

    // Dresses it for today's visits.
    void SetSkin();
};

} // namespace Tovanix
