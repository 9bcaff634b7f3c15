// The engine's frame convention: Y up, Z forward, X right; Euler angles in degrees, read back in [0, 360).
#include "engine/GameObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <glm/gtc/matrix_transform.hpp>

using namespace engine;

namespace {
// Compares component by component within an absolute tolerance. The checks are non-fatal and
// report the lines in this helper, so callers that loop over cases or walk a hierarchy add a
// SCOPED_TRACE to tell which one failed.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

// Pins the sign of each Euler axis by turning the forward vector, so a flipped axis or a swapped
// order of arguments fails here first. With yaw 90, forward (0, 0, 1) becomes (1, 0, 0); with
// pitch 90 it becomes (0, -1, 0).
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
    // Forward lies on the roll axis, so the roll row above passes for either sign of roll. Turning
    // the right vector shows the direction: +90 lifts it to up.
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3::right, {0, 1, 0});
}

// The angles themselves may come back different, since several Euler triples describe one
// rotation. The loop therefore checks the range of each angle and then the angle between the two
// rotations, which must be close to zero.
TEST(Transform, EulerAnglesReadBackInZeroTo360) {
    Vector3 cases[] = {{10, 20, 30}, {350, 5, 0}, {0, 270, 0}, {-30, -45, 0}, {45, 400, 10}, {0, 0, 0}};
    for (auto& e : cases) {
        Vector3 back = Quat::ToEuler(Quat::Euler(e));
        // The range is half open: 0 is allowed and 360 is not. A yaw of 400 has to come back
        // wrapped, and a pitch of -30 must not come back negative.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation, whatever the representation.
        EXPECT_LT(Quat::Angle(Quat::Euler(back), Quat::Euler(e)), 0.01f);
    }
    // One triple is compared number by number: -30 wraps to 330 and -45 to 315. The tolerance is
    // wider because values in the hundreds of degrees carry fewer decimals in a float.
    ExpectNear(Quat::ToEuler(Quat::Euler(-30, -45, 0)), {330, 315, 0}, 1e-3f);
}

// Follows one child under a moved, turned and doubled parent, then off it again. The steps build
// on each other: the local position found while parented becomes the world position once the child
// is released with its local values kept.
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
    // The child sits (0, 0, 2) from the parent. Undoing the parent's yaw of 90 turns that into
    // (-2, 0, 0), and undoing its scale of 2 gives (-1, 0, 0).
    ExpectNear(child->transform()->localPosition(), {-1, 0, 0});
    ExpectNear(child->transform()->forward(), {0, 0, 1}); // its world rotation is kept too
    ExpectNear(child->transform()->lossyScale(), {1, 1, 1});

    child->transform()->SetParent(nullptr, false); // local values kept
    ExpectNear(child->transform()->position(), {-1, 0, 0});

    child->transform()->SetPosition({0, 0, 0});
    child->transform()->LookAt(Vector3(0, 0, -5));
    ExpectNear(child->transform()->forward(), {0, 0, -1});
    // A round trip through a parent that is moved, turned and scaled at once: the inverse has to
    // undo the three steps in the opposite order, or the point does not come back.
    ExpectNear(parent->transform()->InverseTransformPoint(parent->transform()->TransformPoint({1, 2, 3})), {1, 2, 3});
}

// Parenting an object under its own descendant would make every walk up the chain endless, so the
// call must leave the hierarchy as it was. The later checks rely on that: b and c are still the
// children of a, in creation order.
TEST(Transform, HierarchyGuardsAndSiblingOrder) {
    Engine e;
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", a->transform());
    auto* c = GameObject::Create("c", a->transform());
    a->transform()->SetParent(b->transform()); // a cycle is refused
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(a->transform()->GetChild(1), c->transform());
    // Moving c to the front shifts b from index 0 to 1. An index past the last child gives null
    // rather than an error, and a path joins the names from the root down.
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(a->transform()->GetChild(0), c->transform());
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(a->transform()->GetChild(5), nullptr);
    EXPECT_EQ(c->Path(), "a/c");
}

