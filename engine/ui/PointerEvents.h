#pragma once
// What the event system hands to pointer handlers, and the handler interfaces. A component
// takes an event by deriving from the interface; the event goes to the hit object, or to the
// nearest ancestor with an active, enabled component that handles it, and there to every such
// component on that object.
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

#include <vector>

namespace engine {

class Canvas;
class Graphic;

enum class PointerButton { Left, Right, Middle };

struct RaycastResult {
    Ref<GameObject> gameObject; // the graphic's object
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    Vector2 screenPosition{0.0f};
    Vector2 localPosition{0.0f}; // in the graphic's rectangle
    bool isValid() const { return bool(gameObject); }
};

// One pointer: the mouse is -1, a touch is its finger id.
struct PointerEventData {
    int pointerId = -1;
    PointerButton button = PointerButton::Left;
    Vector2 position{0.0f};      // screen pixels, origin bottom-left, y up
    Vector2 delta{0.0f};         // since the previous event of this pointer
    Vector2 pressPosition{0.0f};
    Vector2 scrollDelta{0.0f};   // y > 0: the wheel turned away from the user
    Ref<GameObject> pointerEnter;    // what the pointer is over
    Ref<GameObject> pointerPress;    // what took the press (gets the up and the click)
    Ref<GameObject> rawPointerPress; // what was hit by the press
    Ref<GameObject> pointerDrag;     // what takes the drag
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    bool dragging = false;
    // A handler of InitializePotentialDrag may switch the drag threshold off (sliders, sticks).
    bool useDragThreshold = true;
    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

// Finding and calling handlers. Handlers may destroy, deactivate or disable anything: each
// one is checked again just before it is called.
namespace ExecuteEvents {

template <class Handler>
bool CanHandle(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    for (auto& c : go->components())
        if (dynamic_cast<Handler*>(c.get()) && c->enabled()) return true;
    return false;
}

// The object itself or its nearest ancestor that handles the event; null when none does.
template <class Handler>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (CanHandle<Handler>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Calls fn on every active, enabled handler on `go`; true when there was one.
template <class Handler, class Fn>
bool Execute(GameObject* go, Fn&& fn) {
    if (!go || !go->activeInHierarchy()) return false;
    std::vector<Ref<Component>> targets;
    for (auto& c : go->components())
        if (dynamic_cast<Handler*>(c.get())) targets.emplace_back(c.get());
    bool any = false;
    for (auto& ref : targets) {
        Component* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        any = true;
        fn(*dynamic_cast<Handler*>(c));
    }
    return any;
}

// Execute on GetEventHandler(go); returns the object that handled it.
template <class Handler, class Fn>
GameObject* ExecuteHierarchy(GameObject* go, Fn&& fn) {
    GameObject* target = GetEventHandler<Handler>(go);
    if (target) Execute<Handler>(target, fn);
    return target;
}

} // namespace ExecuteEvents

} // namespace engine
