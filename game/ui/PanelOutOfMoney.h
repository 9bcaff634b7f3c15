#pragma once
// The offer shown at a money shortage. For now it opens, counts its openings and closes.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelOutOfMoney final : public PopupPanel {
    ENGINE_COMPONENT(PanelOutOfMoney)
};

} // namespace Tovanix