// --- cached world values ------------------------------------------------------------------------
// World values are kept between reads. Every case below reads the whole hierarchy first, so a
// change that fails to reach a cached value shows as a stale one; each is checked against the
// world pose composed afresh from the local values up the chain.
namespace {

// Column-vector order: a point is scaled first, then rotated, then translated. Swapping the
// factors would let the scale stretch the translation, and the reference would no longer match the
// engine's convention.
Matrix4 LocalMatrix(const Transform* t) {
    return glm::translate(Matrix4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
           glm::scale(Matrix4(1.0f), t->localScale());
}

// Recurses to the root and multiplies on the way back, the parent on the left. It reads nothing
// but local values and parent links, so a stale world value cannot leak into the reference.
Matrix4 ComposedWorld(const Transform* t) {
    return t->parent() ? ComposedWorld(t->parent()) * LocalMatrix(t) : LocalMatrix(t);
}

// The parent's turn is applied after the child's own, hence the order. The product is left as it
// comes; ExpectComposed normalizes it before use.
Quaternion ComposedRotation(const Transform* t) {
    return t->parent() ? ComposedRotation(t->parent()) * t->localRotation() : t->localRotation();
}

// Multiplies the local scales axis by axis and ignores rotations in between. The rack, pitched
// under a shelf scaled (1.5, 1, 2), is thus expected to report (1.5, 1, 2), although its real
// matrix is skewed.
Vector3 ComposedScale(const Transform* t) {
    return t->parent() ? ComposedScale(t->parent()) * t->localScale() : t->localScale();
}

// glm matrices are indexed column first, so a[3] holds the translation. The message names the
// element, which tells a wrong position from a wrong turn or scale.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float eps = 1e-4f) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], eps) << "element [" << c << "][" << r << "]";
}

// Reads every world value once, as a frame would (and so fills whatever is cached).
void ReadAll(const Transform* t) {
    (void)t->localToWorldMatrix();
    (void)t->worldToLocalMatrix();
    (void)t->position();
    (void)t->rotation();
    (void)t->lossyScale();
    // Goes through the whole subtree, since a later change at the top has to reach the values
    // already filled at the bottom.
    for (int i = 0; i < t->childCount(); ++i) ReadAll(t->GetChild(i));
}

// Checks one transform against the freshly composed reference and then its children, so a call on
// a root covers everything below it. The traces of the levels stack up, and a failure deep down
// shows its path.
void ExpectComposed(const Transform* t) {
    SCOPED_TRACE(t->gameObject()->Path());
    const Matrix4 world = ComposedWorld(t);
    ExpectMatrixNear(t->localToWorldMatrix(), world);
    // Inverting magnifies rounding errors, most of all with scales below one, so the inverse gets
    // ten times the tolerance.
    ExpectMatrixNear(t->worldToLocalMatrix(), glm::inverse(world), 1e-3f);
    ExpectNear(t->position(), Vector3(world[3]));
    ExpectNear(t->lossyScale(), ComposedScale(t));
    // Multiplying float quaternions lets their length drift, so the product is normalized. The
    // directions are compared rather than the quaternion's components because q and -q are the
    // same rotation; forward and up together fix it completely.
    const Quaternion r = glm::normalize(ComposedRotation(t));
    ExpectNear(t->forward(), r * Vec3::forward);
    ExpectNear(t->up(), r * Vec3::up);
    // The point has no zero component, so an error on any axis shows, and its w of 1 makes the
    // translation count.
    ExpectNear(t->TransformPoint({0.3f, -1.0f, 2.0f}), Vector3(world * Vector4(0.3f, -1.0f, 2.0f, 1.0f)));
    for (int i = 0; i < t->childCount(); ++i) ExpectComposed(t->GetChild(i));
}

// room > shelf > rack > tag, with a second rack beside the first and a store elsewhere.
struct Store {
    // Plain pointers that the test does not delete. They stay usable only while the Engine of the
    // same scope lives and the object has not been destroyed.
    Transform* room;
    Transform* shelf;
    Transform* rack;
    Transform* sideRack;
    Transform* tag;
    Transform* other;
};

// Builds poses in which few mistakes cancel out: the room is turned, the shelf is stretched
// unevenly and the rack is pitched beneath it, which skews the tag's world matrix. Needs a live
// Engine, so callers declare one first.
Store MakeStore() {
    Store s;
    s.room = GameObject::Create("room")->transform();
    s.room->SetPosition({2, 0, 1});
    s.room->SetEulerAngles({0, 30, 0});
    s.shelf = GameObject::Create("shelf", s.room)->transform();
    s.shelf->SetLocalPosition({1, 0, 3});
    s.shelf->SetLocalScale({1.5f, 1.0f, 2.0f});
    s.rack = GameObject::Create("rack", s.shelf)->transform();
    s.rack->SetLocalPosition({0, 1.2f, 0});
    s.rack->SetLocalEulerAngles({10, 0, 0});
    s.sideRack = GameObject::Create("sideRack", s.shelf)->transform();
    s.sideRack->SetLocalPosition({0.5f, 0.4f, 0});
    s.tag = GameObject::Create("tag", s.rack)->transform();
    s.tag->SetLocalPosition({0, 0.1f, -0.3f});
    s.other = GameObject::Create("other")->transform();
    // A second root with its own position, turn and half scale. Re-parenting to it gives different
    // results for a kept world pose and for kept local values, so the two modes cannot be
    // confused.
    s.other->SetPosition({-5, 1, 2});
    s.other->SetEulerAngles({0, -70, 15});
    s.other->SetLocalScale({0.5f, 0.5f, 0.5f});
    return s;
}

struct ChangeCase {
    const char* what;
    // Runs after the caches were filled. A change made of several steps reads again in between, so
    // that its last step meets filled caches as well.
    std::function<void(Store&)> change;
    std::optional<bool> tagMoves; // the tag's world pose is another after the change
};

} // namespace

