/*
 * Turns held keys and the right mouse button into pointer presses on the HUD. Each frame the keys,
 * the stick and the look are handled in turn, and each remembers its own press in pressed,
 * stickDown_ or lookDown_ so that it can be ended later. Keys and stick go through the event
 * system under their own pointer ids, and start only where a raycast at the control's centre lands
 * on that control. The look is handed to its field directly. Disabling the component ends whatever
 * is still held.
 */
#include "game/world/MobileInput/DesktopKeys.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/people/BtnBankCard.h"
#include "game/people/PanelBankCard.h"
#include "game/people/PanelCastPayment.h"
#include "game/ui/UIInGame.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MobileInput/FixedTouchField.h"
#include "game/world/MobileInput/FloatingJoystick.h"

using engine::KeyCode;
using Tovanix::UIInGame;

namespace {

// The offset runs from -1 to 1 across the rect, with 0 at the centre. For a rect from -100 to 100,
// an offset of 1 gives -100 + 200 * (0.5 + 0.5) = 100, the far edge.
bool CentreOf(const engine::RectTransform* rt, engine::Vector2 normalizedOffset, engine::Vector2* out) {
    engine::Rect r = rt->rect();
    engine::Vector2 local = r.min() + r.size() * (engine::Vector2(0.5f) + normalizedOffset * 0.5f);
    return rt->LocalPointToScreenPoint(local, out);
}

// A hit on a child, such as a label inside a button, counts as a hit on the element; a point with
// nothing under it does not.
bool Over(engine::Vector2 point, engine::GameObject* element) {
    engine::GameObject* hit = engine::EventSystem::current().Raycast(point).gameObject.Get();
    return hit && hit->transform()->IsChildOf(element->transform());
}

} // namespace

// The centre may already be written when the answer is false because something covers it, so
// callers use it only after true.
bool DesktopKeys::Reaches(engine::GameObject* element, engine::Vector2* centre) {
    if (!element || !element->activeInHierarchy()) return false;
    engine::RectTransform* rt = engine::RectTransform::Of(element);
    if (!rt || !CentreOf(rt, engine::Vector2(0.0f), centre)) return false;
    return Over(*centre, element);
}

engine::Button* DesktopKeys::KeypadKey(UIInGame& hud, const std::string& text) {
    Tovanix::PanelBankCard* card = hud.panelBankCard.Get();
    if (!card) return nullptr;
    for (Tovanix::BtnBankCard* key : card->gameObject()->GetComponentsInChildren<Tovanix::BtnBankCard>(true))
        if (key->str == text) return key->btn ? key->btn.Get() : key->GetComponent<engine::Button>();
    return nullptr;
}

// Builds the table on the first call and returns the same one afterwards, which keeps each
// binding's pressed state between frames. Entries that share a key are separate, each with its own
// pointer id, and each is tried when the key goes down.
std::vector<DesktopKeys::Binding>& DesktopKeys::Bindings() {
    if (!bindings_.empty()) return bindings_;
    int pointer = kFirstButtonPointer;
    // Ids count downwards from kFirstButtonPointer, so E gets -102, F -103 and so on, clear of the
    // stick and look ids above them.
    auto press = [&](KeyCode key, KeyCode alternative, std::function<engine::Button*(UIInGame&)> button) {
        bindings_.push_back({key, alternative, std::move(button), pointer--, {}});
    };
    // The member pointer is captured by value because the stored function outlives this call; it
    // reads the HUD's reference at press time, not now.
    auto bind = [&](KeyCode key, KeyCode alternative, engine::Ref<engine::Button> UIInGame::*button) {
        press(key, alternative, [button](UIInGame& h) { return (h.*button).Get(); });
    };
    bind(KeyCode::E, KeyCode::None, &UIInGame::btnPickUp);
    bind(KeyCode::F, KeyCode::None, &UIInGame::btnPlace);
    bind(KeyCode::G, KeyCode::None, &UIInGame::btnThrow);
    bind(KeyCode::R, KeyCode::None, &UIInGame::btnOpenBox);
    bind(KeyCode::Z, KeyCode::None, &UIInGame::btnRotateLeft);
    bind(KeyCode::X, KeyCode::None, &UIInGame::btnRotateRight);
    bind(KeyCode::Return, KeyCode::KeypadEnter, &UIInGame::btnPlaceShelves);
    bind(KeyCode::Backspace, KeyCode::None, &UIInGame::btnCanelShelves);
    bind(KeyCode::Tab, KeyCode::None, &UIInGame::btnShop);
    bind(KeyCode::Escape, KeyCode::None, &UIInGame::btnSetting);
    // The counter. Enter and Backspace share their keys with the fixture's controls, which are
    // hidden there: whichever control a finger could reach takes the key.
    bind(KeyCode::Q, KeyCode::None, &UIInGame::btnLeaveCheckOut);
    // Relies on the digit codes being consecutive: d = 7 gives Alpha0 + 7, Keypad0 + 7 and the key
    // whose text is "7".
    for (int d = 0; d <= 9; ++d)
        press(KeyCode(int(KeyCode::Alpha0) + d), KeyCode(int(KeyCode::Keypad0) + d),
              [d](UIInGame& h) { return KeypadKey(h, std::to_string(d)); });
    press(KeyCode::Period, KeyCode::KeypadPeriod, [](UIInGame& h) { return KeypadKey(h, "."); });
    press(KeyCode::Backspace, KeyCode::Delete,
          [](UIInGame& h) { return KeypadKey(h, Tovanix::BtnBankCard::kDelete); });
    press(KeyCode::Return, KeyCode::KeypadEnter, [](UIInGame& h) {
        Tovanix::PanelBankCard* card = h.panelBankCard.Get();
        return card ? card->btnOk.Get() : nullptr;
    });
    press(KeyCode::Return, KeyCode::KeypadEnter, [](UIInGame& h) {
        Tovanix::PanelCastPayment* cash = h.panelCastPayment.Get();
        return cash ? cash->btnOk.Get() : nullptr;
    });
    return bindings_;
}

