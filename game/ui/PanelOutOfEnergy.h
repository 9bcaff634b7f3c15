#pragma once
// The offer shown at an energy shortage. For now it opens, counts its openings and closes.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelOutOfEnergy final : public PopupPanel {
    ENGINE_COMPONENT(PanelOutOfEnergy)
};

} // namespace Tovanix
