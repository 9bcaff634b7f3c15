/*
 * Drains SDL's event queue and passes each event on in two forms: raw input to InputEvents in
 * pixels with y down, and pointer input to the UI's EventSystem with y up. Window events become
 * size updates, drawing switches, and pause and focus calls on the engine. Remembered state
 * (minimised, focused, left button, fingers down) keeps these calls paired, so a release or resume
 * goes out only after its press or pause. Quit and screenshot requests are handed back to the
 * caller.
 */
#include "engine/render/WindowEvents.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/EventSystem.h"

#include <SDL.h>

namespace engine {
namespace {

// Touch ids from SDL are 64-bit and per device; the game sees small numbers per finger.
int FingerId(SDL_FingerID id) { return int(id & 0x3fffffff); }

} // namespace

WindowEvents::WindowEvents(Window& window, Engine& engine, RenderSystem* renderer)
    : window_(window), engine_(engine), renderer_(renderer) {
    // Gives Screen and the renderer a real size before any event has arrived.
    SyncSize();
}

// The first three ranges work by offset because SDL numbers these keys consecutively: SDLK_c is
// two past SDLK_a, so it becomes KeyCode::A plus 2. That needs KeyCode to keep the same order for
// letters, digits and function keys.
KeyCode WindowEvents::MapKey(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_KP_1: return KeyCode::Keypad1;
    case SDLK_KP_2: return KeyCode::Keypad2;
    case SDLK_KP_3: return KeyCode::Keypad3;
    case SDLK_KP_4: return KeyCode::Keypad4;
    case SDLK_KP_5: return KeyCode::Keypad5;
    case SDLK_KP_6: return KeyCode::Keypad6;
    case SDLK_KP_7: return KeyCode::Keypad7;
    case SDLK_KP_8: return KeyCode::Keypad8;
    case SDLK_KP_9: return KeyCode::Keypad9;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
    }
}

// Screen and the renderer are updated together, so layout, pointer positions and the framebuffer
// agree on one size.
void WindowEvents::SyncSize() {
    int w = 0, h = 0;
    window_.DrawableSize(&w, &h);
    if (w < 1 || h < 1) return; // minimised: keep the last real size
    Screen::SetSize(w, h);
    if (renderer_) renderer_->SetFramebufferSize(w, h);
}

Vector2 WindowEvents::ToPixels(float x, float y) const {
    // SDL reports the mouse in window points. At 1.5 pixels per point, (100, 40) becomes (150,
    // 60).
    float k = window_.PixelsPerPoint();
    return Vector2(x * k, y * k);
}

// With a screen height of 720, y 700 near the bottom edge becomes 20. The flip relies on SyncSize
// having kept Screen's height current.
Vector2 WindowEvents::ToScreen(Vector2 pixels) const { return Vector2(pixels.x, float(Screen::height()) - pixels.y); }

// Releases that happen while another window has the focus may never be delivered, so everything
// held is let go here. UI pointers are cancelled instead of lifted. Clearing leftDown_ and
// touches_ makes a late release skip the UI, since its pointer is already gone.
void WindowEvents::LoseFocus() {
    InputEvents::Get().ReleaseAll();
    EventSystem& ui = EventSystem::current();
    if (leftDown_) ui.PointerCancel(EventSystem::kMouse);
    for (int id : touches_) ui.PointerCancel(id);
    leftDown_ = false;
    touches_.clear();
}

WindowEvents::Result WindowEvents::Pump() {
    // One result gathers the whole queue: several F12 presses in one frame still ask for a single
    // screenshot, and events behind a quit are still handled.
    Result r;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e, r);
    return r;
}

