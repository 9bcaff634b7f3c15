#pragma once
// The level-up popup. For now only its opening.
#include "engine/Component.h"

namespace Tovanix {

class PanelLevelUp : public engine::Component {
    ENGINE_COMPONENT(PanelLevelUp)

    int openCount = 0;

    void OpenPanel();
};

} // namespace Tovanix
