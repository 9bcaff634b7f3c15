#pragma once
// Which UI roles a component plays, looked up once per type: the tree walks ask this for
// every component of every element, far too often for a chain of dynamic_casts.
#include "engine/Component.h"

namespace engine {

enum UiKind : unsigned {
    kUiRect = 1u << 0,
    kUiCanvas = 1u << 1,
    kUiGraphic = 1u << 2,
    kUiCanvasGroup = 1u << 3,
    kUiLayoutGroup = 1u << 4,
    kUiRectMask = 1u << 5,
};

unsigned UiKindOf(const Component* c);

// The first component of `go` with the given role (callers static_cast it), or null.
template <class T>
T* FirstOfKind(const GameObject* go, unsigned kind, bool enabledOnly = false);

} // namespace engine

#include "engine/GameObject.h"

namespace engine {

template <class T>
T* FirstOfKind(const GameObject* go, unsigned kind, bool enabledOnly) {
    if (!go) return nullptr;
    for (auto& c : go->components())
        if ((UiKindOf(c.get()) & kind) && (!enabledOnly || c->enabled())) return static_cast<T*>(c.get());
    return nullptr;
}

} // namespace engine
