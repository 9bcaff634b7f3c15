#pragma once
// The primitive meshes, built on the CPU. Header-only so the headless tests can check them
// without a GL context.
//
// Every mesh fills the box -0.5..0.5 on each axis (flat ones have no thickness): the renderer
// scales it by the MeshRenderer's size. Triangles wind so that cross(b - a, c - a) points out of
// the surface in the engine's left-handed frame, which GL sees as clockwise on screen.
#include "engine/Math.h"
#include "engine/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace engine {

struct MeshVertex {
    Vector3 position{0.0f};
    Vector3 normal{0.0f};
    Vector2 uv{0.0f};           // v = 0 at the top of an image (sprite rows run from the top)
    Vector3 smoothNormal{0.0f}; // shared by every vertex at one position: outlines push along it
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

namespace MeshBuilder {

namespace detail {

inline std::uint32_t Add(MeshData& m, Vector3 p, Vector3 n, Vector2 uv) {
    m.vertices.push_back({p, n, uv, n});
    return std::uint32_t(m.vertices.size() - 1);
}

// Adds the triangle with the winding that faces along its vertices' normals; degenerate
// ones (at the poles) are dropped.
inline void Triangle(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vector3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    Vector3 face = glm::cross(pb - pa, pc - pa);
    if (glm::length2(face) < 1e-14f) return;
    Vector3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    if (glm::dot(face, n) < 0.0f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

inline void Quad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(m, a, b, c);
    Triangle(m, a, c, d);
}

// A surface of revolution about Y from a profile of (radius, y, normal radial part, normal y)
// points, bottom to top.
struct ProfilePoint {
    float radius, y, nr, ny, v;
};

inline void Revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const std::uint32_t base = std::uint32_t(m.vertices.size());
    const int cols = segments + 1;
    for (const ProfilePoint& p : profile)
        for (int s = 0; s <= segments; ++s) {
            float a = float(s) / float(segments) * 2.0f * Mathf::PI;
            float c = std::cos(a), sn = std::sin(a);
            Vector3 n = Normalized(Vector3(c * p.nr, p.ny, sn * p.nr));
            Add(m, Vector3(c * p.radius, p.y, sn * p.radius), n, Vector2(float(s) / float(segments), p.v));
        }
    for (std::size_t r = 0; r + 1 < profile.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            std::uint32_t i0 = base + std::uint32_t(r * cols + s), i1 = i0 + 1;
            std::uint32_t j0 = i0 + std::uint32_t(cols), j1 = j0 + 1;
            Quad(m, i0, i1, j1, j0);
        }
}

// A flat disc at height y facing up (+1) or down (-1).
inline void Disc(MeshData& m, float y, float radius, float facing, int segments) {
    Vector3 n(0.0f, facing, 0.0f);
    std::uint32_t centre = Add(m, Vector3(0.0f, y, 0.0f), n, Vector2(0.5f));
    std::uint32_t first = std::uint32_t(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        float a = float(s) / float(segments) * 2.0f * Mathf::PI;
        float c = std::cos(a), sn = std::sin(a);
        Add(m, Vector3(c * radius, y, sn * radius), n, Vector2(0.5f + c * 0.5f, 0.5f - sn * 0.5f * facing));
    }
    for (int s = 0; s < segments; ++s) Triangle(m, centre, first + std::uint32_t(s), first + std::uint32_t(s + 1));
}

} // namespace detail

// Averages the normals of the vertices that share a position (hard edges stay hard for
// lighting; the outline pass uses the average so its shell has no cracks).
inline void ComputeSmoothNormals(MeshData& m) {
    auto key = [](const Vector3& p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    std::map<std::tuple<long, long, long>, Vector3> sums;
    for (const MeshVertex& v : m.vertices) sums[key(v.position)] += v.normal;
    for (MeshVertex& v : m.vertices) {
        Vector3 s = Normalized(sums[key(v.position)]);
        v.smoothNormal = SqrMagnitude(s) > 0.0f ? s : v.normal;
    }
}

// Scales a mesh built in a box of half-extents `half` down into the unit box; normals follow
// the inverse scale so they stay perpendicular to the squashed surface.
inline void FitUnitBox(MeshData& m, Vector3 half) {
    Vector3 s = Vector3(0.5f) / half;
    for (MeshVertex& v : m.vertices) {
        v.position *= s;
        v.normal = Normalized(v.normal / s);
        v.smoothNormal = Normalized(v.smoothNormal / s);
    }
}

inline MeshData Cube() {
    MeshData m;
    // For each face: its normal and the up direction seen from outside; right = cross(n, up).
    const Vector3 faces[6][2] = {
        {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}},
    };
    for (auto& f : faces) {
        Vector3 n = f[0], up = f[1], right = glm::cross(n, up);
        Vector3 c = n * 0.5f;
        std::uint32_t bl = detail::Add(m, c - right * 0.5f - up * 0.5f, n, {0, 1});
        std::uint32_t tl = detail::Add(m, c - right * 0.5f + up * 0.5f, n, {0, 0});
        std::uint32_t tr = detail::Add(m, c + right * 0.5f + up * 0.5f, n, {1, 0});
        std::uint32_t br = detail::Add(m, c + right * 0.5f - up * 0.5f, n, {1, 1});
        detail::Quad(m, bl, tl, tr, br);
    }
    ComputeSmoothNormals(m);
    return m;
}

// Flat on XZ, facing +Y; `divisions` squares a side so per-vertex fog stays smooth.
inline MeshData Plane(int divisions = 10) {
    MeshData m;
    const Vector3 n(0, 1, 0);
    for (int z = 0; z <= divisions; ++z)
        for (int x = 0; x <= divisions; ++x) {
            float u = float(x) / float(divisions), v = float(z) / float(divisions);
            detail::Add(m, Vector3(u - 0.5f, 0.0f, v - 0.5f), n, Vector2(u, 1.0f - v));
        }
    const std::uint32_t cols = std::uint32_t(divisions + 1);
    for (int z = 0; z < divisions; ++z)
        for (int x = 0; x < divisions; ++x) {
            std::uint32_t i = std::uint32_t(z) * cols + std::uint32_t(x);
            detail::Quad(m, i, i + 1, i + 1 + cols, i + cols);
        }
    ComputeSmoothNormals(m);
    return m;
}

// Flat on XY, facing -Z: towards a camera that looks along +Z at it.
inline MeshData QuadMesh() {
    MeshData m;
    const Vector3 n(0, 0, -1);
    std::uint32_t bl = detail::Add(m, {-0.5f, -0.5f, 0}, n, {0, 1});
    std::uint32_t tl = detail::Add(m, {-0.5f, 0.5f, 0}, n, {0, 0});
    std::uint32_t tr = detail::Add(m, {0.5f, 0.5f, 0}, n, {1, 0});
    std::uint32_t br = detail::Add(m, {0.5f, -0.5f, 0}, n, {1, 1});
    detail::Quad(m, bl, tl, tr, br);
    ComputeSmoothNormals(m);
    return m;
}

inline MeshData Cylinder(int segments = 32) {
    MeshData m;
    detail::Revolve(m, {{0.5f, -0.5f, 1, 0, 1}, {0.5f, 0.5f, 1, 0, 0}}, segments);
    detail::Disc(m, 0.5f, 0.5f, 1.0f, segments);
    detail::Disc(m, -0.5f, 0.5f, -1.0f, segments);
    ComputeSmoothNormals(m);
    return m;
}

inline MeshData Cone(int segments = 32) {
    MeshData m;
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    const float nr = 1.0f, ny = 0.5f;
    // The apex is one ring of zero radius, so each segment keeps its own normal there.
    detail::Revolve(m, {{0.5f, -0.5f, nr, ny, 1}, {0.0f, 0.5f, nr, ny, 0}}, segments);
    detail::Disc(m, -0.5f, 0.5f, -1.0f, segments);
    ComputeSmoothNormals(m);
    return m;
}

inline MeshData Sphere(int segments = 32, int rings = 16) {
    MeshData m;
    std::vector<detail::ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        float a = -0.5f * Mathf::PI + float(r) / float(rings) * Mathf::PI;
        float c = std::cos(a), s = std::sin(a);
        profile.push_back({0.5f * c, 0.5f * s, c, s, 1.0f - float(r) / float(rings)});
    }
    detail::Revolve(m, profile, segments);
    ComputeSmoothNormals(m);
    return m;
}

// `aspect` is the height over the diameter (1 is a sphere); the hemispheres stay round once
// the renderer scales the mesh to a size of that aspect.
inline MeshData Capsule(float aspect = 2.0f, int segments = 32, int rings = 8) {
    if (!(aspect >= 1.0f)) aspect = 1.0f;
    const float half = aspect * 0.5f, cap = half - 0.5f; // hemisphere centres at +-cap
    MeshData m;
    std::vector<detail::ProfilePoint> profile;
    auto add = [&](float a, float yOffset) {
        float c = std::cos(a), s = std::sin(a);
        float y = yOffset + 0.5f * s;
        profile.push_back({0.5f * c, y, c, s, 0.5f - y / aspect});
    };
    for (int r = 0; r <= rings; ++r) add(-0.5f * Mathf::PI + float(r) / float(rings) * 0.5f * Mathf::PI, -cap);
    for (int r = 0; r <= rings; ++r) add(float(r) / float(rings) * 0.5f * Mathf::PI, cap);
    detail::Revolve(m, profile, segments);
    ComputeSmoothNormals(m);
    FitUnitBox(m, Vector3(0.5f, half, 0.5f));
    return m;
}

// Round meshes come in levels of detail: 0 is the finest, each level halves the segments.
inline constexpr int kDetailLevels = 3;

inline MeshData Build(PrimitiveMesh mesh, float capsuleAspect = 2.0f, int detail = 0) {
    detail = std::clamp(detail, 0, kDetailLevels - 1);
    const int segments = 32 >> detail, rings = std::max(4, 16 >> detail);
    switch (mesh) {
    case PrimitiveMesh::Cube: return Cube();
    case PrimitiveMesh::Plane: return Plane();
    case PrimitiveMesh::Quad: return QuadMesh();
    case PrimitiveMesh::Cylinder: return Cylinder(segments);
    case PrimitiveMesh::Sphere: return Sphere(segments, rings);
    case PrimitiveMesh::Capsule: return Capsule(capsuleAspect, segments, std::max(2, rings / 2));
    case PrimitiveMesh::Cone: return Cone(segments);
    }
    return Cube();
}

// Far from the eye, fewer sides still: what a merge of small goods is drawn with once its
// largest round part spans fewer pixels than this.
inline constexpr float kFarPixels = 18.0f;

inline MeshData BuildFar(PrimitiveMesh mesh, float capsuleAspect = 2.0f) {
    switch (mesh) {
    case PrimitiveMesh::Cylinder: return Cylinder(6);
    case PrimitiveMesh::Sphere: return Sphere(6, 4);
    case PrimitiveMesh::Capsule: return Capsule(capsuleAspect, 6, 1);
    case PrimitiveMesh::Cone: return Cone(6);
    default: return Build(mesh, capsuleAspect, kDetailLevels - 1);
    }
}

// The level of detail for a round mesh whose bounding sphere spans `pixels` on screen.
inline int DetailFor(float pixels) { return pixels > 110.0f ? 0 : pixels > 36.0f ? 1 : 2; }

// The capsule's aspect for a drawn size, rounded to the steps capsule meshes are cached at.
inline float CapsuleAspectFor(Vector3 worldSize) {
    float across = std::max(std::fabs(worldSize.x), std::fabs(worldSize.z));
    if (!(across > 1e-6f)) return 1.0f;
    float a = std::fabs(worldSize.y) / across;
    a = std::round(a * 10.0f) / 10.0f;
    return Mathf::Clamp(a, 1.0f, 8.0f);
}

} // namespace MeshBuilder
} // namespace engine
