#pragma once
// The money suitcase's popup. For now it opens, counts its openings and closes.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelGiftVali final : public PopupPanel {
    ENGINE_COMPONENT(PanelGiftVali)
};

} // namespace Tovanix
