#include "game/world/MobileInput/MobileInput.h"

#include "engine/GameObject.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MobileInput/FixedTouchField.h"
#include "game/world/MobileInput/FloatingJoystick.h"

void MobileInput::Update() {
    if (!player) player = Tovanix::CharacterControl::ins;
    Tovanix::CharacterControl* body = player.Get();
    if (!body) return;
    if (body->isRunning) {
        body->RunAxis = engine::Vector2(0.0f, 1.0f);
    } else {
        FloatingJoystick* stick = moveJoyStick.Get();
        bool shown = stick && stick->isActiveAndEnabled();
        body->RunAxis = shown ? stick->Direction() : engine::Vector2(0.0f);
    }
    Control();
}

void MobileInput::Control() {
    Tovanix::CharacterControl* body = player.Get();
    Tovanix::AimController* aim = body ? body->aimControl.Get() : nullptr;
    FixedTouchField* field = touchField.Get();
    if (!aim || !field) return;
    // Movement during a close-up is dropped, not saved up for when it ends.
    if (Tovanix::GameController::ins && Tovanix::GameController::ins->isLockPlayer) return;
    if (!field->isActiveAndEnabled()) return;
    aim->AddLook(field->TouchDist);
}

void MobileInput::OnDisable() {
    // Nothing reads the stick any more: the body must not keep the last push.
    if (Tovanix::CharacterControl* body = player.Get()) body->RunAxis = engine::Vector2(0.0f);
}
