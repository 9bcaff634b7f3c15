// The renderer's CPU-side geometry: primitive meshes and the shapes of partly filled images.
#include "engine/render/MeshBuilder.h"
#include "engine/render/UiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

struct MeshCase {
    const char* name;
    PrimitiveMesh mesh;
    Vector3 extent; // how far the mesh reaches on each axis (0.5, or 0 for a flat one)
    float volume;   // of the ideal solid in the unit box; 0 for open meshes
};

const MeshCase kMeshes[] = {
    {"cube", PrimitiveMesh::Cube, {0.5f, 0.5f, 0.5f}, 1.0f},
    {"plane", PrimitiveMesh::Plane, {0.5f, 0.0f, 0.5f}, 0.0f},
    {"quad", PrimitiveMesh::Quad, {0.5f, 0.5f, 0.0f}, 0.0f},
    {"cylinder", PrimitiveMesh::Cylinder, {0.5f, 0.5f, 0.5f}, Mathf::PI / 4.0f},
    {"sphere", PrimitiveMesh::Sphere, {0.5f, 0.5f, 0.5f}, Mathf::PI / 6.0f},
    // Radius 0.5 and height 2 squeezed into the unit box: (pi/4 + pi/6) / 2.
    {"capsule", PrimitiveMesh::Capsule, {0.5f, 0.5f, 0.5f}, (Mathf::PI / 4.0f + Mathf::PI / 6.0f) / 2.0f},
    {"cone", PrimitiveMesh::Cone, {0.5f, 0.5f, 0.5f}, Mathf::PI / 12.0f},
};

Vector3 FaceNormal(const MeshData& m, std::size_t t) {
    const Vector3& a = m.vertices[m.indices[t]].position;
    const Vector3& b = m.vertices[m.indices[t + 1]].position;
    const Vector3& c = m.vertices[m.indices[t + 2]].position;
    return glm::cross(b - a, c - a);
}

// By the divergence theorem; positive only when every face winds outwards.
double SignedVolume(const MeshData& m) {
    double v = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vector3& a = m.vertices[m.indices[t]].position;
        const Vector3& b = m.vertices[m.indices[t + 1]].position;
        const Vector3& c = m.vertices[m.indices[t + 2]].position;
        v += double(glm::dot(a, glm::cross(b, c))) / 6.0;
    }
    return v;
}

float Area(const std::vector<Vector2>& fan) {
    float a = 0;
    for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
        Vector2 u = fan[i] - fan[0], v = fan[i + 1] - fan[0];
        a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

Vector2 Centroid(const std::vector<Vector2>& pts) {
    Vector2 c(0.0f);
    for (const Vector2& p : pts) c += p;
    return c / float(pts.size());
}

} // namespace