void WindowEvents::Handle(const SDL_Event& e, Result& r) {
    InputEvents& input = InputEvents::Get();
    switch (e.type) {
    case SDL_QUIT: r.quit = true; break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: SyncSize(); break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // The guard pauses the engine once, however often SDL repeats the event.
            if (!minimized_) {
                minimized_ = true;
                if (renderer_) renderer_->SetDrawing(false);
                engine_.SetApplicationPaused(true);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            // Shown and maximised also arrive for a window that was never minimised; without this
            // test they would resume an engine that was not paused. The size is refreshed before
            // drawing resumes, as SyncSize ignored the empty one.
            if (minimized_) {
                minimized_ = false;
                SyncSize();
                if (renderer_) renderer_->SetDrawing(true);
                engine_.SetApplicationPaused(false);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!focused_) {
                focused_ = true;
                engine_.SetApplicationFocused(true);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (focused_) {
                focused_ = false;
                LoseFocus();
                engine_.SetApplicationFocused(false);
            }
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Holding a key sends repeats; dropping them gives one KeyDown per press and keeps a held
        // F11 from flipping fullscreen back and forth.
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.sym == SDLK_F11) window_.ToggleFullscreen();
        if (down && e.key.keysym.sym == SDLK_F12) r.screenshot = true;
        // F11 and F12 are mapped like other keys, so the engine receives them as well as the
        // window actions above.
        KeyCode k = MapKey(e.key.keysym.sym);
        if (k == KeyCode::None) break;
        if (down)
            input.KeyDown(k);
        else
            input.KeyUp(k);
        break;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break; // the touch events carry it
        // Kept because the wheel handling below takes the pointer position from here.
        mouse_ = ToPixels(float(e.motion.x), float(e.motion.y));
        input.MouseMove(mouse_.x, mouse_.y);
        EventSystem::current().PointerMove(EventSystem::kMouse, ToScreen(mouse_));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // Buttons beyond these three give -1 and are dropped before they touch any state.
        int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                     : e.button.button == SDL_BUTTON_RIGHT  ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                            : -1;
        if (button < 0) break;
        mouse_ = ToPixels(float(e.button.x), float(e.button.y));
        // The position goes first, so the button change is seen at the place of the click, even if
        // no motion event came before it.
        input.MouseMove(mouse_.x, mouse_.y);
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down)
            input.MouseButtonDown(button);
        else
            input.MouseButtonUp(button);
        // The UI takes the left button only: the right one looks around, whatever it is over.
        if (button == 0) {
            EventSystem& ui = EventSystem::current();
            if (down) {
                ui.PointerDown(EventSystem::kMouse, ToScreen(mouse_), PointerButton::Left);
                leftDown_ = true;
            } else if (leftDown_) {
                // Reached only if the press went to the UI and LoseFocus has not cancelled it
                // since.
                ui.PointerUp(EventSystem::kMouse, ToScreen(mouse_));
                leftDown_ = false;
            }
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // With flipped ("natural") scrolling SDL reports reversed values; the sign turns them
        // back.
        float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        Vector2 d(float(e.wheel.x) * sign, float(e.wheel.y) * sign);
        input.MouseWheel(d.x, d.y);
        EventSystem::current().Scroll(ToScreen(mouse_), d);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int w = Screen::width(), h = Screen::height();
        // Finger positions are fractions of the window, so they scale by the framebuffer size and
        // not by pixels per point: 0.5 on a 1280 pixel width is 640.
        Vector2 p(e.tfinger.x * float(w), e.tfinger.y * float(h));
        int id = FingerId(e.tfinger.fingerId);
        EventSystem& ui = EventSystem::current();
        if (e.type == SDL_FINGERDOWN) {
            input.TouchDown(id, p.x, p.y);
            ui.PointerDown(id, ToScreen(p));
            touches_.insert(id);
        } else if (e.type == SDL_FINGERMOTION) {
            input.TouchMove(id, p.x, p.y);
            // InputEvents gets every move, but the UI only those of fingers whose press it saw and
            // that were not cancelled.
            if (touches_.count(id)) ui.PointerMove(id, ToScreen(p));
        } else {
            input.TouchUp(id, p.x, p.y);
            // erase returns 1 only for a tracked finger, so the UI gets one release per press.
            if (touches_.erase(id)) ui.PointerUp(id, ToScreen(p));
        }
        break;
    }
    default: break;
    }
}

} // namespace engine
