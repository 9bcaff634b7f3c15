#pragma once
// Keyboard and mouse for the desktop build. Every key works an on-screen control through the UI
// event system, at the control's centre, exactly as a finger would: a hidden control, or one
// covered by a panel, takes nothing, and the tutorial's hooks on those controls run as usual.
//
//   W A S D / arrows   the movement stick (pushed fully in that direction; two keys diagonally)
//   right mouse held   the look, following the mouse, wherever the press starts (the stick's
//                      area and the widgets included) while no panel covers the view
//   E                  pick up (held: the long press that lifts a fixture)
//   F                  place (held: one unit at once, then every 0.15 s)
//   G                  throw the carried box
//   R                  open the carried box
//   Z / X              rotate the carried fixture left / right
//   Enter              put the carried fixture down
//   Backspace          cancel moving the fixture
//   Tab                the catalogue (the HUD shop button)
//   Esc                settings
//   Q                  leave the counter
//   0-9, .             the card keypad's keys (the number row or the keypad)
//   Backspace, Delete  the keypad's "x"
//   Enter              the open payment panel's OK
// At the counter the left button taps the goods and the customer's cash or card as a finger
// would (the counter reads the pointer itself).
//
// A key presses on its down and releases on its up, so a click lands on the release. The right
// button presses the look field itself rather than what lies under the mouse; the left button
// and touches reach the controls through the UI as they are.
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
} // namespace engine

namespace Tovanix {
class UIInGame;
}

class FloatingJoystick;
class FixedTouchField;

class DesktopKeys : public engine::Component {
    ENGINE_COMPONENT(DesktopKeys)

    // Pointer ids of the keys: apart from the mouse (-1), touches (0 and up) and test fingers.
    static constexpr int kStickPointer = -100;
    static constexpr int kLookPointer = -101;
    static constexpr int kFirstButtonPointer = -102;

    engine::Ref<Tovanix::UIInGame> hud;
    engine::Ref<FloatingJoystick> joystick;
    engine::Ref<FixedTouchField> lookField;

    // True when a tap at the element's centre reaches it (it is shown and nothing covers it).
    static bool Reaches(engine::GameObject* element, engine::Vector2* centre);

    void Update() override;
    void OnDisable() override;

private:
    struct Binding {
        engine::KeyCode key;
        engine::KeyCode alternative;
        std::function<engine::Button*(Tovanix::UIInGame&)> button; // what the key presses now
        int pointer;
        engine::Ref<engine::GameObject> pressed; // what the key holds down, null when up
    };

    // The card keypad's key of that text, null when the HUD has none.
    static engine::Button* KeypadKey(Tovanix::UIInGame& hud, const std::string& text);

    std::vector<Binding>& Bindings();
    void UpdateButtons();
    void UpdateStick();
    void UpdateLook();
    // The view takes the right button: the field is shown and neither a panel owning the input
    // nor one over the crosshair is open.
    static bool ViewInPlay(FixedTouchField* field, engine::Vector2 mouse);
    static void PressLook(FixedTouchField* field, engine::Vector2 mouse, bool down);
    static engine::Vector2 KeyDirection();

    std::vector<Binding> bindings_;
    bool stickDown_ = false;
    engine::Vector2 stickCentre_{0.0f};
    engine::Vector2 stickDirection_{0.0f};
    bool lookDown_ = false;
};
