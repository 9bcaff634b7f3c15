#pragma once
// The HUD's offer and reward popups (each with its way out), the offers' loading overlay and the
// reward page's place in the registry.
namespace engine {
class Transform;
}
namespace Tovanix {
class UIInGame;
}

namespace scenes {

// Fills only the registry fields still empty.
void BuildOfferPanels(Tovanix::UIInGame& hud, engine::Transform* hudCanvas);

} // namespace scenes
