#include "game/world/MobileInput/FixedTouchField.h"

#include "engine/Input.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/MobileInput/CharacterControl.h"

void FixedTouchField::Awake() { ins = this; }

void FixedTouchField::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void FixedTouchField::Update() {
    Tovanix::CharacterControl* player = Tovanix::CharacterControl::ins;
    if (player && !player->isMove) {
        // A stale delta would be added again every frame by the look.
        TouchDist = engine::Vector2(0.0f);
        return;
    }
    if (!Pressed) {
        TouchDist = engine::Vector2(0.0f);
        return;
    }
    engine::Vector2 position = PointerOld;
    if (PointerId >= 0) {
        bool found = false;
        for (const engine::Touch& t : engine::Input::touches())
            if (t.fingerId == PointerId) {
                position = t.position;
                found = true;
                break;
            }
        // The finger is not in this frame's list (its down reached the UI first): no movement yet.
        if (!found) position = PointerOld;
    } else {
        engine::Vector3 mouse = engine::Input::mousePosition();
        position = engine::Vector2(mouse.x, mouse.y);
    }
    TouchDist = position - PointerOld;
    PointerOld = position;
}

void FixedTouchField::OnDisable() {
    Pressed = false;
    TouchDist = engine::Vector2(0.0f);
}

void FixedTouchField::OnPointerDown(engine::PointerEventData& e) {
    Pressed = true;
    PointerId = e.pointerId;
    PointerOld = e.position;
    if (Tovanix::Tutorial* tut = Tovanix::Tutorial::Current(); tut && tut->numberTut == kTutorialStep)
        tut->SetTutorial();
}

void FixedTouchField::OnPointerUp(engine::PointerEventData& e) {
    // Another finger lifting elsewhere on the field does not end this one's look.
    if (e.pointerId == PointerId) Pressed = false;
}