void DesktopKeys::Update() {
    UpdateButtons();
    UpdateStick();
    UpdateLook();
}

// Reads bindings_ directly, so being disabled before the first update does not build the table.
// Held keys are cancelled rather than lifted, since no key was released.
void DesktopKeys::OnDisable() {
    engine::EventSystem& es = engine::EventSystem::current();
    for (Binding& b : bindings_)
        if (b.pressed) {
            es.PointerCancel(b.pointer);
            b.pressed = nullptr;
        }
    if (stickDown_) es.PointerCancel(kStickPointer);
    // A field that is itself disabled has already cleared its press, so only an active one is
    // told.
    if (FixedTouchField* field = lookField.Get(); lookDown_ && field && field->isActiveAndEnabled()) {
        engine::Vector3 m = engine::Input::mousePosition();
        PressLook(field, engine::Vector2(m.x, m.y), false);
    }
    stickDown_ = false;
    lookDown_ = false;
}

void DesktopKeys::UpdateButtons() {
    UIInGame* h = hud.Get();
    if (!h) return;
    engine::EventSystem& es = engine::EventSystem::current();
    const engine::InputSystem& input = engine::InputSystem::Get(); // once for all the keys
    for (Binding& b : Bindings()) {
        // With two keys on one binding, letting go of one while the other is held keeps the press
        // going.
        bool held = input.Held(b.key) || (b.alternative != KeyCode::None && input.Held(b.alternative));
        if (b.pressed) {
            engine::GameObject* target = b.pressed.Get();
            if (!held) {
                // The lift happens where the pointer last was. If the event system no longer knows
                // the pointer nothing is sent, but the binding is still freed.
                if (const engine::PointerEventData* d = es.pointer(b.pointer)) es.PointerUp(b.pointer, d->position);
                b.pressed = nullptr;
            } else if (!target || !target->activeInHierarchy()) {
                // The control went away under the key: a finger would have lost it too.
                es.PointerCancel(b.pointer);
                b.pressed = nullptr;
            }
            continue;
        }
        // Only a fresh key down starts a press, so a key already held when its control appears
        // does nothing until it is pressed again.
        bool down = input.Down(b.key) || (b.alternative != KeyCode::None && input.Down(b.alternative));
        if (!down) continue;
        engine::Button* button = b.button ? b.button(*h) : nullptr;
        engine::Vector2 centre;
        if (!button || !Reaches(button->gameObject(), &centre)) continue;
        es.PointerDown(b.pointer, centre);
        b.pressed = button->gameObject();
    }
}

