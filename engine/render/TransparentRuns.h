#pragma once
// Transparent things are blended far to near, one at a time, so that each shows what lies behind
// it. Things that cover no pixel in common can be drawn in any order and look the same: a row of
// such neighbours in the far-to-near order that also share a mesh, texture and winding goes in one
// instanced draw. Plain data, no GL: the scene pass asks, and the tests check, which may share.
#include "engine/Bounds.h"
#include "engine/Math.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace engine {

// Where a box lands in normalised device coordinates (-1..1); `known` is false when some corner
// is at or behind the eye, where the projection says nothing useful.
struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool known = false;

    bool Overlaps(const ScreenRect& o) const {
        if (!known || !o.known) return true;
        return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
};

inline ScreenRect ProjectBox(const Bounds& box, const Matrix4& viewProjection) {
    ScreenRect r;
    const Vector3 lo = box.min(), hi = box.max();
    r.x0 = r.y0 = 1e30f;
    r.x1 = r.y1 = -1e30f;
    for (int i = 0; i < 8; ++i) {
        const Vector4 c = viewProjection * Vector4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1.0f);
        if (!(c.w > 1e-5f)) return ScreenRect{};
        const float x = c.x / c.w, y = c.y / c.w;
        r.x0 = std::min(r.x0, x);
        r.x1 = std::max(r.x1, x);
        r.y0 = std::min(r.y0, y);
        r.y1 = std::max(r.y1, y);
    }
    // A hair wider: pixels along a shared edge belong to both.
    const float pad = 1e-3f;
    r.x0 -= pad;
    r.y0 -= pad;
    r.x1 += pad;
    r.y1 += pad;
    r.known = std::isfinite(r.x0) && std::isfinite(r.x1) && std::isfinite(r.y0) && std::isfinite(r.y1);
    return r;
}

// How many of the things from `first` on can be drawn at once: while `alike(first, k)` holds and
// thing k covers nothing any earlier one of the run covers, up to `most`.
template <class Alike>
std::size_t RunFrom(std::span<const ScreenRect> rects, std::size_t first, Alike alike, std::size_t most) {
    std::size_t n = 1;
    while (first + n < rects.size() && n < most && alike(first, first + n)) {
        const ScreenRect& next = rects[first + n];
        bool clear = true;
        for (std::size_t k = first; k < first + n && clear; ++k) clear = !rects[k].Overlaps(next);
        if (!clear) break;
        ++n;
    }
    return n;
}

} // namespace engine
