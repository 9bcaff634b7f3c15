#pragma once
// Keyboard, mouse and touches as scripts read them. The window (or a test) pushes raw events
// into InputEvents; they take effect at the start of the next frame, so a press is "down" in
// exactly one frame: the first frame that begins after it arrived.
#include "engine/Engine.h"
#include "engine/Math.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace engine {

enum class KeyCode : std::uint16_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Return, KeypadEnter, Escape, Tab, Backspace, Delete,
    Period, Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadPeriod,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Mouse0, Mouse1, Mouse2, // left, right, middle button
    Count                   // not a key
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};      // screen pixels, origin bottom-left, y up
    Vector2 deltaPosition{0.0f}; // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// The script-facing state of the current frame.
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key); // pressed in this frame
    static bool GetKeyUp(KeyCode key);   // released in this frame
    static bool GetMouseButton(int button); // 0 left, 1 right, 2 middle
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition(); // screen pixels, origin bottom-left, y up; z is 0
    static Vector2 mouseScrollDelta();
    static bool anyKey();     // any key or mouse button held
    static bool anyKeyDown(); // any pressed in this frame

    // In the order the fingers went down; a touch that ended is still listed in its last frame.
    static int touchCount();
    static Touch GetTouch(int index); // out of range: logged, a default touch
    static const std::vector<Touch>& touches();
};

// Where raw events go. Positions are window pixels as windows report them: origin top-left,
// y down; they are turned into the y-up screen convention (against Screen::height()) when
// applied. Safe to call from any thread. Key repeats (a down while held) and ups of keys not
// held are ignored.
class InputEvents {
public:
    static InputEvents& Get(); // the current engine's

    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    void MouseMove(float x, float y);
    void MouseButtonDown(int button);
    void MouseButtonUp(int button);
    void MouseWheel(float dx, float dy);
    void TouchDown(int fingerId, float x, float y);
    void TouchMove(int fingerId, float x, float y);
    void TouchUp(int fingerId, float x, float y);
    void TouchCancel(int fingerId);
    // The window lost focus: everything held lets go (touches are cancelled).
    void ReleaseAll();

private:
    friend class InputSystem;
    enum class Type : std::uint8_t {
        KeyDown, KeyUp, MouseMove, MouseWheel, TouchDown, TouchMove, TouchUp, TouchCancel, ReleaseAll
    };
    struct Event {
        Type type;
        KeyCode key = KeyCode::None;
        int id = 0;
        Vector2 v{0.0f};
    };
    void Push(const Event& e);
    std::vector<Event> Take();

    std::mutex mutex_;
    std::vector<Event> queue_;
};

class InputSystem;

// Something that feeds events itself at the start of each frame, before they are applied.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Feed(std::int64_t frame, InputEvents& events) = 0;

protected:
    friend class InputSystem;
    InputSystem* inputSystem_ = nullptr; // cleared if the engine goes first
};

// Applies the events at frame start and holds what Input reports.
class InputSystem final : public EngineSystem {
public:
    InputSystem() = default;
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem& Get(); // the current engine's, made on first use

    InputEvents& events() { return events_; }
    void AddSource(InputSource* source);
    void RemoveSource(InputSource* source);

    void OnFrameStart() override;

    bool Held(KeyCode k) const { return Valid(k) && held_[Index(k)]; }
    bool Down(KeyCode k) const { return Valid(k) && down_[Index(k)]; }
    bool Up(KeyCode k) const { return Valid(k) && up_[Index(k)]; }
    bool AnyHeld() const { return held_.any(); }
    bool AnyDown() const { return down_.any(); }
    Vector2 mousePosition() const { return mouse_; }
    Vector2 scrollDelta() const { return scroll_; }
    const std::vector<Touch>& touches() const { return touches_; }

private:
    static constexpr std::size_t kKeys = std::size_t(KeyCode::Count);
    static bool Valid(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
    static std::size_t Index(KeyCode k) { return std::size_t(k); }
    // False when the event would undo a change made in this same frame: it waits for the next.
    bool Apply(const InputEvents::Event& e, int height);
    Touch* FindTouch(int id);

    InputEvents events_;
    std::vector<InputSource*> sources_;
    std::vector<InputEvents::Event> deferred_;
    std::bitset<kKeys> held_, down_, up_;
    Vector2 mouse_{0.0f};
    Vector2 scroll_{0.0f};
    std::vector<Touch> touches_;
    std::vector<Vector2> frameStart_; // each touch's position when the frame began
};

// Plays input into the current engine frame by frame, for headless tests. Frames are engine
// frame numbers (Time::frameCount()) in which the change is seen; positions are screen pixels
// with y up, as scripts see them.
class ScriptedInput final : public InputSource {
public:
    ScriptedInput();
    ~ScriptedInput() override;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // The first frame a change scheduled now can be seen in.
    static std::int64_t NextFrame();

    void PressKey(KeyCode key, std::int64_t frame);
    void ReleaseKey(KeyCode key, std::int64_t frame);
    // Held from `frame` for `frames` frames; released (GetKeyUp) in frame + frames.
    void HoldKey(KeyCode key, std::int64_t frame, int frames);
    void PressMouse(int button, std::int64_t frame);
    void ReleaseMouse(int button, std::int64_t frame);
    void ClickMouse(int button, std::int64_t frame, int frames = 1);
    void MoveMouse(Vector2 position, std::int64_t frame);
    void Scroll(Vector2 delta, std::int64_t frame);
    void TouchDown(int fingerId, Vector2 position, std::int64_t frame);
    void TouchMove(int fingerId, Vector2 position, std::int64_t frame);
    void TouchUp(int fingerId, Vector2 position, std::int64_t frame);
    // Down at path[0] in `frame`, one point per frame after it, lifted one frame after the last.
    void Drag(int fingerId, const std::vector<Vector2>& path, std::int64_t frame);

    bool done() const { return steps_.empty(); }
    void Clear() { steps_.clear(); }

    void Feed(std::int64_t frame, InputEvents& events) override;

private:
    void At(std::int64_t frame, std::function<void(InputEvents&)> push);
    std::multimap<std::int64_t, std::function<void(InputEvents&)>> steps_; // same frame: in the order given
};

} // namespace engine