// Each case gets a fresh Engine and Store, fills the caches, notes the tag's matrix, makes the
// change and compares every reachable root with the composed reference. A final check confirms
// that the tag really moved, so a change without effect cannot pass.
TEST(TransformWorldCache, ReadsAfterAChangeUpTheChainAreFresh) {
    const ChangeCase cases[] = {
        {"grandparent moved", [](Store& s) { s.room->SetPosition({7, 0.5f, -2}); }, true},
        {"grandparent turned", [](Store& s) { s.room->SetEulerAngles({0, 120, 0}); }, true},
        {"grandparent turned about itself", [](Store& s) { s.room->Rotate({0, 45, 0}); }, true},
        {"grandparent turned about a point", [](Store& s) { s.room->RotateAround({0, 0, 0}, Vec3::up, 90.0f); }, true},
        {"grandparent looks elsewhere", [](Store& s) { s.room->LookAt(Vector3(-10, 0, 0)); }, true},
        {"grandparent translated", [](Store& s) { s.room->Translate({0, 0, 2}); }, true},
        {"grandparent scaled", [](Store& s) { s.room->SetLocalScale({2, 2, 2}); }, true},
        {"parent scaled", [](Store& s) { s.shelf->SetLocalScale({0.5f, 3.0f, 1.0f}); }, true},
        {"parent moved locally", [](Store& s) { s.shelf->SetLocalPosition({-2, 0, 0}); }, true},
        {"parent re-parented, world pose kept, then the new parent moves",
         [](Store& s) {
             // The new chain is read before the new parent moves. Otherwise the re-parenting alone
             // would have marked the values stale, and a missing link from the new parent to the
             // shelf would go unnoticed.
             s.shelf->SetParent(s.other, true);
             ReadAll(s.room);
             ReadAll(s.other);
             s.other->SetPosition({0, 0, 9});
         },
         true},
        {"parent re-parented, local values kept", [](Store& s) { s.shelf->SetParent(s.other, false); }, true},
        {"parent detached, then the old grandparent moves",
         [](Store& s) {
             s.shelf->SetParent(nullptr, false);
             ReadAll(s.shelf);
             s.room->SetPosition({30, 0, 0});
         },
         true},
        {"children detached, then the grandparent moves",
         [](Store& s) {
             s.shelf->DetachChildren();
             // The rack is a root by now, with the tag still below it. Reading both stores their
             // detached pose, which the room's later move must not disturb.
             ReadAll(s.rack);
             const Vector3 at = s.tag->position();
             s.room->SetPosition({30, 0, 0});
             ExpectNear(s.tag->position(), at); // it no longer follows the room
         },
         std::nullopt}, // the shelf's skew cannot come along
        {"parent switched off while the grandparent moves",
         [](Store& s) {
             // The room moves once while the shelf is inactive and once after it is active again.
             // The read between the moves makes sure that the second one has something to
             // invalidate.
             s.shelf->gameObject()->SetActive(false);
             s.room->SetPosition({0, 3, 0});
             ReadAll(s.room);
             s.shelf->gameObject()->SetActive(true);
             s.room->SetPosition({0, 4, 0});
         },
         true},
        {"a sibling destroyed, then the parent moves",
         [](Store& s) {
             Destroy(s.sideRack->gameObject());
             // Destroy only queues the object; this tick removes it. From here on sideRack
             // dangles, so nothing after the change may read it.
             Engine::Current()->Tick(0.02f);
             s.shelf->SetLocalPosition({0, 0, -4});
         },
         true},
        {"the tag itself re-parented under a moving root",
         [](Store& s) {
             s.tag->SetParent(s.other);
             s.other->Rotate({0, 0, 40}, Space::World);
         },
         true},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        Store s = MakeStore();
        ReadAll(s.room);
        ReadAll(s.other);
        const Matrix4 tagBefore = s.tag->localToWorldMatrix();
        c.change(s);
        // A change may have made the shelf, the rack or the tag a root of its own or put it under
        // the other root, so the roots are looked up afterwards. A root listed twice is just
        // checked twice.
        for (Transform* root : {s.room, s.other, s.shelf->root(), s.rack->root(), s.tag->root()}) ExpectComposed(root);
        float moved = 0.0f;
        const Matrix4 tagAfter = s.tag->localToWorldMatrix();
        // Adds up how far the four columns shifted, so a turn or a new scale counts as well as a
        // new position.
        for (int k = 0; k < 4; ++k) moved += glm::length(tagAfter[k] - tagBefore[k]);
        if (c.tagMoves) {
            EXPECT_EQ(moved > 1e-3f, *c.tagMoves);
        }
    }
}

