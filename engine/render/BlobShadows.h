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

namespace detail {

// Raises `best` to the highest top among `candidates` (receiver indices) that spans the caster's
// centre and lies no higher than its bottom; true when one did.
template <class Candidates>
inline bool HighestUnder(const Bounds& caster, const std::vector<Bounds>& receivers, std::size_t self,
                         const Candidates& candidates, float& best) {
    const Vector3 c = caster.center;
    const float bottom = caster.min().y;
    bool found = false;
    for (std::size_t i : candidates) {
        if (i == self) continue;
        const Bounds& r = receivers[i];
        const Vector3 lo = r.min(), hi = r.max();
        if (c.x < lo.x || c.x > hi.x || c.z < lo.z || c.z > hi.z) continue;
        if (hi.y > bottom + kTolerance || hi.y <= best) continue;
        best = hi.y;
        found = true;
    }
    return found;
}

inline bool Blob(const Bounds& caster, float surface, BlobShadow& out) {
    const Vector3 c = caster.center;
    const float gap = std::max(0.0f, caster.min().y - surface);
    if (gap >= kMaxGap) return false;
    const float fade = 1.0f - gap / kMaxGap;
    const Vector3 e = caster.extents;
    if (!(e.x > 0.0f) && !(e.z > 0.0f)) return false;
    // A little wider than the footprint, and wider and fainter the higher the caster hangs.
    const float grow = 1.2f + gap * 0.35f;
    out.centre = Vector3(c.x, surface + kLift, c.z);
    out.halfSize = Vector2(e.x * grow + 0.03f, e.z * grow + 0.03f);
    out.strength = kStrength * fade * fade;
    return true;
}

// 0, 1, ..., n - 1 as a range of indices.
struct AllIndices {
    std::size_t n;
    struct It {
        std::size_t i;
        std::size_t operator*() const { return i; }
        It& operator++() {
            ++i;
            return *this;
        }
        bool operator!=(const It& o) const { return i != o.i; }
    };
    It begin() const { return {0}; }
    It end() const { return {n}; }
};

struct IndexSpan {
    const std::size_t* first;
    const std::size_t* last;
    const std::size_t* begin() const { return first; }
    const std::size_t* end() const { return last; }
};

} // namespace detail

// The blob of `caster` on the best of `receivers`, skipping receiver `self` (the caster's own
// box when it is also a receiver). False when it casts none.
inline bool Place(const Bounds& caster, const std::vector<Bounds>& receivers, std::size_t self, BlobShadow& out) {
    float best = -1e30f;
    if (!detail::HighestUnder(caster, receivers, self, detail::AllIndices{receivers.size()}, best)) return false;
    return detail::Blob(caster, best, out);
}

// Every caster's blob, in caster order. `casterAsReceiver[i]` is the index of caster i among the
// receivers, or any index past them (SIZE_MAX) when it is not one. The same blobs as Place gives
// one by one; a busy store has thousands of receivers, so each caster looks only at those whose
// footprint covers its cell of a grid laid over the casters.
inline std::vector<BlobShadow> PlaceAll(const std::vector<Bounds>& casters, const std::vector<std::size_t>& casterAsReceiver,
                                        const std::vector<Bounds>& receivers) {
    std::vector<BlobShadow> out;
    out.reserve(casters.size());
    auto selfOf = [&](std::size_t i) { return i < casterAsReceiver.size() ? casterAsReceiver[i] : receivers.size(); };
    auto finite = [](const Bounds& b) {
        return std::isfinite(b.center.x) && std::isfinite(b.center.y) && std::isfinite(b.center.z) &&
               std::isfinite(b.extents.x) && std::isfinite(b.extents.y) && std::isfinite(b.extents.z);
    };
    bool grid = casters.size() * receivers.size() > 4096;
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (const Bounds& c : casters) {
        grid = grid && finite(c);
        minX = std::min(minX, c.center.x);
        maxX = std::max(maxX, c.center.x);
        minZ = std::min(minZ, c.center.z);
        maxZ = std::max(maxZ, c.center.z);
    }
    for (const Bounds& r : receivers) grid = grid && finite(r);
    if (!grid) {
        for (std::size_t i = 0; i < casters.size(); ++i) {
            BlobShadow b;
            float best = -1e30f;
            if (detail::HighestUnder(casters[i], receivers, selfOf(i), detail::AllIndices{receivers.size()}, best) &&
                detail::Blob(casters[i], best, b))
                out.push_back(b);
        }
        return out;
    }

    // Cells over the casters' centres; a receiver goes into every cell its footprint touches. The
    // cell of a coordinate only grows with it, so a centre inside a footprint finds it in its cell.
    constexpr int kCells = 48;
    const float sx = maxX > minX ? float(kCells) / (maxX - minX) : 0.0f;
    const float sz = maxZ > minZ ? float(kCells) / (maxZ - minZ) : 0.0f;
    auto cell = [](float v) { return int(std::clamp(std::floor(v), 0.0f, float(kCells - 1))); };
    auto cellX = [&](float x) { return cell((x - minX) * sx); };
    auto cellZ = [&](float z) { return cell((z - minZ) * sz); };
    std::vector<std::size_t> start(std::size_t(kCells * kCells) + 1, 0), cells;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::size_t> fill;
        if (pass == 1) {
            for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
            cells.resize(start.back());
            fill.assign(start.begin(), start.end() - 1);
        }
        for (std::size_t i = 0; i < receivers.size(); ++i) {
            const Vector3 lo = receivers[i].min(), hi = receivers[i].max();
            if (hi.x < minX || lo.x > maxX || hi.z < minZ || lo.z > maxZ) continue;
            const int x0 = cellX(lo.x), x1 = cellX(hi.x), z0 = cellZ(lo.z), z1 = cellZ(hi.z);
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) {
                    const std::size_t cell = std::size_t(z * kCells + x);
                    if (pass == 0)
                        ++start[cell + 1];
                    else
                        cells[fill[cell]++] = i;
                }
        }
    }
    for (std::size_t i = 0; i < casters.size(); ++i) {
        const std::size_t cell = std::size_t(cellZ(casters[i].center.z) * kCells + cellX(casters[i].center.x));
        const detail::IndexSpan candidates{cells.data() + start[cell], cells.data() + start[cell + 1]};
        BlobShadow b;
        float best = -1e30f;
        if (detail::HighestUnder(casters[i], receivers, selfOf(i), candidates, best) && detail::Blob(casters[i], best, b))
            out.push_back(b);
    }
    return out;
}

} // namespace BlobShadows
} // namespace engine
