#pragma once
// The HUD's popup panels, made on the HUD canvas and entered into the registry.
namespace engine {
class Transform;
}
namespace Tovanix {
class UIInGame;
}

namespace scenes {

void BuildStorePanels(Tovanix::UIInGame& hud, engine::Transform* hudCanvas);

} // namespace scenes
