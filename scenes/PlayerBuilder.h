#pragma once
// The player and its on-screen controls, for the game scene and for tests.
#include "engine/Math.h"

namespace engine {
class Transform;
}

namespace Tovanix {
class CharacterControl;
class UIInGame;
} // namespace Tovanix

namespace scenes {

// "Player" at `position` (feet), looking along `yaw` degrees: the body with its character
// controller and a footstep source, "Player/View" with the look and the live virtual camera,
// the aim point and the hold point under it, and a root "Main Camera" (tagged MainCamera) that
// the camera rig keeps on the live virtual camera. Layer masks follow the layers "Goods"
// (pets and droppings) and "Ground" when the scene has named them.
Tovanix::CharacterControl* BuildPlayer(engine::Vector3 position, float yaw);

// "Controls" under the HUD canvas (the HUD's uiControll): the look field over the whole screen,
// the movement stick at the bottom left and the action buttons (BtnPickUp, BtnPlace, BtnThrow,
// BtnOpenBox, BtnRotateLeft, BtnRotateRight, the fixture panel InforDragShelves with
// BtnPlaceShelves, BtnSellShelves and BtnCanelShelves, the pet buttons under InteractBtn, the
// long-press fill); beside it the shop and settings buttons, the box and pet cards and the sell
// popup wherever the HUD has none yet; and the desktop keys. Sets the HUD's fields.
void BuildHudControls(engine::Transform* hudCanvas, Tovanix::UIInGame& hud);

} // namespace scenes
