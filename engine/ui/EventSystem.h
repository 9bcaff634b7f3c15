#pragma once
#include "engine/Engine.h"
#include "engine/ui/PointerEvents.h"

#include <map>

namespace engine {

// Turns pointer input into UI events: enter and exit, down, up, click (an up over what took the
// down), and drags (begin after the pointer has moved dragThreshold pixels from the press,
// unless a handler switched the threshold off). After a down the up and the drag go to what
// was pressed and dragged, wherever the pointer is by then; a drag that begins elsewhere than
// the pressed element cancels the press (an up, no click). The mouse (-1) hovers without a
// press; a touch exists only while it is down.
//
// The feed calls are handled at once, in the order they come.
class EventSystem final : public EngineSystem {
public:
    static constexpr int kMouse = -1;

    // The current engine's, made on first use.
    static EventSystem& current();

    void PointerDown(int pointerId, Vector2 position, PointerButton button = PointerButton::Left);
    void PointerMove(int pointerId, Vector2 position);
    void PointerUp(int pointerId, Vector2 position);
    // The pointer lets go without a click (the window lost focus, a touch was cancelled).
    void PointerCancel(int pointerId);
    void Scroll(Vector2 position, Vector2 delta);

    RaycastResult Raycast(Vector2 screen) const;
    // Over a UI raycast target at the pointer's last position (a touch only while down).
    bool IsPointerOverUI(int pointerId = kMouse) const;
    bool IsPointerDown(int pointerId) const;
    // The pointer's state, null for one never seen (or a touch that has lifted).
    const PointerEventData* pointer(int pointerId) const;

    float dragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels < 0.0f ? 0.0f : pixels; }

    // What the last up of a pointer clicked (null when it clicked nothing).
    GameObject* lastClick(int pointerId) const;

private:
    struct PointerState {
        PointerEventData data;
        bool down = false;
        std::vector<Ref<GameObject>> hovered; // the entered objects, deepest first
        Ref<GameObject> lastClick;
    };

    PointerState& State(int pointerId);
    void UpdateHover(PointerState& s, GameObject* target);
    void ProcessDrag(PointerState& s);
    void Release(PointerState& s, bool allowClick);

    std::map<int, PointerState> pointers_;
    float dragThreshold_ = 10.0f;
};

} // namespace engine
