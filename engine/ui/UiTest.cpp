/*
 * Simulates presses, holds and drags on UI elements found by path. An action looks up the object,
 * picks a screen point, checks that a raycast there would reach the element, asks whether the
 * press would be acted on, then feeds pointer events to the shared EventSystem. Two failures are
 * kept apart: an element that cannot be reached gets no events, while one that is not interactable
 * still gets them and only the result is false. Press and Drag empty the stored refusal before
 * they begin, and Click and PressAndHold read the pointer state that Press leaves behind.
 */
#include "engine/ui/UiTest.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

// One string for all calls, handed out by reference from lastRefusal, so a kept reference changes
// with the next press or drag.
std::string refusal;

// The result is always false, so a caller can record the reason, log it and fail in one return
// statement.
bool Refuse(std::string_view what, std::string_view path, const std::string& why) {
    refusal = Str(what, " \"", path, "\" refused: ", why);
    Log::Warning(refusal);
    return false;
}

// Scales the normalized point over the local rect: with a rect from (-50, -20) sized 100 by 40,
// (0.5, 0.5) becomes local (0, 0), which is then projected to the screen.
std::optional<Vector2> PointOf(const GameObject* go, Vector2 normalized) {
    RectTransform* rt = RectTransform::Of(go);
    if (!rt) return std::nullopt;
    Rect r = rt->rect();
    Vector2 screen;
    if (!rt->LocalPointToScreenPoint(r.min() + r.size() * normalized, &screen)) return std::nullopt;
    return screen;
}

bool HasRaycastTarget(const GameObject* go) {
    if (!go->activeInHierarchy()) return false;
    for (auto* g : go->GetComponentsInChildren<Graphic>())
        if (g->enabled() && g->raycastTarget()) return true;
    return false;
}

// Whether a tap at `point` reaches `go`; on a refusal, why.
bool Reaches(const GameObject* go, Vector2 point, std::string* why) {
    if (!go->activeInHierarchy()) {
        const GameObject* off = go;
        // Overwritten all the way up, so the topmost switched-off ancestor is named: if A and B in
        // A/B/C are both off, a press on C blames A.
        for (Transform* t = go->transform(); t; t = t->parent())
            if (!t->gameObject()->activeSelf()) off = t->gameObject();
        *why = off == go ? "it is inactive" : Str("it is inactive (", off->Path(), " is off)");
        return false;
    }
    if (!Canvas::IsVisible(go)) {
        *why = "it is not under an enabled canvas";
        return false;
    }
    if (!CanvasGroup::Effective(go).blocksRaycasts) {
        *why = "a canvas group above it does not block raycasts";
        return false;
    }
    if (!HasRaycastTarget(go)) {
        *why = "it is not a raycast target";
        return false;
    }
    GameObject* hit = EventSystem::current().Raycast(point).gameObject.Get();
    // A hit on a child graphic counts, such as a label drawn over its button.
    if (hit && hit->transform()->IsChildOf(go->transform())) return true;
    *why = hit ? Str("it is covered by ", hit->Path(), " at (", point.x, ", ", point.y, ")")
               : Str("nothing is hit at (", point.x, ", ", point.y, "): clipped, zero-sized or off screen");
    return false;
}

// True when the element would act on the tap.
bool Interactable(const GameObject* go, std::string* why) {
    if (!CanvasGroup::Effective(go).interactable) {
        *why = "a canvas group above it is not interactable; the tap was swallowed";
        return false;
    }
    // The widget that will act is on the element or on the ancestor that takes its press.
    for (Transform* t = go->transform(); t; t = t->parent()) {
        GameObject* g = t->gameObject();
        for (auto* s : g->GetComponents<Selectable>())
            if (s->enabled() && !s->IsInteractable()) {
                *why = g == go ? "it is not interactable; the tap was swallowed"
                               : Str(g->Path(), " is not interactable; the tap was swallowed");
                return false;
            }
        // The climb ends at the first object that takes a press or click. Selectables above it
        // belong to other widgets and must not veto this one.
        if (ExecuteEvents::CanHandle<IPointerDownHandler>(g) || ExecuteEvents::CanHandle<IPointerClickHandler>(g))
            break;
    }
    return true;
}

} // namespace

