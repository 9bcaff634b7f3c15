#pragma once
// The store's two visitors, the gift visitor and the mascot, and the morning offer's hire buttons.
namespace Tovanix {
class GameController;
class UIInGame;
} // namespace Tovanix

namespace scenes {

// Dresses the hub's gift visitor (two bodies with two skins, bubbles, animators, agent, the aim's
// collider) and its mascot (figure, animator, voice).
void BuildVisitors(Tovanix::GameController& gc);
// The morning offer's two hire-for-a-video buttons, next to its no-thanks button.
void BuildHireOfferButtons(Tovanix::UIInGame& hud);

} // namespace scenes
