// The engine's frame convention: Y up, Z forward, X right; Euler angles in degrees, read back in [0, 360).
#include "engine/GameObject.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Transform, EulerConventionMovesForwardWhereTheGameExpects) {
    struct Case {
        Vector3 euler;
        Vector3 forward;
    } cases[] = {
        {{0, 90, 0}, {1, 0, 0}},   // yaw right
        {{0, -90, 0}, {-1, 0, 0}}, // yaw left
        {{90, 0, 0}, {0, -1, 0}},  // positive pitch looks down
        {{0, 180, 0}, {0, 0, -1}},
        {{0, 0, 90}, {0, 0, 1}}, // roll keeps forward
    };
    for (auto& c : cases) ExpectNear(Quat::Euler(c.euler) * Vec3::forward, c.forward);
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3::right, {0, 1, 0});
}

TEST(Transform, EulerAnglesReadBackInZeroTo360) {
    Vector3 cases[] = {{10, 20, 30}, {350, 5, 0}, {0, 270, 0}, {-30, -45, 0}, {45, 400, 10}, {0, 0, 0}};
    for (auto& e : cases) {
        Vector3 back = Quat::ToEuler(Quat::Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation, whatever the representation.
        EXPECT_LT(Quat::Angle(Quat::Euler(back), Quat::Euler(e)), 0.01f);
    }
    ExpectNear(Quat::ToEuler(Quat::Euler(-30, -45, 0)), {330, 315, 0}, 1e-3f);
}

TEST(Transform, WorldAndLocalPoseThroughParents) {
    Engine e;
    auto* parent = GameObject::Create("p");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("c");
    child->transform()->SetPosition({10, 0, 2});
    child->transform()->SetParent(parent->transform()); // world pose kept
    ExpectNear(child->transform()->position(), {10, 0, 2});
    ExpectNear(child->transform()->localPosition(), {-1, 0, 0});
    ExpectNear(child->transform()->forward(), {0, 0, 1}); // its world rotation is kept too
    ExpectNear(child->transform()->lossyScale(), {1, 1, 1});

    child->transform()->SetParent(nullptr, false); // local values kept
    ExpectNear(child->transform()->position(), {-1, 0, 0});

    child->transform()->SetPosition({0, 0, 0});
    child->transform()->LookAt(Vector3(0, 0, -5));
    ExpectNear(child->transform()->forward(), {0, 0, -1});
    ExpectNear(parent->transform()->InverseTransformPoint(parent->transform()->TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST(Transform, HierarchyGuardsAndSiblingOrder) {
    Engine e;
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", a->transform());
    auto* c = GameObject::Create("c", a->transform());
    a->transform()->SetParent(b->transform()); // a cycle is refused
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(a->transform()->GetChild(1), c->transform());
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(a->transform()->GetChild(0), c->transform());
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(a->transform()->GetChild(5), nullptr);
    EXPECT_EQ(c->Path(), "a/c");
}