// The original's caches are filled before it is copied. If a copy took those values along, it
// would claim the original's place until something moved it. The cases share one Store, so the
// copies pile up in the same scene.
TEST(TransformWorldCache, ACopyIsPlacedFromItsOwnParentNotFromTheOriginal) {
    Engine e;
    Store s = MakeStore();
    ReadAll(s.room);
    struct Case {
        const char* what;
        std::function<GameObject*()> copy;
    };
    const Case cases[] = {
        {"a root copy at another pose",
         [&] { return Instantiate(s.room->gameObject(), Vector3(-8, 0, 5), Quat::Euler(0, 200, 0)); }},
        {"a copy of the shelf under another root", [&] { return Instantiate(s.shelf->gameObject(), s.other); }},
        {"a template's copy", [&] {
             GameObject* tmpl = GameObject::CreateTemplate("tmplShelf");
             GameObject* board = GameObject::CreateTemplate("board");
             board->transform()->SetParent(tmpl->transform());
             board->transform()->SetLocalPosition({0, 2, 0});
             // Fills the template's own caches too, so its copy starts from the same risk as a
             // copy of a live object.
             ReadAll(tmpl->transform());
             return Instantiate(tmpl, Vector3(4, 0, 4), Quat::Euler(0, 90, 0), s.other);
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* copy = c.copy();
        ASSERT_NE(copy, nullptr);
        // Starts from the root because a copy may hang under the other store; its new parent and
        // siblings are checked with it.
        ExpectComposed(copy->transform()->root());
        // The copy moves on its own; the original stays where it was.
        const Vector3 original = s.tag->position();
        copy->transform()->Translate({1, 0, 0}, Space::World);
        ExpectComposed(copy->transform()->root());
        ExpectNear(s.tag->position(), original);
    }
}

// Only the values a frame happens to read get cached: a root's own world values are its locals,
// so a child that read nothing but its rotation (or scale, or change stamp) must still see the
// root turn.
TEST(TransformWorldCache, AChildThatReadOneValueSeesItsRootChange) {
    struct Case {
        const char* what;
        std::function<void(const Transform*)> read;
    };
    const Case cases[] = {
        {"rotation only", [](const Transform* t) { (void)t->rotation(); }},
        {"scale only", [](const Transform* t) { (void)t->lossyScale(); }},
        {"position only", [](const Transform* t) { (void)t->position(); }},
        {"change stamp only", [](const Transform* t) { (void)t->ChangedSince(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        Transform* root = GameObject::Create("root")->transform();
        Transform* child = GameObject::Create("child", root)->transform();
        child->SetLocalPosition({0, 0, 2});
        Transform* grandchild = GameObject::Create("grandchild", child)->transform();
        grandchild->SetLocalPosition({1, 0, 0});
        // The deepest one is read first, while nothing above it has been read by the test. The
        // root itself is never read, so its changes must reach both descendants all the same.
        c.read(grandchild);
        c.read(child);
        const std::uint64_t before = Transform::changeClock();
        // Only the root's turn and scale change, yet the child's position must follow: its local
        // (0, 0, 2) is stretched to (0, 0, 6) and then turned to (6, 0, 0).
        root->SetLocalEulerAngles({0, 90, 0});
        root->SetLocalScale({2, 1, 3});
        EXPECT_TRUE(child->ChangedSince(before));
        EXPECT_TRUE(grandchild->ChangedSince(before));
        ExpectComposed(root);
    }
}

// Physics re-poses only what moved since its stamp: a change anywhere up the chain counts, a
// change beside or below does not.
TEST(TransformWorldCache, ChangedSinceFollowsTheChainUpOnly) {
    struct Case {
        const char* what;
        std::function<void(Store&)> change;
        // The expected answers for a middle, a top and a bottom link of the chain. The middle one
        // tells the directions apart: it follows the shelf and the room, but not the tag.
        bool rackChanged;
        bool roomChanged;
        bool tagChanged; // it hangs under the rack
    };
    const Case cases[] = {
        {"nothing", [](Store&) {}, false, false, false},
        {"grandparent moved", [](Store& s) { s.room->SetPosition({1, 2, 3}); }, true, true, true},
        {"parent scaled", [](Store& s) { s.shelf->SetLocalScale({2, 2, 2}); }, true, false, true},
        {"the rack turned", [](Store& s) { s.rack->Rotate({0, 10, 0}); }, true, false, true},
        {"a sibling moved", [](Store& s) { s.sideRack->SetLocalPosition({3, 0, 0}); }, false, false, false},
        {"a child moved", [](Store& s) { s.tag->SetLocalPosition({0, 1, 0}); }, false, false, true},
        {"another root moved", [](Store& s) { s.other->SetPosition({0, 0, 0}); }, false, false, false},
        {"the parent re-parented", [](Store& s) { s.shelf->SetParent(s.other); }, true, false, true},
        {"re-parented under a root that then moves",
         [](Store& s) {
             // The rack's answer is asked for between the two steps, so the move of its new root
             // has to register on top of a settled stamp.
             s.rack->SetParent(s.other);
             (void)s.rack->ChangedSince(0);
             s.other->SetPosition({4, 4, 4});
         },
         true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        Store s = MakeStore();
        ReadAll(s.room);
        ReadAll(s.other);
        // Settles every stamp before the clock is read, so building the store does not count as a
        // change. The row that changes nothing depends on this.
        for (Transform* t : {s.room, s.shelf, s.rack, s.sideRack, s.tag, s.other}) (void)t->ChangedSince(0);
        const std::uint64_t stamp = Transform::changeClock();
        c.change(s);
        EXPECT_EQ(s.rack->ChangedSince(stamp), c.rackChanged);
        EXPECT_EQ(s.room->ChangedSince(stamp), c.roomChanged);
        EXPECT_EQ(s.tag->ChangedSince(stamp), c.tagChanged);
        // A second read answers the same.
        EXPECT_EQ(s.rack->ChangedSince(stamp), c.rackChanged);
    }
}

namespace {
// Reads another object's world values while it is being destroyed, after that object went.
struct LateReader : Component {
    ENGINE_COMPONENT(LateReader)
    Transform* watched = nullptr;
    std::function<void(const Transform*)> read;
    // Calling an empty std::function throws, so a reader without a callback does nothing.
    void OnDestroy() override {
        if (read) read(watched);
    }
};
} // namespace

// Both objects go in one tick, the rack first. The reader's OnDestroy then looks at a rack that
// has left its shelf but can still be read, and whose world pose must no longer include the shelf
// and the room.
TEST(TransformWorldCache, ADestroyedTransformOffItsParentIsARoot) {
    Engine e;
    Store s = MakeStore();
    ReadAll(s.room);
    GameObject* reader = GameObject::Create("reader");
    auto* late = reader->AddComponent<LateReader>();
    late->watched = s.rack;
    (void)s.rack->ChangedSince(0);
    const std::uint64_t before = Transform::changeClock();
    bool read = false;
    late->read = [&](const Transform* t) {
        read = true;
        EXPECT_EQ(t->parent(), nullptr);
        ExpectComposed(t); // its world pose is its local one now
        EXPECT_TRUE(t->ChangedSince(before));
    };
    // The order of these two calls matters: the reader has to go after the rack, or it would still
    // see it parented.
    Destroy(s.rack->gameObject());
    Destroy(reader);
    e.Tick(0.02f);
    // The checks above sit inside the callback; without this line the test would pass if it never
    // ran.
    EXPECT_TRUE(read);
    // The shelf it hung under no longer lists it.
    EXPECT_EQ(s.shelf->childCount(), 1);
    ExpectComposed(s.room);
}