// Opposite keys cancel out. W and D together give (1, 1), scaled to about (0.707, 0.707), so a
// diagonal is no stronger than a straight push; zero is returned as it is to avoid dividing by
// zero.
engine::Vector2 DesktopKeys::KeyDirection() {
    const engine::InputSystem& input = engine::InputSystem::Get();
    engine::Vector2 d(0.0f);
    if (input.Held(KeyCode::W) || input.Held(KeyCode::UpArrow)) d.y += 1.0f;
    if (input.Held(KeyCode::S) || input.Held(KeyCode::DownArrow)) d.y -= 1.0f;
    if (input.Held(KeyCode::D) || input.Held(KeyCode::RightArrow)) d.x += 1.0f;
    if (input.Held(KeyCode::A) || input.Held(KeyCode::LeftArrow)) d.x -= 1.0f;
    float m = glm::length(d);
    return m > 0.0f ? d / m : d;
}

// Plays a finger that lands on the stick's centre, slides to the edge in the key direction and
// lifts when no direction is left. Unlike the buttons it works from held keys, so a stick that
// comes back is pushed again without a new key press.
void DesktopKeys::UpdateStick() {
    engine::EventSystem& es = engine::EventSystem::current();
    FloatingJoystick* stick = joystick.Get();
    engine::RectTransform* bg = stick ? stick->background.Get() : nullptr;
    engine::Vector2 dir = KeyDirection();

    if (stickDown_ && (!stick || !stick->isActiveAndEnabled())) {
        es.PointerCancel(kStickPointer);
        stickDown_ = false;
    }
    if (dir == engine::Vector2(0.0f)) {
        if (stickDown_) es.PointerUp(kStickPointer, stickCentre_);
        stickDown_ = false;
        return;
    }
    if (!bg) return;
    if (!stickDown_) {
        engine::Vector2 centre;
        if (!CentreOf(bg, engine::Vector2(0.0f), &centre) || !Over(centre, stick->gameObject())) return;
        es.PointerDown(kStickPointer, centre);
        stickDown_ = true;
        stickCentre_ = centre;
        // A zero direction never equals the non-zero one wanted here, so the first move below is
        // always sent.
        stickDirection_ = engine::Vector2(0.0f);
    }
    if (dir == stickDirection_) return;
    engine::Vector2 edge;
    // Measured after the press, because the press can move the background. Up, (0, 1), is the
    // middle of the top edge, one full radius from the centre. If the conversion fails,
    // stickDirection_ stays unchanged and the next frame tries again.
    if (!CentreOf(bg, dir, &edge)) return;
    es.PointerMove(kStickPointer, edge);
    stickDirection_ = dir;
}

bool DesktopKeys::ViewInPlay(FixedTouchField* field, engine::Vector2 mouse) {
    if (!field || !field->isActiveAndEnabled() || !field->gameObject()->activeInHierarchy()) return false;
    if (Tovanix::CharacterControl::ins && Tovanix::CharacterControl::ins->isClickUI) return false;
    // A panel opened over the HUD covers the crosshair; the stick, the buttons and the widgets
    // round the edges do not, and a drag that starts on them still looks.
    engine::Vector2 crosshair;
    // The crosshair point is only somewhere for Reaches to write; its value is not used.
    return Over(mouse, field->gameObject()) || Reaches(field->gameObject(), &crosshair);
}

// The negative id makes the field follow the mouse instead of looking for a finger. The release
// must carry the same id as the press, or the field ignores it.
void DesktopKeys::PressLook(FixedTouchField* field, engine::Vector2 mouse, bool down) {
    engine::PointerEventData e;
    e.pointerId = kLookPointer;
    e.button = engine::PointerButton::Right;
    e.position = mouse;
    e.pressPosition = mouse;
    // Straight to the field, not through the UI: whatever lies under the mouse (the stick's
    // catch area, a widget) must neither take the press nor keep the look from it.
    if (down)
        field->OnPointerDown(e);
    else
        field->OnPointerUp(e);
}

void DesktopKeys::UpdateLook() {
    FixedTouchField* field = lookField.Get();
    engine::Vector3 m = engine::Input::mousePosition();
    engine::Vector2 mouse(m.x, m.y);
    bool held = engine::Input::GetMouseButton(1);

    if (lookDown_) {
        if (held && field && field->isActiveAndEnabled()) return;
        // A field switched off has let go by itself.
        if (field && field->isActiveAndEnabled()) PressLook(field, mouse, false);
        lookDown_ = false;
        return;
    }
    // The press must begin in this frame with the view in play, so a button held since before a
    // panel closed does not start turning the view. Once begun, the look no longer checks what the
    // mouse is over.
    if (!held || !engine::Input::GetMouseButtonDown(1) || !ViewInPlay(field, mouse)) return;
    PressLook(field, mouse, true);
    lookDown_ = true;
}
