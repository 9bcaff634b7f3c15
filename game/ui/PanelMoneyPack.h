#pragma once
// The three money packs. For now the popup opens, counts its openings and closes.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelMoneyPack final : public PopupPanel {
    ENGINE_COMPONENT(PanelMoneyPack)
};

} // namespace Tovanix
