/*
 * Converts a pointer position into a stick direction and moves the handle to match. Presses and
 * drags share OnDrag, which stores the result in input_ for the accessors to read; release and
 * disable both clear it through ResetInput.
 */
#include "game/world/MobileInput/Joystick.h"

#include <cmath>

namespace {

float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

} // namespace

void Joystick::OnPointerDown(engine::PointerEventData& e) { OnDrag(e); }

void Joystick::OnPointerUp(engine::PointerEventData&) { ResetInput(); }

void Joystick::OnDisable() { ResetInput(); }

void Joystick::ResetInput() {
    input_ = engine::Vector2(0.0f);
    if (auto* h = handle.Get()) h->SetAnchoredPosition(engine::Vector2(0.0f));
}

void Joystick::OnDrag(engine::PointerEventData& e) {
    engine::RectTransform* bg = background.Get();
    if (!bg) return;
    engine::Vector2 local;
    if (!bg->ScreenPointToLocalPoint(e.position, &local)) return;
    engine::Rect r = bg->rect();
    engine::Vector2 radius = r.size() * 0.5f;
    if (radius.x <= 0.0f || radius.y <= 0.0f) return;
    // Subtracting the rect's middle makes this independent of the pivot. On a background 200 wide,
    // a pointer 50 right of the middle reads 0.5.
    engine::Vector2 in = (local - (r.min() + radius)) / radius;
    if (axisOptions == AxisOptions::Horizontal) in.y = 0.0f;
    if (axisOptions == AxisOptions::Vertical) in.x = 0.0f;

    // Past the rim only the direction is kept: (3, 4) has length 5 and becomes (0.6, 0.8). Values
    // above the dead zone are not rescaled.
    float magnitude = glm::length(in);
    if (magnitude <= deadZone) {
        in = engine::Vector2(0.0f);
    } else if (magnitude > 1.0f) {
        in /= magnitude;
    }
    // Both snaps compare the unsnapped values; otherwise a snapped x would distort the test for y.
    engine::Vector2 raw = in;
    if (snapX) in.x = Snap(raw.x, raw.y);
    if (snapY) in.y = Snap(raw.y, raw.x);
    input_ = in;
    if (auto* h = handle.Get()) h->SetAnchoredPosition(in * radius * handleRange);
}

float Joystick::Snap(float value, float other) const {
    if (value == 0.0f) return 0.0f;
    if (axisOptions != AxisOptions::Both) return Sign(value);
    // Within 67.5 degrees of this axis the axis counts: the eight directions of a pad.
    return std::fabs(value) > std::fabs(other) * 0.4142f ? Sign(value) : 0.0f;
}

bool Joystick::ScreenPointToAnchoredPosition(engine::Vector2 screen, engine::Vector2* anchored) const {
    engine::RectTransform* bg = background.Get();
    engine::RectTransform* parent = bg ? bg->parentRect() : nullptr;
    if (!parent) return false;
    engine::Vector2 local;
    if (!parent->ScreenPointToLocalPoint(screen, &local)) return false;
    // The anchored position is the pivot's offset from the anchors' reference point.
    engine::Rect pr = parent->rect();
    // With split anchors the pivot picks the point between them; with both at 0.5 it is the
    // parent's middle.
    engine::Vector2 anchorAt = bg->anchorMin() + (bg->anchorMax() - bg->anchorMin()) * bg->pivot();
    engine::Vector2 anchorRef = pr.min() + pr.size() * anchorAt;
    *anchored = local - anchorRef;
    return true;
}
