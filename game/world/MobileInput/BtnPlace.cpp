/*
 * Turns a held press into repeated CharacterControl::Place calls: the pointer handlers set the
 * held flag, and Update counts the delay down.
 */
#include "game/world/MobileInput/BtnPlace.h"

#include "engine/Time.h"
#include "game/world/MobileInput/CharacterControl.h"

namespace Tovanix {

void BtnPlace::OnPointerDown(engine::PointerEventData&) {
    // Zero makes the next Update place without waiting.
    timePickUp = 0.0f;
    isPickUp = true;
}

void BtnPlace::OnPointerUp(engine::PointerEventData&) { isPickUp = false; }

void BtnPlace::OnEnable() { isPickUp = false; }

void BtnPlace::Update() {
    if (!isPickUp) return;
    timePickUp -= engine::Time::deltaTime();
    if (timePickUp > 0.0f) return;
    if (CharacterControl* player = CharacterControl::ins) player->Place();
    timePickUp = kRepeatSeconds;
}

} // namespace Tovanix
