#pragma once
// Small value types shared by the UI toolkit.
#include "engine/Math.h"

namespace engine {

// An axis-aligned rectangle: x, y is the bottom-left corner (y up).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Rect() = default;
    Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static Rect MinMax(Vector2 lo, Vector2 hi) { return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y); }

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Min edges inside, max edges outside, so two tiles that share an edge never both claim a point.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    Rect Intersect(const Rect& o) const {
        Vector2 lo = glm::max(min(), o.min()), hi = glm::max(glm::min(max(), o.max()), lo);
        return MinMax(lo, hi);
    }
    bool operator==(const Rect&) const = default;
};

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Where a block sits in the space around it (text in its rect, children in a layout group).
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// 0 left / 0.5 centre / 1 right, and 0 top / 0.5 middle / 1 bottom, for an anchor.
inline float AnchorX(TextAnchor a) { return float(int(a) % 3) * 0.5f; }
inline float AnchorFromTop(TextAnchor a) { return float(int(a) / 3) * 0.5f; }

namespace Colors {
inline constexpr Vector4 white{1, 1, 1, 1};
inline constexpr Vector4 black{0, 0, 0, 1};
inline constexpr Vector4 clear{0, 0, 0, 0};
} // namespace Colors

} // namespace engine