TEST(RenderMesh, EveryPrimitiveFillsTheUnitBoxWithSoundNormalsAndOutwardWinding) {
    for (const MeshCase& mc : kMeshes)
        // One level past the last: the far version merged goods take.
        for (int detail = 0; detail <= MeshBuilder::kDetailLevels; ++detail) {
            SCOPED_TRACE(std::string(mc.name) + " detail " + std::to_string(detail));
            const bool far = detail == MeshBuilder::kDetailLevels;
            MeshData m = far ? MeshBuilder::BuildFar(mc.mesh, 2.0f) : MeshBuilder::Build(mc.mesh, 2.0f, detail);
            ASSERT_FALSE(m.vertices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            Vector3 lo(1e9f), hi(-1e9f);
            for (const MeshVertex& v : m.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
                EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
                EXPECT_NEAR(glm::length(v.smoothNormal), 1.0f, 1e-4f);
                EXPECT_GE(v.uv.x, -1e-6f);
                EXPECT_LE(v.uv.x, 1.0f + 1e-6f);
                EXPECT_GE(v.uv.y, -1e-6f);
                EXPECT_LE(v.uv.y, 1.0f + 1e-6f);
            }
            for (int axis = 0; axis < 3; ++axis) {
                // Six sides reach the box along X, not across it.
                if (far && axis == 2) {
                    EXPECT_LE(hi[axis], mc.extent[axis] + 1e-5f);
                    EXPECT_GE(lo[axis], -mc.extent[axis] - 1e-5f);
                    continue;
                }
                EXPECT_NEAR(hi[axis], mc.extent[axis], 1e-5f) << "axis " << axis;
                EXPECT_NEAR(lo[axis], -mc.extent[axis], 1e-5f) << "axis " << axis;
            }
            for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
            // Each face turns the way its vertices' normals say (GL sees it clockwise).
            for (std::size_t t = 0; t < m.indices.size(); t += 3) {
                Vector3 face = FaceNormal(m, t);
                ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t / 3;
                Vector3 n = m.vertices[m.indices[t]].normal + m.vertices[m.indices[t + 1]].normal +
                            m.vertices[m.indices[t + 2]].normal;
                ASSERT_GT(glm::dot(face, n), 0.0f) << "triangle " << t / 3 << " winds inwards";
            }
            // Closed solids enclose about their ideal volume; a face missing or reversed shows.
            if (mc.volume > 0.0f && far) {
                // Inscribed in the ideal solid, and not much less of it.
                const double v = SignedVolume(m);
                EXPECT_LE(v, mc.volume * 1.001) << "volume " << v;
                EXPECT_GE(v, mc.volume * 0.5) << "volume " << v;
            } else if (mc.volume > 0.0f) {
                double v = SignedVolume(m);
                float tolerance = detail == 0 ? 0.02f : detail == 1 ? 0.07f : 0.25f;
                EXPECT_NEAR(v / mc.volume, 1.0, tolerance) << "volume " << v;
            }
        }
}

TEST(RenderMesh, FlatMeshesFaceTheirViewersAndCoarserLevelsHaveFewerTriangles) {
    for (const MeshVertex& v : MeshBuilder::Build(PrimitiveMesh::Plane).vertices) EXPECT_EQ(v.normal, Vector3(0, 1, 0));
    // A quad faces a camera that looks along +Z at it.
    for (const MeshVertex& v : MeshBuilder::Build(PrimitiveMesh::Quad).vertices) EXPECT_EQ(v.normal, Vector3(0, 0, -1));
    for (PrimitiveMesh p :
         {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Cylinder, PrimitiveMesh::Cone}) {
        std::size_t fine = MeshBuilder::Build(p, 2.0f, 0).indices.size();
        std::size_t mid = MeshBuilder::Build(p, 2.0f, 1).indices.size();
        std::size_t coarse = MeshBuilder::Build(p, 2.0f, 2).indices.size();
        std::size_t far = MeshBuilder::BuildFar(p, 2.0f).indices.size();
        EXPECT_GT(fine, mid);
        EXPECT_GT(mid, coarse);
        EXPECT_GT(coarse, far);
    }
    EXPECT_EQ(MeshBuilder::DetailFor(1000.0f), 0);
    EXPECT_EQ(MeshBuilder::DetailFor(60.0f), 1);
    EXPECT_EQ(MeshBuilder::DetailFor(5.0f), 2);
}

TEST(RenderMesh, SmoothNormalsAreSharedWhereVerticesMeet) {
    // A cube's corners are three vertices with three face normals; the outline pushes all of
    // them along the corner's diagonal so the shell closes.
    MeshData cube = MeshBuilder::Cube();
    for (const MeshVertex& v : cube.vertices) {
        Vector3 diagonal = glm::normalize(v.position);
        EXPECT_NEAR(glm::dot(v.smoothNormal, diagonal), 1.0f, 1e-5f);
    }
    // A cylinder's rim is where the side meets a cap: halfway between the two.
    MeshData cyl = MeshBuilder::Cylinder(16);
    int rim = 0;
    for (const MeshVertex& v : cyl.vertices) {
        bool onRim = std::fabs(std::fabs(v.position.y) - 0.5f) < 1e-6f &&
                     std::fabs(glm::length(Vector2(v.position.x, v.position.z)) - 0.5f) < 1e-5f;
        if (!onRim) continue;
        ++rim;
        EXPECT_NEAR(std::fabs(v.smoothNormal.y), std::sqrt(0.5f), 1e-4f);
    }
    EXPECT_EQ(rim, 4 * 17); // side and cap rings, top and bottom, 16 segments and the seam
}

TEST(RenderMesh, CapsulesKeepRoundEndsWhenStretched) {
    // The aspect follows the drawn size, in tenths, between a sphere and a long rod.
    struct Case {
        Vector3 size;
        float aspect;
    } cases[] = {{{1, 2, 1}, 2.0f},   {{0.5f, 1.7f, 0.5f}, 3.4f}, {{2, 1, 1}, 1.0f},
                 {{1, 100, 1}, 8.0f}, {{0, 1, 0}, 1.0f},          {{-1, -3, 1}, 3.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(MeshBuilder::CapsuleAspectFor(c.size), c.aspect);

    // Drawn at its aspect, the end caps are half spheres: every cap point lies at radius 0.5
    // from its cap centre once the y scale is undone.
    const float aspect = 3.0f;
    MeshData m = MeshBuilder::Capsule(aspect);
    const float cap = aspect * 0.5f - 0.5f;
    for (const MeshVertex& v : m.vertices) {
        Vector3 p(v.position.x, v.position.y * aspect, v.position.z);
        if (std::fabs(p.y) <= cap + 1e-5f) continue;
        Vector3 centre(0, p.y > 0 ? cap : -cap, 0);
        EXPECT_NEAR(glm::length(p - centre), 0.5f, 1e-4f);
    }
}

TEST(RenderFill, LinearFillsShowTheRightPartOfTheImage) {
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Vector2 lo, hi; // the visible rectangle, normalised
    } cases[] = {
        {Image::FillMethod::Horizontal, Image::Left, 0.3f, {0, 0}, {0.3f, 1}},
        {Image::FillMethod::Horizontal, Image::Right, 0.3f, {0.7f, 0}, {1, 1}},
        {Image::FillMethod::Vertical, Image::Bottom, 0.25f, {0, 0}, {1, 0.25f}},
        {Image::FillMethod::Vertical, Image::Top, 0.25f, {0, 0.75f}, {1, 1}},
    };
    for (const Case& c : cases) {
        auto pts = UiGeometry::FillPolygon(c.method, c.origin, true, c.amount);
        ASSERT_EQ(pts.size(), 4u);
        Vector2 lo(1e9f), hi(-1e9f);
        for (Vector2 p : pts) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_NEAR(lo.x, c.lo.x, 1e-6f);
        EXPECT_NEAR(lo.y, c.lo.y, 1e-6f);
        EXPECT_NEAR(hi.x, c.hi.x, 1e-6f);
        EXPECT_NEAR(hi.y, c.hi.y, 1e-6f);
    }
    for (auto method : {Image::FillMethod::Horizontal, Image::FillMethod::Vertical, Image::FillMethod::Radial360}) {
        EXPECT_TRUE(UiGeometry::FillPolygon(method, 0, true, 0.0f).empty());
        EXPECT_NEAR(Area(UiGeometry::FillPolygon(method, 0, true, 1.0f)), 1.0f, 1e-6f);
    }
}

TEST(RenderFill, RadialFillCoversItsShareAndTurnsFromItsOrigin) {
    // Every eighth of a turn ends on a corner or an edge midpoint, where the covered area is
    // exactly that share; in between it only grows.
    for (int origin = 0; origin < 4; ++origin)
        for (bool clockwise : {true, false}) {
            SCOPED_TRACE(std::to_string(origin) + (clockwise ? " cw" : " ccw"));
            for (int k = 1; k < 8; ++k) {
                float amount = float(k) / 8.0f;
                EXPECT_NEAR(Area(UiGeometry::FillPolygon(Image::FillMethod::Radial360, origin, clockwise, amount)),
                            amount, 1e-5f);
            }
            float last = 0.0f;
            for (int k = 1; k < 100; ++k) {
                float a =
                    Area(UiGeometry::FillPolygon(Image::FillMethod::Radial360, origin, clockwise, float(k) / 100.0f));
                EXPECT_GT(a, last);
                last = a;
            }
        }
    // A quarter turn clockwise from the bottom, as on a clock from six to nine, is the lower left.
    struct Case {
        int origin;
        bool clockwise;
        Vector2 quadrant; // -1 or +1 per axis
    } cases[] = {{0, true, {-1, -1}}, {0, false, {1, -1}}, {1, true, {1, -1}}, {2, true, {1, 1}}, {3, false, {-1, -1}}};
    for (const Case& c : cases) {
        Vector2 centre = Centroid(UiGeometry::FillPolygon(Image::FillMethod::Radial360, c.origin, c.clockwise, 0.25f));
        EXPECT_GT((centre.x - 0.5f) * c.quadrant.x, 0.0f) << c.origin << " " << c.clockwise;
        EXPECT_GT((centre.y - 0.5f) * c.quadrant.y, 0.0f) << c.origin << " " << c.clockwise;
    }
}

TEST(RenderFill, PreserveAspectCentresTheSpriteInsideItsRectangle) {
    EXPECT_EQ(UiGeometry::PreserveAspect(Rect(0, 0, 200, 100), {50, 50}), Rect(50, 0, 100, 100));
    EXPECT_EQ(UiGeometry::PreserveAspect(Rect(10, 10, 100, 200), {100, 50}), Rect(10, 85, 100, 50));
    // Nothing to keep: the rectangle as it is.
    EXPECT_EQ(UiGeometry::PreserveAspect(Rect(0, 0, 100, 100), {0, 10}), Rect(0, 0, 100, 100));
}
