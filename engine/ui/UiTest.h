#pragma once
// Pressing UI elements by path, for tests and for the desktop keys that work on-screen buttons.
// Every press goes through the event system at the element's centre, so it meets exactly the
// conditions of a real tap: the element must be active, under enabled canvases, under canvas
// groups that block raycasts, a raycast target (itself or a child) and not covered by another
// element there. A refused press logs why, returns false and taps nothing. An element that is
// not interactable (itself or through a canvas group) is tapped as a real finger would (it
// swallows the tap) and the call still returns false.
#include "engine/Math.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

class UiTest {
public:
    // A simulated finger, apart from the mouse (-1) and real touches (0 and up).
    static constexpr int kPointer = -10;

    // Press and release at the element's centre; true when it took the tap.
    static bool Click(std::string_view path);
    // Press and keep holding (release with Release).
    static bool Press(std::string_view path, int pointerId = kPointer);
    static void Release(int pointerId = kPointer);
    // Press, run `frames` frames of `dt`, release (no click if it moved off meanwhile).
    static bool PressAndHold(std::string_view path, int frames, float dt = 1.0f / 60.0f);
    // Press at `from` (screen pixels, which must hit the element), move to `to` in `steps`
    // steps, release there.
    static bool Drag(std::string_view path, Vector2 from, Vector2 to, int steps = 8);

    // The top element under a screen point (the object of the graphic hit), null when none.
    static GameObject* WhatIsAt(Vector2 screenPoint);
    // A point of the element on screen: (0, 0) its bottom-left corner, (0.5, 0.5) its centre.
    static std::optional<Vector2> ScreenPointOf(std::string_view path, Vector2 normalized = Vector2(0.5f));
    // By path from a root ("Canvas/Panel/Button"), inactive objects included.
    static GameObject* FindAny(std::string_view path);
    // Why the last refused press was refused (empty after one that went through).
    static const std::string& lastRefusal();
};

} // namespace engine
