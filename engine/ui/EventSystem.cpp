/*
 * Turns raw pointer calls into handler calls on UI objects, keeping one PointerState per pointer
 * id between them. A down raycasts, updates hover and records which objects take the press and the
 * drag; moves refresh hover and feed ProcessDrag; an up or a cancel ends in Release, which sends
 * the up, a possible click and the end of a drag. Handlers run inside these calls and may destroy
 * objects or feed the system again, so targets are held as refs and looked up anew between steps.
 */
#include "engine/ui/EventSystem.h"

#include "engine/Log.h"
#include "engine/ui/UiTree.h"

#include <algorithm>

namespace engine {

EventSystem& EventSystem::current() { return Engine::Current()->GetOrCreateSystem<EventSystem>(); }

EventSystem::PointerState& EventSystem::State(int pointerId) {
    // References into a std::map survive later insertions, so a caller can keep its state while a
    // handler brings in another pointer.
    auto [it, fresh] = pointers_.try_emplace(pointerId);
    if (fresh) it->second.data.pointerId = pointerId;
    return it->second;
}

RaycastResult EventSystem::Raycast(Vector2 screen) const { return UiTree::Raycast(screen); }

void EventSystem::UpdateHover(PointerState& s, GameObject* target) {
    // Everything from the target up to the root is entered; whatever left that chain is exited.
    std::vector<Ref<GameObject>> chain;
    for (Transform* t = target ? target->transform() : nullptr; t; t = t->parent()) chain.emplace_back(t->gameObject());
    s.data.pointerEnter = target;
    auto inChain = [&](const Ref<GameObject>& g) { return std::find(chain.begin(), chain.end(), g) != chain.end(); };

    // The old list is moved aside and rebuilt, so an object that stays in the chain gets neither
    // an exit nor a second enter. Moving from one button to its sibling exits the first and enters
    // the second, while their shared parent hears nothing.
    std::vector<Ref<GameObject>> old = std::move(s.hovered);
    s.hovered.clear();
    for (auto& h : old) {
        // An object destroyed while hovered is dropped without an exit.
        if (!h) continue;
        if (inChain(h)) {
            s.hovered.push_back(h);
            continue;
        }
        ExecuteEvents::Execute<IPointerExitHandler>(h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(s.data); });
    }
    // A fixed copy of what was already entered, since s.hovered grows inside the loop below.
    std::vector<Ref<GameObject>> kept = s.hovered;
    for (auto& g : chain) {
        if (!g || std::find(kept.begin(), kept.end(), g) != kept.end()) continue;
        s.hovered.push_back(g);
        ExecuteEvents::Execute<IPointerEnterHandler>(g.Get(), [&](IPointerEnterHandler& x) { x.OnPointerEnter(s.data); });
    }
}

