#pragma once
// The welcome-back offer after a gap of days. For now it opens, counts its openings and closes.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelWelcomePack final : public PopupPanel {
    ENGINE_COMPONENT(PanelWelcomePack)
};

} // namespace Tovanix
