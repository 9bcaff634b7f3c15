#pragma once
// A pooled effect: once placed it hides itself after a while, which gives it back to the pool.
#include "engine/Component.h"

namespace Tovanix {

class VFX : public engine::Component {
    ENGINE_COMPONENT(VFX)

    static constexpr float kShownSeconds = 4.0f;

    // Starts the self-hide. Each call waits on its own; hiding the object ends every wait.
    void ActiveObj();
};

} // namespace Tovanix
