#pragma once
// The shapes of partly filled images, worked out apart from any drawing so the headless tests
// can check them.
#include "engine/Math.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::UiGeometry {

// The visible part of an image filled to `amount`, as a fan around its first point, in the
// rectangle's normalised space (0..1, y up). Empty when nothing shows; the four corners when
// the image is full. Radial fills sweep their angle in the square the rectangle is stretched
// from, so each quarter turn covers exactly a quarter of the image.
inline std::vector<Vector2> FillPolygon(Image::FillMethod method, int origin, bool clockwise, float amount) {
    std::vector<Vector2> out;
    if (!(amount > 0.0f)) return out;
    if (amount >= 1.0f) return {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    switch (method) {
    case Image::FillMethod::Horizontal: {
        float x0 = origin == Image::Right ? 1.0f - amount : 0.0f, x1 = x0 + amount;
        return {{x0, 0}, {x0, 1}, {x1, 1}, {x1, 0}};
    }
    case Image::FillMethod::Vertical: {
        float y0 = origin == Image::Top ? 1.0f - amount : 0.0f, y1 = y0 + amount;
        return {{0, y0}, {0, y1}, {1, y1}, {1, y0}};
    }
    case Image::FillMethod::Radial360: break;
    }
    // Degrees: origin 0 bottom, 1 right, 2 top, 3 left; clockwise turns towards smaller angles.
    static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
    const float start = kStart[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = 360.0f * amount;
    auto onEdge = [](float degrees) {
        float a = degrees * Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
        float m = std::max(std::fabs(c), std::fabs(s));
        return Vector2(0.5f + 0.5f * c / m, 0.5f + 0.5f * s / m);
    };
    out.push_back({0.5f, 0.5f});
    out.push_back(onEdge(start));
    // The corners the sweep passes, in the order it reaches them.
    float along[4];
    for (int k = 0; k < 4; ++k) {
        float rel = std::fmod((45.0f + 90.0f * float(k) - start) * dir + 720.0f, 360.0f);
        along[k] = rel;
    }
    std::sort(along, along + 4);
    for (float rel : along)
        if (rel > 0.0f && rel < sweep) {
            float corner = start + dir * rel;
            float a = corner * Mathf::Deg2Rad;
            out.push_back({std::cos(a) > 0.0f ? 1.0f : 0.0f, std::sin(a) > 0.0f ? 1.0f : 0.0f});
        }
    out.push_back(onEdge(start + dir * sweep));
    return out;
}

// The part of `rect` a sprite of `spriteSize` takes when it keeps its proportions, centred.
inline Rect PreserveAspect(const Rect& rect, Vector2 spriteSize) {
    if (!(spriteSize.x > 0.0f) || !(spriteSize.y > 0.0f) || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return rect;
    float spriteAspect = spriteSize.x / spriteSize.y, rectAspect = rect.width / rect.height;
    Rect r = rect;
    if (spriteAspect > rectAspect) {
        r.height = rect.width / spriteAspect;
        r.y += (rect.height - r.height) * 0.5f;
    } else {
        r.width = rect.height * spriteAspect;
        r.x += (rect.width - r.width) * 0.5f;
    }
    return r;
}

} // namespace engine::UiGeometry
