#pragma once
// Faces of a merged mesh that lie inside another part's solid (a bottle's wall under its label,
// a can's top under its lid, the lower half of the meat sunk into its tray): the eye meets the
// solid's surface before any of their pixels, so leaving them out changes no pixel, yet a
// software rasteriser pays for every one. Header-only so the headless tests can check what
// counts as buried without a GL context.
//
// Only closed convex parts bury: a triangle whose three corners lie inside one such part lies
// inside it whole. Whether the depth buffer can tell the face from the surface in front of it
// depends on how far off it is drawn, so each buried triangle carries how deep it lies and the
// renderer picks, per frame, how deep a triangle must lie to be left out.
#include "engine/Bounds.h"
#include "engine/Math.h"
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace engine {

class BuriedFaces {
public:
    // One part's run of triangles in the merged index list.
    struct Part {
        std::size_t firstIndex = 0, indexCount = 0;
        bool closed = false; // a closed surface (a primitive solid): a candidate to bury others
    };

    // For every triangle of `indices` (three per triangle), how far inside the solid of another
    // part its corners lie at the least: the distance to that solid's nearest face plane, in the
    // mesh's units; 0 for a triangle not inside one. A closed part that turns out not to be
    // convex buries nothing.
    static std::vector<float> Depths(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices,
                                     std::span<const Part> parts) {
        std::vector<float> depth(indices.size() / 3, 0.0f);
        std::vector<Solid> solids;
        for (std::size_t p = 0; p < parts.size(); ++p)
            if (parts[p].closed)
                if (auto s = MakeSolid(vertices, indices, parts[p], p); !s.planes.empty()) solids.push_back(std::move(s));
        if (solids.empty()) return depth;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const Part& part = parts[p];
            const Bounds box = PartBounds(vertices, indices, part);
            std::vector<const Solid*> near;
            for (const Solid& s : solids)
                if (s.part != p && Contains(s.box, box)) near.push_back(&s);
            if (near.empty()) continue;
            const std::size_t end = std::min(part.firstIndex + part.indexCount, indices.size());
            for (std::size_t i = part.firstIndex; i + 2 < end; i += 3) {
                float best = 0.0f;
                for (const Solid* s : near) {
                    float d = std::numeric_limits<float>::max();
                    for (std::size_t k = 0; k < 3 && d > best; ++k) d = std::min(d, s->Inside(vertices[indices[i + k]].position));
                    best = std::max(best, d);
                }
                depth[i / 3] = best;
            }
        }
        return depth;
    }

    // `indices` without the triangles whose depth is at least `minDepth`, in their order.
    static std::vector<std::uint32_t> Without(std::span<const std::uint32_t> indices, std::span<const float> depths,
                                              float minDepth) {
        std::vector<std::uint32_t> kept;
        kept.reserve(indices.size());
        for (std::size_t t = 0; t < depths.size() && 3 * t + 2 < indices.size(); ++t)
            if (!(depths[t] >= minDepth)) kept.insert(kept.end(), indices.begin() + 3 * t, indices.begin() + 3 * t + 3);
        return kept;
    }

    // How deep a triangle must lie inside a solid for the depth buffer never to put it in front
    // of the solid's surface, anywhere on screen, for a camera that sees it at most `viewDepth`
    // ahead. A 24-bit depth buffer steps by n f / ((f - n) z^2) 2^-24 per metre at depth z;
    // each of the two faces may be off by about four steps, and a line of sight towards a
    // corner of the screen crosses the depth between them at a slant.
    static float SafeDepth(float viewDepth, float nearClip, float farClip, float fovDegrees, float aspect) {
        const float step = std::ldexp(1.0f, -24);
        const float perMetre = nearClip * farClip / ((farClip - nearClip) * viewDepth * viewDepth);
        const float t = std::tan(fovDegrees * 0.5f * Mathf::Deg2Rad);
        const float slant = std::sqrt(1.0f + t * t * (1.0f + aspect * aspect));
        const float d = 8.0f * step / perMetre * slant;
        return std::isfinite(d) && d > 0.0f ? d : std::numeric_limits<float>::max();
    }

private:
    struct Solid {
        std::vector<Vector4> planes; // n, d: dot(n, p) + d is the distance outside the face's plane
        Bounds box;
        std::size_t part = 0;
        // How far inside every face plane `p` lies; negative outside.
        float Inside(const Vector3& p) const {
            float d = std::numeric_limits<float>::max();
            for (const Vector4& pl : planes) d = std::min(d, -(glm::dot(Vector3(pl), p) + pl.w));
            return d;
        }
    };

    static Bounds PartBounds(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices,
                             const Part& part) {
        Bounds box;
        bool first = true;
        const std::size_t end = std::min(part.firstIndex + part.indexCount, indices.size());
        for (std::size_t i = part.firstIndex; i < end; ++i) {
            const Vector3& p = vertices[indices[i]].position;
            if (first) box = Bounds(p, Vector3(0.0f));
            else box.Encapsulate(p);
            first = false;
        }
        return box;
    }

    static bool Contains(const Bounds& outer, const Bounds& inner) {
        // Overlap is enough to look closer; a part wholly apart cannot hold any of its triangles.
        const Vector3 a = outer.min(), b = outer.max(), c = inner.min(), d = inner.max();
        return a.x <= d.x && c.x <= b.x && a.y <= d.y && c.y <= b.y && a.z <= d.z && c.z <= b.z;
    }

    // The part's face planes, or none when a corner of it lies outside one of them (not convex).
    static Solid MakeSolid(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices,
                           const Part& part, std::size_t index) {
        Solid s;
        s.part = index;
        s.box = PartBounds(vertices, indices, part);
        const float scale = std::max(glm::length(s.box.size()), 1e-6f);
        const std::size_t end = std::min(part.firstIndex + part.indexCount, indices.size());
        for (std::size_t i = part.firstIndex; i + 2 < end; i += 3) {
            const Vector3 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                          c = vertices[indices[i + 2]].position;
            const Vector3 n = glm::cross(b - a, c - a);
            const float len = glm::length(n);
            if (!(len > 1e-12f * scale * scale) || !std::isfinite(len)) continue;
            const Vector4 plane(n / len, -glm::dot(n / len, a));
            bool known = false;
            for (const Vector4& q : s.planes)
                if (glm::dot(Vector3(q), Vector3(plane)) > 1.0f - 1e-6f && std::fabs(q.w - plane.w) < 1e-6f * scale) {
                    known = true;
                    break;
                }
            if (!known) s.planes.push_back(plane);
        }
        if (s.planes.size() < 4) s.planes.clear(); // too few faces to enclose anything
        const float tolerance = 1e-5f * scale;
        bool convex = true;
        for (const Vector4& pl : s.planes)
            for (std::size_t i = part.firstIndex; i < end && convex; ++i)
                convex = glm::dot(Vector3(pl), vertices[indices[i]].position) + pl.w <= tolerance;
        if (!convex) s.planes.clear();
        return s;
    }
};

} // namespace engine
