/*
 * Turns raw key, mouse and touch events into one consistent state per frame, which the static
 * Input calls read. Events gather in a locked queue; InputSystem::OnFrameStart clears the last
 * frame's changes, lets the sources feed theirs, then applies leftovers followed by new events.
 * Apply refuses an event that would hide a change already made in this frame, and that event and
 * those behind it wait for the next. ScriptedInput is one such source, playing steps stored by
 * frame number. The static calls go through the current engine, so one must exist first.
 */
#include "engine/Input.h"

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"

#include <algorithm>

namespace engine {
namespace {

// Relies on Mouse0 to Mouse2 being consecutive: button 2 gives Mouse2. On false the key is left
// unset, so callers read it only after a true result.
bool MouseKey(int button, KeyCode& key) {
    if (button < 0 || button > 2) return false;
    key = KeyCode(int(KeyCode::Mouse0) + button);
    return true;
}

bool Ended(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Input

bool Input::GetKey(KeyCode key) { return InputSystem::Get().Held(key); }
bool Input::GetKeyDown(KeyCode key) { return InputSystem::Get().Down(key); }
bool Input::GetKeyUp(KeyCode key) { return InputSystem::Get().Up(key); }

bool Input::GetMouseButton(int button) {
    KeyCode k;
    return MouseKey(button, k) && GetKey(k);
}
bool Input::GetMouseButtonDown(int button) {
    KeyCode k;
    return MouseKey(button, k) && GetKeyDown(k);
}
bool Input::GetMouseButtonUp(int button) {
    KeyCode k;
    return MouseKey(button, k) && GetKeyUp(k);
}

Vector3 Input::mousePosition() {
    Vector2 p = InputSystem::Get().mousePosition();
    return Vector3(p.x, p.y, 0.0f);
}

Vector2 Input::mouseScrollDelta() { return InputSystem::Get().scrollDelta(); }
bool Input::anyKey() { return InputSystem::Get().AnyHeld(); }
bool Input::anyKeyDown() { return InputSystem::Get().AnyDown(); }
int Input::touchCount() { return int(InputSystem::Get().touches().size()); }
const std::vector<Touch>& Input::touches() { return InputSystem::Get().touches(); }

Touch Input::GetTouch(int index) {
    const auto& all = InputSystem::Get().touches();
    if (index < 0 || index >= int(all.size())) {
        Log::Warning(Str("Input::GetTouch(", index, ") with ", all.size(), " touches"));
        return Touch{};
    }
    return all[std::size_t(index)];
}

// ---------------------------------------------------------------------------------------------
// InputEvents

InputEvents& InputEvents::Get() { return InputSystem::Get().events(); }

void InputEvents::Push(const Event& e) {
    std::lock_guard lock(mutex_);
    queue_.push_back(e);
}

// Swapping empties the queue under a short lock; an event pushed after it stays for the next Take.
std::vector<InputEvents::Event> InputEvents::Take() {
    std::lock_guard lock(mutex_);
    std::vector<Event> out;
    out.swap(queue_);
    return out;
}

void InputEvents::KeyDown(KeyCode key) { Push({Type::KeyDown, key}); }
void InputEvents::KeyUp(KeyCode key) { Push({Type::KeyUp, key}); }
void InputEvents::MouseMove(float x, float y) { Push({Type::MouseMove, KeyCode::None, 0, {x, y}}); }
void InputEvents::MouseWheel(float dx, float dy) { Push({Type::MouseWheel, KeyCode::None, 0, {dx, dy}}); }

// Buttons travel as ordinary key events, so they share the held, down and up bits with the
// keyboard. An unknown button queues nothing.
void InputEvents::MouseButtonDown(int button) {
    KeyCode k;
    if (MouseKey(button, k)) KeyDown(k);
}

void InputEvents::MouseButtonUp(int button) {
    KeyCode k;
    if (MouseKey(button, k)) KeyUp(k);
}

void InputEvents::TouchDown(int id, float x, float y) { Push({Type::TouchDown, KeyCode::None, id, {x, y}}); }
void InputEvents::TouchMove(int id, float x, float y) { Push({Type::TouchMove, KeyCode::None, id, {x, y}}); }
void InputEvents::TouchUp(int id, float x, float y) { Push({Type::TouchUp, KeyCode::None, id, {x, y}}); }
void InputEvents::TouchCancel(int id) { Push({Type::TouchCancel, KeyCode::None, id}); }
void InputEvents::ReleaseAll() { Push({Type::ReleaseAll}); }

// ---------------------------------------------------------------------------------------------
// InputSystem

InputSystem::~InputSystem() {
    // Sources are not owned and may outlive the system; with the pointer cleared, their
    // destructors don't call back into it.
    for (auto* s : sources_) s->inputSystem_ = nullptr;
}

InputSystem& InputSystem::Get() { return Engine::Current()->GetOrCreateSystem<InputSystem>(); }

void InputSystem::AddSource(InputSource* source) {
    // A source listed twice would be fed twice a frame, so duplicates are dropped along with null.
    if (!source || std::find(sources_.begin(), sources_.end(), source) != sources_.end()) return;
    sources_.push_back(source);
    source->inputSystem_ = this;
}

void InputSystem::RemoveSource(InputSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
    if (source) source->inputSystem_ = nullptr;
}

// The result points into touches_, so it holds only until a touch is added or erased.
Touch* InputSystem::FindTouch(int id) {
    for (auto& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

void InputSystem::OnFrameStart() {
    // These bits must be cleared before the batch runs: Apply looks at them to decide what has to
    // wait, so stale ones would hold deferred events back again.
    down_.reset();
    up_.reset();
    scroll_ = Vector2(0.0f);
    // Lifted fingers were reported for one frame; the rest stand still until they move.
    for (std::size_t i = touches_.size(); i-- > 0;)
        if (Ended(touches_[i])) {
            // Going from the back keeps the indexes still to be visited valid. touches_ and
            // frameStart_ run in parallel, so both lose the same index.
            touches_.erase(touches_.begin() + std::ptrdiff_t(i));
            frameStart_.erase(frameStart_.begin() + std::ptrdiff_t(i));
        }
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        // This also ends Began, which is what lets a lift deferred from the previous frame go
        // through now.
        touches_[i].phase = TouchPhase::Stationary;
        touches_[i].deltaPosition = Vector2(0.0f);
        frameStart_[i] = touches_[i].position;
    }

    const std::int64_t frame = Time::frameCount();
    // Loops over a copy, so a Feed that adds or removes a source doesn't invalidate the iteration.
    // It runs before Take, so what sources push is applied in this same frame.
    for (auto* s : std::vector<InputSource*>(sources_)) s->Feed(frame, events_);

    std::vector<InputEvents::Event> batch;
    // Deferred events arrived earlier, so they go ahead of the fresh ones; the swap also leaves
    // deferred_ empty for this frame's leftovers.
    batch.swap(deferred_);
    auto fresh = events_.Take();
    batch.insert(batch.end(), fresh.begin(), fresh.end());
    const int height = Screen::height();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // Press, release, press of one key in a single batch spreads over three frames: the first
        // press applies and the release is refused; next frame the release applies and the second
        // press is refused; the third frame takes that press.
        if (!Apply(batch[i], height)) {
            // Order matters (a second press after a release), so everything after it waits too.
            deferred_.assign(batch.begin() + std::ptrdiff_t(i), batch.end());
            break;
        }
    }
}

bool InputSystem::Apply(const InputEvents::Event& e, int height) {
    using Type = InputEvents::Type;
    // Flips y from top-left to bottom-left origin: with height 600, a window y of 100 becomes 500.
    // Events without a position ignore the result.
    const Vector2 pos(e.v.x, float(height) - e.v.y);
    switch (e.type) {
    case Type::KeyDown: {
        if (!Valid(e.key)) return true;
        const std::size_t k = Index(e.key);
        // With the matching test in KeyUp, this keeps a key from being both down and up in one
        // frame.
        if (up_[k]) return false;
        if (!held_[k]) {
            held_[k] = true;
            down_[k] = true;
        }
        return true;
    }
    case Type::KeyUp: {
        if (!Valid(e.key)) return true;
        const std::size_t k = Index(e.key);
        if (down_[k]) return false;
        if (held_[k]) {
            held_[k] = false;
            up_[k] = true;
        }
        return true;
    }
    case Type::MouseMove: mouse_ = pos; return true;
    // Wheel steps add up within a frame, whereas the mouse position just keeps the last move.
    case Type::MouseWheel: scroll_ += e.v; return true;
    case Type::TouchDown: {
        if (Touch* t = FindTouch(e.id)) {
            if (Ended(*t)) return false; // the same finger again: after this frame reports the lift
            return true;                 // already down: a duplicate
        }
        Touch t;
        t.fingerId = e.id;
        t.position = pos;
        t.phase = TouchPhase::Began;
        touches_.push_back(t);
        frameStart_.push_back(pos);
        return true;
    }
    case Type::TouchMove:
    case Type::TouchUp:
    case Type::TouchCancel: {
        Touch* t = FindTouch(e.id);
        // Events for a finger that is unknown or already lifted are used up without effect;
        // returning false would stall everything behind them.
        if (!t || Ended(*t)) return true;
        const bool lift = e.type != Type::TouchMove;
        if (lift && t->phase == TouchPhase::Began) return false; // let the press be seen first
        const std::size_t i = std::size_t(t - touches_.data());
        // A cancel carries no coordinates, so the touch keeps its last known position.
        if (e.type != Type::TouchCancel) t->position = pos;
        // Measured from the frame's start, not from the last event: from x 10, moves to 14 and
        // then 12 give a delta of 2, and a move back to 10 ends as Stationary. A new touch stays
        // Began with a zero delta, though its position follows.
        if (t->phase != TouchPhase::Began) t->deltaPosition = t->position - frameStart_[i];
        if (e.type == Type::TouchUp) t->phase = TouchPhase::Ended;
        else if (e.type == Type::TouchCancel) t->phase = TouchPhase::Canceled;
        else if (t->phase != TouchPhase::Began) t->phase = t->deltaPosition == Vector2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
        return true;
    }
    case Type::ReleaseAll: {
        // Waits if any key or touch began in this frame, so that each press is seen before it is
        // let go.
        if (down_.any()) return false;
        for (const auto& t : touches_)
            if (t.phase == TouchPhase::Began) return false;
        // Merged rather than assigned, so that releases already made in this frame are still
        // reported.
        up_ |= held_;
        held_.reset();
        for (auto& t : touches_)
            if (!Ended(t)) t.phase = TouchPhase::Canceled;
        return true;
    }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// ScriptedInput

ScriptedInput::ScriptedInput() { InputSystem::Get().AddSource(this); }

ScriptedInput::~ScriptedInput() {
    // Null here means the input system was destroyed first, and there is no list left to leave.
    if (inputSystem_) inputSystem_->RemoveSource(this);
}

std::int64_t ScriptedInput::NextFrame() { return Time::frameCount() + 1; }

void ScriptedInput::At(std::int64_t frame, std::function<void(InputEvents&)> push) {
    steps_.emplace(frame, std::move(push));
}

void ScriptedInput::Feed(std::int64_t frame, InputEvents& events) {
    // The same end bounds both playing and erasing, so due steps run once, in frame order.
    auto end = steps_.upper_bound(frame); // a step for a frame already gone plays now
    for (auto it = steps_.begin(); it != end; ++it) it->second(events);
    steps_.erase(steps_.begin(), end);
}

void ScriptedInput::PressKey(KeyCode key, std::int64_t frame) {
    At(frame, [key](InputEvents& e) { e.KeyDown(key); });
}

void ScriptedInput::ReleaseKey(KeyCode key, std::int64_t frame) {
    At(frame, [key](InputEvents& e) { e.KeyUp(key); });
}

void ScriptedInput::HoldKey(KeyCode key, std::int64_t frame, int frames) {
    PressKey(key, frame);
    // A count below 1 is taken as 1, since a release in the press frame would be deferred anyway.
    // Frame 10 with 3 frames is held in 10, 11 and 12 and goes up in 13.
    ReleaseKey(key, frame + std::max(1, frames));
}

void ScriptedInput::PressMouse(int button, std::int64_t frame) {
    At(frame, [button](InputEvents& e) { e.MouseButtonDown(button); });
}

void ScriptedInput::ReleaseMouse(int button, std::int64_t frame) {
    At(frame, [button](InputEvents& e) { e.MouseButtonUp(button); });
}

void ScriptedInput::ClickMouse(int button, std::int64_t frame, int frames) {
    PressMouse(button, frame);
    ReleaseMouse(button, frame + std::max(1, frames));
}

// Scripts think in y-up screen pixels; the events carry window pixels like a real window's.
void ScriptedInput::MoveMouse(Vector2 p, std::int64_t frame) {
    // The height is read when the step plays, not when it is scheduled, so Apply's flip against
    // the same height gives p back.
    At(frame, [p](InputEvents& e) { e.MouseMove(p.x, float(Screen::height()) - p.y); });
}

void ScriptedInput::Scroll(Vector2 d, std::int64_t frame) {
    At(frame, [d](InputEvents& e) { e.MouseWheel(d.x, d.y); });
}

void ScriptedInput::TouchDown(int id, Vector2 p, std::int64_t frame) {
    At(frame, [id, p](InputEvents& e) { e.TouchDown(id, p.x, float(Screen::height()) - p.y); });
}

void ScriptedInput::TouchMove(int id, Vector2 p, std::int64_t frame) {
    At(frame, [id, p](InputEvents& e) { e.TouchMove(id, p.x, float(Screen::height()) - p.y); });
}

void ScriptedInput::TouchUp(int id, Vector2 p, std::int64_t frame) {
    At(frame, [id, p](InputEvents& e) { e.TouchUp(id, p.x, float(Screen::height()) - p.y); });
}

// Three points from frame 20 go down in 20, move in 21 and 22, and lift in 23 at the last point,
// with no movement in that final frame. A single point is a tap lifted in 21; an empty path
// schedules nothing.
void ScriptedInput::Drag(int id, const std::vector<Vector2>& path, std::int64_t frame) {
    if (path.empty()) return;
    TouchDown(id, path.front(), frame);
    for (std::size_t i = 1; i < path.size(); ++i) TouchMove(id, path[i], frame + std::int64_t(i));
    TouchUp(id, path.back(), frame + std::int64_t(path.size()));
}

} // namespace engine