// Each object named like the first segment is tried as a starting point. A root start scores 2 and
// an active target 1, so an inactive target under a root (2) beats an active one under a nested
// namesake (1). Equal ranks keep the one visited first.
GameObject* UiTest::FindAny(std::string_view path) {
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    GameObject* best = nullptr;
    int bestRank = -1;
    Engine::Current()->ForEachSceneObject([&](GameObject* go) {
        if (go->name() != first) return;
        Transform* t = rest.empty() ? go->transform() : go->transform()->Find(rest);
        if (!t) return;
        // Roots before nested namesakes, active before inactive.
        int rank = (go->transform()->parent() ? 0 : 2) + (t->gameObject()->activeInHierarchy() ? 1 : 0);
        if (rank > bestRank) {
            best = t->gameObject();
            bestRank = rank;
        }
    });
    return best;
}

std::optional<Vector2> UiTest::ScreenPointOf(std::string_view path, Vector2 normalized) {
    return PointOf(FindAny(path), normalized);
}

GameObject* UiTest::WhatIsAt(Vector2 screenPoint) {
    return EventSystem::current().Raycast(screenPoint).gameObject.Get();
}

const std::string& UiTest::lastRefusal() { return refusal; }

bool UiTest::Press(std::string_view path, int pointerId) {
    refusal.clear();
    GameObject* go = FindAny(path);
    if (!go) return Refuse("press", path, "no object has that path");
    std::optional<Vector2> centre = PointOf(go, Vector2(0.5f));
    if (!centre) return Refuse("press", path, "it has no place on the screen");
    std::string why;
    if (!Reaches(go, *centre, &why)) return Refuse("press", path, why);
    // Asked before the pointer goes down, because the press handlers may change the element's
    // state.
    bool acts = Interactable(go, &why);
    EventSystem& es = EventSystem::current();
    es.PointerDown(pointerId, *centre);
    if (!acts) return Refuse("press", path, why);
    return true;
}

void UiTest::Release(int pointerId) {
    EventSystem& es = EventSystem::current();
    // Lifts where the pointer last was, which need not be the pressed element. A pointer that is
    // not down is left alone.
    if (const PointerEventData* d = es.pointer(pointerId); d && es.IsPointerDown(pointerId))
        es.PointerUp(pointerId, d->position);
}

bool UiTest::Click(std::string_view path) {
    bool acted = Press(path, kPointer);
    EventSystem& es = EventSystem::current();
    if (!es.IsPointerDown(kPointer)) return false; // refused before anything was tapped
    Release(kPointer);
    if (!acted) return false;                      // swallowed; the reason is logged
    if (!es.lastClick(kPointer)) return Refuse("click", path, "nothing there takes a click");
    return true;
}

bool UiTest::PressAndHold(std::string_view path, int frames, float dt) {
    bool ok = Press(path, kPointer);
    // The pointer state decides here and not `ok`: a swallowed press returns false yet leaves the
    // pointer down, and it still has to be lifted.
    if (EventSystem::current().IsPointerDown(kPointer)) {
        Engine::Current()->RunFrames(frames, dt);
        Release(kPointer);
    }
    return ok;
}

bool UiTest::Drag(std::string_view path, Vector2 from, Vector2 to, int steps) {
    refusal.clear();
    GameObject* go = FindAny(path);
    if (!go) return Refuse("drag", path, "no object has that path");
    std::string why;
    if (!Reaches(go, from, &why)) return Refuse("drag", path, why);
    bool acts = Interactable(go, &why);
    EventSystem& es = EventSystem::current();
    es.PointerDown(kPointer, from);
    // At least one move is sent before the release. Four steps from x = 0 to x = 100 move to 25,
    // 50, 75 and 100.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) es.PointerMove(kPointer, from + (to - from) * (float(i) / float(steps)));
    es.PointerUp(kPointer, to);
    if (!acts) return Refuse("drag", path, why);
    return true;
}

} // namespace engine