void EventSystem::PointerDown(int pointerId, Vector2 position, PointerButton button) {
    PointerState& s = State(pointerId);
    if (s.down) {
        Log::Debug(Str("pointer ", pointerId, " went down again without an up; the first press is let go"));
        // Ends the earlier press, with its up and any drag end, before its targets are overwritten
        // below.
        Release(s, false);
    }
    PointerEventData& d = s.data;
    d.position = position;
    d.delta = Vector2(0.0f);
    d.pressPosition = position;
    d.button = button;
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    RaycastResult hit = Raycast(position);
    d.pointerCurrentRaycast = hit;
    d.pointerPressRaycast = hit;
    UpdateHover(s, hit.gameObject.Get());
    s.down = true;

    GameObject* hitObject = hit.gameObject.Get();
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hitObject, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // With no down handler in the chain, the click handler becomes the pressed object; otherwise
    // Release would have no press to match and no click could follow.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hitObject);
    d.pointerPress = pressed;
    d.rawPointerPress = hitObject;
    // Looked up separately from the press, so a button inside a scroll view can take the press
    // while the view takes the drag.
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit.gameObject.Get());
    if (GameObject* drag = d.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::PointerMove(int pointerId, Vector2 position) {
    if (pointerId != kMouse) {
        auto it = pointers_.find(pointerId);
        if (it == pointers_.end() || !it->second.down) return; // a touch moves only while down
    }
    // Has to be read before State(), which creates the entry. A first move has no earlier
    // position, so its delta is zero.
    bool fresh = pointers_.find(pointerId) == pointers_.end();
    PointerState& s = State(pointerId);
    s.data.delta = fresh ? Vector2(0.0f) : position - s.data.position;
    s.data.position = position;
    RaycastResult hit = Raycast(position);
    s.data.pointerCurrentRaycast = hit;
    UpdateHover(s, hit.gameObject.Get());
    if (s.down) ProcessDrag(s);
}

void EventSystem::ProcessDrag(PointerState& s) {
    PointerEventData& d = s.data;
    if (!d.IsPointerMoving() || !d.pointerDrag) return;
    if (!d.dragging) {
        Vector2 moved = d.position - d.pressPosition;
        // Compares squared lengths: with a threshold of 10, a move of (6, 8) gives 100 >= 100 and
        // starts the drag. The distance is measured from the press, so slow small moves add up.
        if (!d.useDragThreshold || glm::dot(moved, moved) >= dragThreshold_ * dragThreshold_) {
            ExecuteEvents::Execute<IBeginDragHandler>(d.pointerDrag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            // Set after the call, so OnBeginDrag still sees dragging as false.
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // A drag taken by something else than the pressed element ends the press without a click.
    if (d.pointerPress.Get() != d.pointerDrag.Get()) {
        // Happens once per press: later moves find pointerPress already null and send no second
        // up.
        if (GameObject* press = d.pointerPress.Get())
            ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    // Fetched again because the handlers above may have destroyed the drag target.
    if (GameObject* drag = d.pointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(PointerState& s, bool allowClick) {
    PointerEventData& d = s.data;
    // Cleared before any handler runs, so a PointerUp fed from inside one is ignored instead of
    // releasing twice.
    s.down = false;
    s.lastClick = nullptr;
    RaycastResult hit = Raycast(d.position);
    d.pointerCurrentRaycast = hit;
    if (GameObject* press = d.pointerPress.Get())
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.gameObject.Get());
    // Read again after the up handler, which may have destroyed the object. A click needs the
    // click handler now under the pointer to be the pressed object itself, so letting go elsewhere
    // clicks nothing.
    GameObject* press = d.pointerPress.Get();
    if (allowClick && press && press == clickHandler && d.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        s.lastClick = press;
    }
    // Only a drag that really began gets an end, and it comes after the up and the click.
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    // Reset only now, because the handlers above receive this same data.
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.dragging = false;
    d.eligibleForClick = false;
}

void EventSystem::PointerUp(int pointerId, Vector2 position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || !it->second.down) {
        Log::Debug(Str("pointer ", pointerId, " went up without a down; ignored"));
        return;
    }
    PointerState& s = it->second;
    // Moving to where it lets go first, so a drag ends where the finger did.
    if (position != s.data.position) PointerMove(pointerId, position);
    if (!s.down) return; // a handler let go of it meanwhile
    Release(s, true);
    // A lifted touch no longer hovers, so it exits everything it had entered; the mouse stays over
    // its target.
    if (pointerId != kMouse) UpdateHover(s, nullptr);
}

void EventSystem::PointerCancel(int pointerId) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    PointerState& s = it->second;
    if (s.down) Release(s, false);
    // Runs even when nothing was pressed, so a cancelled mouse also leaves what it hovered, until
    // its next move or press.
    UpdateHover(s, nullptr);
}

void EventSystem::Scroll(Vector2 position, Vector2 delta) {
    // Uses event data of its own, leaving the mouse's stored position and press untouched.
    PointerEventData d;
    d.pointerId = kMouse;
    d.position = position;
    d.scrollDelta = delta;
    RaycastResult hit = Raycast(position);
    d.pointerCurrentRaycast = hit;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hit.gameObject.Get(), [&](IScrollHandler& h) { h.OnScroll(d); });
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    const PointerEventData* d = pointer(pointerId);
    // Casts afresh at the stored position, so UI that appeared or vanished since the last move is
    // taken into account.
    return d && Raycast(d->position).isValid();
}

bool EventSystem::IsPointerDown(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    // A touch's entry stays in the map after it lifts, so being found is not enough; it must also
    // be down.
    if (it == pointers_.end() || (pointerId != kMouse && !it->second.down)) return nullptr;
    return &it->second.data;
}

GameObject* EventSystem::lastClick(int pointerId) const {
    auto it = pointers_.find(pointerId);
    // Release resets this before deciding on a click, so a cancelled press leaves null; during a
    // new press it still names the previous click.
    return it == pointers_.end() ? nullptr : it->second.lastClick.Get();
}

} // namespace engine
