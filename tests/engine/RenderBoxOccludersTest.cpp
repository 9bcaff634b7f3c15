// Which boxes count as hidden behind a big opaque box: only what lies wholly in the shadow of a
// single face that looks at the eye and stands past the near plane.
#include "engine/render/BoxOccluders.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

// A fixture's back panel: 2 m wide, 2 m high, 6 cm thick, its middle 3 m ahead of the eye.
Matrix4 Panel(Vector3 centre = {0, 1, 3}, Vector3 size = {2, 2, 0.06f}) {
    return glm::scale(glm::translate(Matrix4(1.0f), centre), size);
}

BoxOccluders From(Vector3 eye, const Matrix4& box, Vector3 forward = {0, 0, 1}, float nearClip = 0.3f,
                  float minArea = 0.15f) {
    BoxOccluders o;
    o.Begin(eye, forward, nearClip);
    o.AddBox(box, minArea);
    return o;
}

struct Case {
    const char* what;
    Vector3 centre, size; // the box tested, in the world
    bool hidden;
};

TEST(BoxOccluders, HidesOnlyWhatLiesWhollyBehindOneFace) {
    const BoxOccluders o = From({0, 1, 0}, Panel());
    const Case cases[] = {
        {"a rack of goods right behind the panel", {0, 1, 3.4f}, {1.2f, 0.4f, 0.5f}, true},
        {"far behind, still inside the panel's shadow", {0, 1, 8}, {2, 2, 1}, true},
        {"sticking out past the panel's edge", {0.9f, 1, 3.4f}, {0.6f, 0.4f, 0.5f}, false},
        {"above the panel's top, seen over it", {0, 2.3f, 3.6f}, {0.5f, 0.3f, 0.5f}, false},
        {"between the eye and the panel", {0, 1, 2}, {0.2f, 0.2f, 0.2f}, false},
        {"level with the panel's front face, depth ties draw", {0, 1, 2.97f + 0.05f}, {0.2f, 0.2f, 0.1f}, false},
        {"inside the panel's own thickness", {0, 1, 3}, {0.1f, 0.1f, 0.02f}, true},
        {"behind the eye", {0, 1, -3}, {0.2f, 0.2f, 0.2f}, false},
        {"beside the panel, not behind it", {3, 1, 3.4f}, {0.4f, 0.4f, 0.4f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(o.Hides(Bounds(c.centre, c.size), Matrix4(1.0f)), c.hidden) << c.what;
}

TEST(BoxOccluders, TakesOnlyBigFacesTowardsTheEyePastTheNearPlane) {
    const Bounds rack({0, 1, 3.4f}, {1.2f, 0.4f, 0.5f});
    // The panel seen from its other side: its far face is turned away, the near one hides
    // what is on the eye's side no more.
    const Vector3 back(0, 0, -1);
    EXPECT_FALSE(From({0, 1, 6}, Panel(), back).Hides(rack, Matrix4(1.0f)));
    // What stands on the far side from there is hidden by the face turned that way.
    EXPECT_TRUE(From({0, 1, 6}, Panel(), back).Hides(Bounds({0, 1, 2.5f}, {1.2f, 0.4f, 0.5f}), Matrix4(1.0f)));
    // Looking away, the panel is behind the eye: nothing of it is drawn.
    EXPECT_EQ(From({0, 1, 6}, Panel()).faceCount(), 0u);
    // Cut by the near plane: the part in front of it is never drawn, so it hides nothing.
    EXPECT_FALSE(From({0, 1, 0}, Panel({0, 1, 0.2f}, {4, 4, 0.06f})).Hides(Bounds({0, 1, 2}, {0.2f, 0.2f, 0.2f}),
                                                                         Matrix4(1.0f)));
    // A price card is too small to be worth a face.
    EXPECT_EQ(From({0, 1, 0}, Panel({0, 1, 3}, {0.28f, 0.09f, 0.01f})).faceCount(), 0u);
    // A box squashed flat hides nothing; one drawn as an ordinary box gives its facing sides.
    EXPECT_EQ(From({0, 1, 0}, Panel({0, 1, 3}, {2, 0, 2})).faceCount(), 0u);
    EXPECT_EQ(From({0, 3, 0}, Panel({0, 1, 3}, {2, 0, 2})).faceCount(), 0u);
    // A solid box seen past a corner: its three faces, and the box as a whole.
    EXPECT_EQ(From({1.5f, 3, 0}, Panel({0, 1, 3}, {2, 2, 2})).faceCount(), 4u);
}

TEST(BoxOccluders, AWholeBoxHidesWhatOnlyTwoOfItsFacesCoverTogether) {
    // A fixture's closed body seen past its corner: the eye sees its front and its right side.
    const BoxOccluders o = From({1.5f, 1, 0}, Panel({0, 1, 3}, {2, 2, 2}));
    const Case cases[] = {
        {"behind the corner, partly through each face", {0.5f, 1, 4.8f}, {0.6f, 0.3f, 0.3f}, true},
        {"past the far edge of the outline", {0.65f, 1, 4.8f}, {0.6f, 0.3f, 0.3f}, false},
        {"in the box's own room", {0, 1, 3}, {1, 1, 1}, true},
        {"in front of the near face", {0, 1, 1.5f}, {0.3f, 0.3f, 0.3f}, false},
        {"above the box", {0.5f, 2.4f, 4.8f}, {0.6f, 0.3f, 0.3f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(o.Hides(Bounds(c.centre, c.size), Matrix4(1.0f)), c.hidden) << c.what;
    // The near face alone, as a thin panel, does not hide the first.
    EXPECT_FALSE(From({1.5f, 1, 0}, Panel({0, 1, 2}, {2, 2, 0.001f}))
                     .Hides(Bounds({0.5f, 1, 4.8f}, {0.6f, 0.3f, 0.3f}), Matrix4(1.0f)));
}

TEST(BoxOccluders, TestsTheBoxWhereItsOwnTransformPutsIt) {
    // A rack's merged mesh is bounded in its own space: turned and moved by its object.
    const BoxOccluders o = From({0, 1, 0}, Panel());
    const Bounds local({0, 0, 0}, {1.6f, 0.3f, 0.3f});
    const Matrix4 behind = glm::translate(Matrix4(1.0f), Vector3(0, 1, 4));
    EXPECT_TRUE(o.Hides(local, behind));
    // Turned a quarter, the same box runs along the view and still hides; moved sideways it
    // pokes out past the edge.
    EXPECT_TRUE(o.Hides(local, glm::rotate(behind, glm::radians(90.0f), Vector3(0, 1, 0))));
    EXPECT_FALSE(o.Hides(local, glm::translate(behind, Vector3(0.8f, 0, 0))));
    // A turned panel: its face still faces the eye and hides what is straight behind it.
    const BoxOccluders turned =
        From({0, 1, 0}, glm::scale(glm::rotate(glm::translate(Matrix4(1.0f), Vector3(0, 1, 3)), glm::radians(30.0f),
                                               Vector3(0, 1, 0)),
                                   Vector3(2, 2, 0.06f)));
    EXPECT_TRUE(turned.Hides(Bounds({0, 1, 3.6f}, {0.4f, 0.4f, 0.4f}), Matrix4(1.0f)));
    EXPECT_FALSE(turned.Hides(Bounds({1.2f, 1, 3.6f}, {0.4f, 0.4f, 0.4f}), Matrix4(1.0f)));
}

TEST(BoxOccluders, AmongManyPanelsEachHidesOnlyWhatIsBehindIt) {
    // Two rows of panels across the whole view, at two heights and depths, as a store's
    // fixtures are: each must still be found for what lies behind it, and none may claim what
    // lies in the gaps or before it.
    const Vector3 eye(0, 1, 0);
    BoxOccluders o;
    o.Begin(eye, {0, 0, 1}, 0.05f);
    std::vector<Vector3> centres;
    for (int row = 0; row < 2; ++row)
        for (int col = -5; col <= 5; ++col) {
            const Vector3 c(float(col) * 2.5f, row ? 3.0f : 1.0f, row ? 9.0f : 6.0f);
            centres.push_back(c);
            o.AddBox(Panel(c, {1.2f, 1.2f, 0.06f}), 0.15f);
        }
    // Along the line from the eye, `ahead` metres deeper than `p`.
    auto past = [&](const Vector3& p, float ahead) { return eye + (p - eye) * ((p.z + ahead) / p.z); };
    for (const Vector3& c : centres) {
        SCOPED_TRACE(c.x * 100.0f + c.z);
        const Bounds behind(past(c, 0.4f), Vector3(0.2f));
        EXPECT_TRUE(o.Hides(behind));
        EXPECT_TRUE(o.Hides(behind, Matrix4(1.0f)));
        EXPECT_FALSE(o.Hides(Bounds(past(c + Vector3(1.25f, 0, 0), 0.4f), Vector3(0.2f)))) << "in the gap";
        EXPECT_FALSE(o.Hides(Bounds(past(c, -0.4f), Vector3(0.2f)))) << "before the panel";
    }
}

} // namespace
