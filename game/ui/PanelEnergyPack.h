#pragma once
// The three energy packs. For now the popup opens, counts its openings and closes.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelEnergyPack final : public PopupPanel {
    ENGINE_COMPONENT(PanelEnergyPack)
};

} // namespace Tovanix
