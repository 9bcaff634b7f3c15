/*
 * Moves the stick's background under each press and back to its rest point afterwards, leaving the
 * deflection itself to Joystick.
 */
#include "game/world/MobileInput/FloatingJoystick.h"

#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"

void FloatingJoystick::Start() {
    if (auto* bg = background.Get()) pointJoystick = bg->anchoredPosition();
}

void FloatingJoystick::OnPointerDown(engine::PointerEventData& e) {
    engine::Vector2 anchored;
    if (auto* bg = background.Get(); bg && ScreenPointToAnchoredPosition(e.position, &anchored))
        bg->SetAnchoredPosition(anchored);
    // Runs after the move, so the press is measured against the background's new place; measured
    // against the old one, landing off centre would already count as a push.
    Joystick::OnPointerDown(e);
    if (Tovanix::Tutorial* tut = Tovanix::Tutorial::Current(); tut && tut->numberTut == kTutorialStep)
        tut->SetTutorial();
}

void FloatingJoystick::OnPointerUp(engine::PointerEventData& e) {
    if (auto* bg = background.Get()) bg->SetAnchoredPosition(pointJoystick);
    Joystick::OnPointerUp(e);
}

void FloatingJoystick::OnDisable() {
    // Before the first start the rest point is not known yet; the background is still on it.
    if (started())
        if (auto* bg = background.Get()) bg->SetAnchoredPosition(pointJoystick);
    Joystick::OnDisable();
}
