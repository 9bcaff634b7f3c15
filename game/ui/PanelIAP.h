#pragma once
// The catalogue's reward page (the plus buttons of the HUD open it). For now only its place in
// the registry; the page itself is the catalogue's.
#include "engine/Component.h"

namespace Tovanix {

class PanelIAP final : public engine::Component {
    ENGINE_COMPONENT(PanelIAP)
};

} // namespace Tovanix
