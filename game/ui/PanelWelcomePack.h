#pragma once
// The welcome-back offer. For now only its opening.
#include "engine/Component.h"

namespace Tovanix {

class PanelWelcomePack : public engine::Component {
    ENGINE_COMPONENT(PanelWelcomePack)

    int openCount = 0;

    // Shows the offer.
    void OpenPanel();
};

} // namespace Tovanix
