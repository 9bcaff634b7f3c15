#pragma once
// The starter-pack offer after some level-ups. For now it opens, counts its openings and closes.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelStarterPack final : public PopupPanel {
    ENGINE_COMPONENT(PanelStarterPack)
};

} // namespace Tovanix
