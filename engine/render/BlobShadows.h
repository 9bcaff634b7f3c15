#pragma once
// Soft blob shadows: a dark ellipse on the surface right under each shadow caster. Header-only
// so the headless tests can check where the blobs land without a GL context.
//
// A software rasteriser cannot afford a shadow map pass; a blob per figure, box and fixture
// still grounds them. The surface under a caster is the highest top of the receivers' boxes
// that spans the caster's centre and lies no higher than its bottom (a board, a counter, the
// floor); with none below it, or too far below, it casts nothing.
#include "engine/Bounds.h"
#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace engine {

struct BlobShadow {
    Vector3 centre{0.0f};  // on the receiving surface
    Vector2 halfSize{0.0f}; // along world x and z
    float strength = 0.0f;  // how much of the light it takes at its centre, 0..1
};

namespace BlobShadows {

inline constexpr float kStrength = 0.55f;
inline constexpr float kMaxGap = 2.5f;       // metres between caster and surface where the blob has faded out
inline constexpr float kTolerance = 0.03f;    // a caster resting on a surface may dip this far into it
inline constexpr float kLift = 0.004f;        // above the surface, so depth never makes it flicker

// The blob of `caster` on the best of `receivers`, skipping receiver `self` (the caster's own
// box when it is also a receiver). False when it casts none.
inline bool Place(const Bounds& caster, const std::vector<Bounds>& receivers, std::size_t self, BlobShadow& out) {
    const Vector3 c = caster.center;
    const float bottom = caster.min().y;
    float best = -1e30f;
    bool found = false;
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        if (i == self) continue;
        const Bounds& r = receivers[i];
        const Vector3 lo = r.min(), hi = r.max();
        if (c.x < lo.x || c.x > hi.x || c.z < lo.z || c.z > hi.z) continue;
        if (hi.y > bottom + kTolerance || hi.y <= best) continue;
        best = hi.y;
        found = true;
    }
    if (!found) return false;
    const float gap = std::max(0.0f, bottom - best);
    if (gap >= kMaxGap) return false;
    const float fade = 1.0f - gap / kMaxGap;
    const Vector3 e = caster.extents;
    if (!(e.x > 0.0f) && !(e.z > 0.0f)) return false;
    // A little wider than the footprint, and wider and fainter the higher the caster hangs.
    const float grow = 1.2f + gap * 0.35f;
    out.centre = Vector3(c.x, best + kLift, c.z);
    out.halfSize = Vector2(e.x * grow + 0.03f, e.z * grow + 0.03f);
    out.strength = kStrength * fade * fade;
    return true;
}

// Every caster's blob, in caster order. `casterAsReceiver[i]` is the index of caster i among the
// receivers, or any index past them (SIZE_MAX) when it is not one.
inline std::vector<BlobShadow> PlaceAll(const std::vector<Bounds>& casters, const std::vector<std::size_t>& casterAsReceiver,
                                        const std::vector<Bounds>& receivers) {
    std::vector<BlobShadow> out;
    out.reserve(casters.size());
    for (std::size_t i = 0; i < casters.size(); ++i) {
        BlobShadow b;
        std::size_t self = i < casterAsReceiver.size() ? casterAsReceiver[i] : receivers.size();
        if (Place(casters[i], receivers, self, b)) out.push_back(b);
    }
    return out;
}

} // namespace BlobShadows
} // namespace engine
