// Which triangles of a merged mesh count as buried inside another part: only those wholly inside
// one closed solid, by its drawn faces (not its ideal round shape), with depth enough.
#include "engine/render/BuriedFaces.h"
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

using namespace engine;

namespace {

struct Piece {
    PrimitiveMesh mesh;
    Vector3 centre, size;
    bool closed = true;
};

struct Merged {
    MeshData data;
    std::vector<BuriedFaces::Part> parts;
};

// As a rack's merge is made: each piece at its coarsest detail, in one mesh, in order.
Merged Merge(const std::vector<Piece>& pieces) {
    Merged m;
    for (const Piece& p : pieces) {
        const MeshData src = MeshBuilder::Build(p.mesh, MeshBuilder::CapsuleAspectFor(p.size), MeshBuilder::kDetailLevels - 1);
        const Matrix4 model = glm::scale(glm::translate(Matrix4(1.0f), p.centre), p.size);
        const auto base = std::uint32_t(m.data.vertices.size());
        m.parts.push_back({m.data.indices.size(), src.indices.size(), p.closed});
        for (MeshVertex v : src.vertices) {
            v.position = Vector3(model * Vector4(v.position, 1.0f));
            m.data.vertices.push_back(v);
        }
        for (std::uint32_t i : src.indices) m.data.indices.push_back(base + i);
    }
    return m;
}

// Per piece: how many of its triangles lie at least `minDepth` inside another.
std::vector<int> BuriedPerPiece(const Merged& m, float minDepth) {
    const std::vector<float> depths = BuriedFaces::Depths(m.data.vertices, m.data.indices, m.parts);
    std::vector<int> out;
    for (const BuriedFaces::Part& p : m.parts) {
        int n = 0;
        for (std::size_t t = p.firstIndex / 3; t < (p.firstIndex + p.indexCount) / 3; ++t) n += depths[t] >= minDepth;
        out.push_back(n);
    }
    return out;
}

// A thin panel of an open crate 1 m a side around the origin: `axis` 0..2, `side` -1 or +1.
Piece Wall(int axis, float side) {
    Vector3 c(0.0f), s(1.0f);
    c[axis] = side * 0.5f;
    s[axis] = 0.02f;
    return {PrimitiveMesh::Cube, c, s};
}

struct Case {
    const char* what;
    std::vector<Piece> pieces;
    std::vector<int> buried; // per piece, at least 0.1 mm deep
};

TEST(BuriedFaces, OnlyTrianglesWhollyInsideAnotherClosedPartCount) {
    const Vector3 o(0.0f);
    const Case cases[] = {
        {"a small box inside a big one: all of it, none of the big one",
         {{PrimitiveMesh::Cube, o, Vector3(1)}, {PrimitiveMesh::Cube, o, Vector3(0.5f)}},
         {0, 12}},
        {"half buried: poking out of the top, only its bottom face lies inside",
         {{PrimitiveMesh::Cube, o, Vector3(1)}, {PrimitiveMesh::Cube, {0, 0.5f, 0}, Vector3(0.4f)}},
         {0, 2}},
        {"touching: two boxes side by side share a face, neither is inside",
         {{PrimitiveMesh::Cube, o, Vector3(1)}, {PrimitiveMesh::Cube, {1, 0, 0}, Vector3(1)}},
         {0, 0}},
        {"flush: a box standing on the floor of a bigger one, its bottom level with it",
         {{PrimitiveMesh::Cube, o, Vector3(1)}, {PrimitiveMesh::Cube, {0, -0.3f, 0}, Vector3(0.4f)}},
         {0, 2}},
        {"an open crate of five panels holds a box that lies in none of them",
         {Wall(0, -1), Wall(0, 1), Wall(2, -1), Wall(2, 1), Wall(1, -1), {PrimitiveMesh::Cube, o, Vector3(0.5f)}},
         {0, 0, 0, 0, 0, 0}},
        {"a flat quad is no solid, whatever sits in its plane",
         {{PrimitiveMesh::Quad, o, Vector3(2, 2, 1)}, {PrimitiveMesh::Cube, o, Vector3(0.01f)}},
         {0, 0}},
        {"a part marked open buries nothing",
         {{PrimitiveMesh::Cube, o, Vector3(1), false}, {PrimitiveMesh::Cube, o, Vector3(0.5f)}},
         {0, 0}},
        {"inside the round can but outside its eight drawn sides: seen",
         {{PrimitiveMesh::Cylinder, o, Vector3(1)}, {PrimitiveMesh::Cube, {0.4435f, 0, 0.1837f}, Vector3(0.01f)}},
         {0, 0}},
        {"well inside the drawn sides of the can: buried",
         {{PrimitiveMesh::Cylinder, o, Vector3(1)}, {PrimitiveMesh::Cube, {0.4f, 0, 0}, Vector3(0.01f)}},
         {0, 12}},
        {"a can of goods: only the body's top, under the lid",
         {{PrimitiveMesh::Cylinder, {0, 0.045f, 0}, {0.1f, 0.09f, 0.1f}},
          {PrimitiveMesh::Cylinder, {0, 0.093f, 0}, {0.102f, 0.008f, 0.102f}},
          {PrimitiveMesh::Cylinder, {0, 0.004f, 0}, {0.102f, 0.008f, 0.102f}}},
         {8, 0, 0}},
        {"a tray of meat: the meat's lowest band sunk into the tray, the next reaches its top",
         {{PrimitiveMesh::Cube, {0, 0.015f, 0}, {0.12f, 0.03f, 0.09f}},
          {PrimitiveMesh::Sphere, {0, 0.03f, 0}, {0.1f, 0.04f, 0.07f}}},
         {0, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BuriedPerPiece(Merge(c.pieces), 0.0001f), c.buried);
    }
}

TEST(BuriedFaces, ALShapedPartBuriesNothingInItsNotch) {
    // Two boxes drawn as one closed part make an L; a box in the notch is outside it though
    // inside its bounds.
    Merged m = Merge({{PrimitiveMesh::Cube, {1, 0.5f, 0.5f}, {2, 1, 1}},
                      {PrimitiveMesh::Cube, {0.5f, 1.5f, 0.5f}, {1, 1, 1}},
                      {PrimitiveMesh::Cube, {1.5f, 1.5f, 0.5f}, Vector3(0.2f)}});
    m.parts[0].indexCount += m.parts[1].indexCount;
    m.parts.erase(m.parts.begin() + 1);
    EXPECT_EQ(BuriedPerPiece(m, 0.0001f), (std::vector<int>{0, 0}));
}

TEST(BuriedFaces, DepthIsTheDistanceToTheNearestFaceOfTheSolid) {
    // The lid is 8 mm thick and sits 1 mm over the body's sides: the body's top lies 1 mm under
    // the lid's bottom, less across the corners of its eight sides.
    const Merged m = Merge({{PrimitiveMesh::Cylinder, {0, 0.045f, 0}, {0.1f, 0.09f, 0.1f}},
                            {PrimitiveMesh::Cylinder, {0, 0.093f, 0}, {0.102f, 0.008f, 0.102f}}});
    EXPECT_EQ(BuriedPerPiece(m, 0.0008f)[0], 8);
    EXPECT_EQ(BuriedPerPiece(m, 0.00101f)[0], 0);
}

TEST(BuriedFaces, CutsKeepTheOtherTrianglesInTheirOrder) {
    const std::vector<std::uint32_t> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<float> depths = {0.0f, 0.003f, 0.0f, 0.001f};
    EXPECT_EQ(BuriedFaces::Without(indices, depths, 0.001f), (std::vector<std::uint32_t>{0, 1, 2, 6, 7, 8}));
    EXPECT_EQ(BuriedFaces::Without(indices, depths, 0.002f), (std::vector<std::uint32_t>{0, 1, 2, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(BuriedFaces::Without(indices, depths, 0.01f), indices);
}

TEST(BuriedFaces, FartherAwayAFaceMustLieDeeper) {
    // The store's camera: near 5 cm, far 1 km, 60 degrees, 16:9.
    struct Row {
        float viewDepth;
        float buried; // metres
        bool safe;
    };
    const Row rows[] = {
        {2.0f, 0.0009f, true},  // a can's top across the aisle
        {20.0f, 0.0009f, false}, // the same can down the room
        {20.0f, 0.01f, true},   // a sunken half of meat down the room
        {60.0f, 0.01f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.viewDepth);
        EXPECT_EQ(BuriedFaces::SafeDepth(r.viewDepth, 0.05f, 1000.0f, 60.0f, 16.0f / 9.0f) <= r.buried, r.safe);
    }
}

} // namespace
