#pragma once
// The remove-ads offer. For now it opens, counts its openings and closes.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelRemoveADS final : public PopupPanel {
    ENGINE_COMPONENT(PanelRemoveADS)
};

} // namespace Tovanix
