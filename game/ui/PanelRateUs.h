#pragma once
// The rate-us prompt of the third day. For now it opens, counts its openings and closes (Later).
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelRateUs final : public PopupPanel {
    ENGINE_COMPONENT(PanelRateUs)
};

} // namespace Tovanix
