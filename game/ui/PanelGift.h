#pragma once
// The gift visitor's popup. For now it opens, counts its openings and closes; closing it sends
// the visitor on its way.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelGift final : public PopupPanel {
    ENGINE_COMPONENT(PanelGift)

    void OnClickExit() override;
};

} // namespace Tovanix
