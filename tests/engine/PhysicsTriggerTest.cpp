// Trigger enter / stay / exit over fixed steps, and what callbacks may do to the world.
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {
// Counts what reaches its object and notes who the other collider was.
struct TriggerLog : Component {
    ENGINE_COMPONENT(TriggerLog)
    int enter = 0, stay = 0, exit = 0;
    std::vector<std::string> others; // "+name", "=name", "-name"
    std::function<void(Collider*)> onStay;
    std::function<void(Collider*)> onEnter;
    void OnTriggerEnter(Collider* c) override {
        ++enter;
        others.push_back("+" + c->gameObject()->name());
        if (onEnter) onEnter(c);
    }
    void OnTriggerStay(Collider* c) override {
        ++stay;
        others.push_back("=" + c->gameObject()->name());
        if (onStay) onStay(c);
    }
    void OnTriggerExit(Collider* c) override {
        ++exit;
        others.push_back("-" + c->gameObject()->name());
    }
    void Reset() {
        enter = stay = exit = 0;
        others.clear();
    }
};

struct Counts {
    int enter, stay, exit;
    friend bool operator==(const Counts&, const Counts&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Counts& c) {
        return os << "{enter " << c.enter << ", stay " << c.stay << ", exit " << c.exit << "}";
    }
};
Counts Of(const TriggerLog* l) { return {l->enter, l->stay, l->exit}; }

class PhysicsTrigger : public ::testing::Test {
protected:
    // One frame of exactly one fixed step.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Tick(0.02f);
    }
    BoxCollider* Box(const std::string& name, const Vector3& pos, const Vector3& size, bool trigger) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->SetSize(size);
        b->SetIsTrigger(trigger);
        return b;
    }
    TriggerLog* Log(Component* c) { return c->gameObject()->AddComponent<TriggerLog>(); }
    Engine engine;
};
} // namespace

TEST_F(PhysicsTrigger, DynamicBoxFallingThroughATrigger) {
    auto* zone = Box("zone", {0, 0, 0}, {2, 1, 2}, true);
    auto* box = Box("box", {0, 2, 0}, {0.5f, 0.5f, 0.5f}, false);
    box->gameObject()->AddComponent<Rigidbody>();
    auto* zoneLog = Log(zone);
    auto* boxLog = Log(box);
    int enteredAt = -1, leftAt = -1;
    for (int i = 0; i < 100; ++i) {
        Step();
        if (zoneLog->enter == 1 && enteredAt < 0) enteredAt = i;
        if (zoneLog->exit == 1 && leftAt < 0) leftAt = i;
    }
    ASSERT_GE(enteredAt, 0);
    ASSERT_GT(leftAt, enteredAt);
    // Enter on the first step of overlap, stay on each later one, exit once.
    EXPECT_EQ(Of(zoneLog), (Counts{1, leftAt - enteredAt - 1, 1}));
    EXPECT_EQ(Of(boxLog), Of(zoneLog));
    EXPECT_EQ(zoneLog->others.front(), "+box");
    EXPECT_EQ(zoneLog->others.back(), "-box");
    EXPECT_EQ(boxLog->others.front(), "+zone");
    EXPECT_LT(box->transform()->position().y, -1.0f);
    EXPECT_EQ(PhysicsWorld::Current().triggerPairCount(), 0u);
}

TEST_F(PhysicsTrigger, TriggerAgainstAStaticFloorIsExact) {
    auto* floor = Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, false);
    // Bottom face 1 cm above the floor: the boxes' bounds overlap, the shapes do not.
    auto* held = Box("fixture", {0, 0.51f, 0}, {1, 1, 1}, true);
    auto* heldLog = Log(held);
    auto* floorLog = Log(floor);
    Step(3);
    EXPECT_EQ(Of(heldLog), (Counts{0, 0, 0}));
    held->transform()->SetPosition({0, 0.4f, 0}); // a script moves it: no body needed
    Step(4);
    EXPECT_EQ(Of(heldLog), (Counts{1, 3, 0}));
    EXPECT_EQ(Of(floorLog), (Counts{1, 3, 0}));
    EXPECT_EQ(heldLog->others.back(), "=Ground");
    held->transform()->SetPosition({0, 2, 0});
    Step(2);
    EXPECT_EQ(Of(heldLog), (Counts{1, 3, 1}));
    EXPECT_EQ(Of(floorLog), (Counts{1, 3, 1}));
    // Turned 45 degrees by a wall's corner: bounds overlap, the shape stays clear, then touches.
    auto* wall = Box("wall", {3, 0.5f, 2.5f}, {1, 1, 4}, false);
    Log(wall);
    held->transform()->SetPosition({2.0f, 0.5f, 0});
    held->transform()->SetEulerAngles({0, 45, 0});
    heldLog->Reset();
    Step();
    EXPECT_EQ(heldLog->others, (std::vector<std::string>{"+Ground"}));
    held->transform()->SetPosition({2.3f, 0.5f, 0.3f});
    Step();
    // Exits first, then enters, then stays.
    EXPECT_EQ(heldLog->others, (std::vector<std::string>{"+Ground", "+wall", "=Ground"}));
}

TEST_F(PhysicsTrigger, FlippingBetweenTriggerAndSolid) {
    auto* floor = Box("floor", {0, -0.5f, 0}, {10, 1, 10}, false);
    auto* fixture = Box("fixture", {0, 0.45f, 0}, {1, 1, 1}, false);
    auto* log = Log(fixture);
    Step(2);
    EXPECT_EQ(Of(log), (Counts{0, 0, 0})); // two solids never report
    fixture->SetIsTrigger(true);           // lifted by the player
    Step(3);
    EXPECT_EQ(Of(log), (Counts{1, 2, 0}));
    fixture->SetIsTrigger(false); // put down
    Step(2);
    EXPECT_EQ(Of(log), (Counts{1, 2, 1}));
    // The floor turning into a trigger reports as well.
    floor->SetIsTrigger(true);
    Step(1);
    EXPECT_EQ(Of(log), (Counts{2, 2, 1}));
    // Two triggers report to each other, once per pair and step.
    fixture->SetIsTrigger(true);
    Step(2);
    EXPECT_EQ(Of(log), (Counts{2, 4, 1}));
}

TEST_F(PhysicsTrigger, DestroyingTheOtherSideDuringStayGivesExit) {
    auto* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* box = Box("box", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    auto* zoneLog = Log(zone);
    auto* boxLog = Log(box);
    int calls = 0;
    boxLog->onStay = [&](Collider*) { ++calls; };
    zoneLog->onStay = [&](Collider* other) { Destroy(other->gameObject()); };
    Step(3);
    // Enter on step 1, stay on step 2 (the box is destroyed at that frame's end), then only exit.
    EXPECT_EQ(Of(zoneLog), (Counts{1, 1, 1}));
    EXPECT_EQ(zoneLog->others.back(), "-box");
    EXPECT_EQ(PhysicsWorld::Current().triggerPairCount(), 0u);
    EXPECT_EQ(PhysicsWorld::Current().colliderCount(), 1u);
    EXPECT_LE(calls, 1);
}

TEST_F(PhysicsTrigger, DestroyingTheTriggerItselfDuringEnter) {
    Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* a = Box("a", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    auto* b = Box("b", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    auto* aLog = Log(a);
    auto* bLog = Log(b);
    // The first receiver destroys the zone; the other object still gets its enter, then exits.
    aLog->onEnter = [&](Collider* other) { Destroy(other->gameObject()); };
    Step(3);
    EXPECT_EQ(Of(aLog), (Counts{1, 0, 1}));
    EXPECT_EQ(Of(bLog), (Counts{1, 0, 1}));
}

TEST_F(PhysicsTrigger, DeactivatingDuringCallbacksExitsAtOnceAndReentersLater) {
    auto* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* box = Box("box", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    auto* zoneLog = Log(zone);
    auto* boxLog = Log(box);
    zoneLog->onStay = [&](Collider* other) { other->gameObject()->SetActive(false); };
    Step(2);
    // The deactivated side hears nothing more; the zone gets its exit in the same step.
    EXPECT_EQ(Of(zoneLog), (Counts{1, 1, 1}));
    EXPECT_EQ(Of(boxLog), (Counts{1, 0, 0}));
    zoneLog->onStay = nullptr;
    box->gameObject()->SetActive(true);
    Step(1);
    EXPECT_EQ(Of(zoneLog), (Counts{2, 1, 1}));
    EXPECT_EQ(Of(boxLog), (Counts{2, 0, 0}));
    // Disabling only the collider tells both sides.
    box->SetEnabled(false);
    EXPECT_EQ(Of(zoneLog), (Counts{2, 1, 2}));
    EXPECT_EQ(Of(boxLog), (Counts{2, 0, 1}));
    Step(2);
    EXPECT_EQ(Of(zoneLog), (Counts{2, 1, 2}));
}

TEST_F(PhysicsTrigger, CallbacksMayFlipAndMoveThings) {
    auto* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* a = Box("a", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    auto* b = Box("b", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    auto* zoneLog = Log(zone);
    zoneLog->onEnter = [&](Collider* other) {
        if (other == a) zone->SetIsTrigger(false);     // no longer a trigger: both pairs end next step
        if (other == b) b->transform()->SetPosition({9, 0, 0});
    };
    Step(2);
    EXPECT_EQ(zoneLog->enter, 2);
    EXPECT_EQ(zoneLog->exit, 2);
    EXPECT_EQ(zoneLog->stay, 0);
}

TEST_F(PhysicsTrigger, ChildColliderOfABodyReportsToTheBodyToo) {
    auto* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* root = GameObject::Create("cart");
    root->transform()->SetPosition({5, 0, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    auto* wheel = Box("wheel", {5, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    wheel->transform()->SetParent(root->transform());
    auto* other = Box("other", {5, 0, 0.2f}, {0.5f, 0.5f, 0.5f}, true);
    other->transform()->SetParent(root->transform()); // a trigger of the same body: never reports
    auto* rootLog = root->AddComponent<TriggerLog>();
    auto* wheelLog = Log(wheel);
    Log(zone);
    Step(2);
    EXPECT_EQ(Of(rootLog), (Counts{0, 0, 0}));
    other->SetEnabled(false);
    root->transform()->SetPosition({0, 0, 0}); // kinematic: follows its transform
    Step(2);
    EXPECT_EQ(wheelLog->others, (std::vector<std::string>{"+zone", "=zone"}));
    EXPECT_EQ(rootLog->others, (std::vector<std::string>{"+zone", "=zone"}));
}

TEST_F(PhysicsTrigger, StaticPartsOfOneHierarchyDoNotReportEachOther) {
    // A lifted fixture is a trigger around its own racks.
    auto* fixture = Box("fixture", {0, 1, 0}, {2, 2, 1}, true);
    auto* rack = Box("rack", {0, 1, 0}, {1.8f, 0.1f, 0.8f}, false);
    rack->transform()->SetParent(fixture->transform());
    auto* log = Log(fixture);
    auto* floor = Box("Ground", {0, -0.5f, 0}, {10, 1.02f, 10}, false);
    Step(2);
    EXPECT_EQ(log->others, (std::vector<std::string>{"+Ground", "=Ground"}));
    (void)floor;
}

namespace {
// Hears enters only: stays for its object are not its business.
struct EnterOnly : Component {
    ENGINE_COMPONENT(EnterOnly)
    int enter = 0;
    void OnTriggerEnter(Collider*) override { ++enter; }
};
} // namespace

TEST_F(PhysicsTrigger, StaysKeepComingWhileNothingMovesAndReachEveryListener) {
    // The floor trigger has no listener of its own; the crates on it each have one, or only an
    // enter listener, or a listener on the body above a child collider.
    auto* ground = Box("Ground", {0, 0, 0}, {10, 1, 10}, true);
    auto* enterOnly = ground->gameObject()->AddComponent<EnterOnly>();
    auto* plain = Box("plain", {-2, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    auto* plainLog = Log(plain);
    auto* quiet = Box("quiet", {2, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    auto* quietEnter = quiet->gameObject()->AddComponent<EnterOnly>();
    auto* cart = GameObject::Create("cart");
    cart->transform()->SetPosition({0, 0, 2});
    cart->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* cartLog = cart->AddComponent<TriggerLog>();
    auto* wheel = Box("wheel", {0, 0, 2}, {0.5f, 0.5f, 0.5f}, false);
    wheel->transform()->SetParent(cart->transform());

    Step(5);
    EXPECT_EQ(Of(plainLog), (Counts{1, 4, 0}));
    EXPECT_EQ(Of(cartLog), (Counts{1, 4, 0}));
    EXPECT_EQ(enterOnly->enter, 3);
    EXPECT_EQ(quietEnter->enter, 1);
    EXPECT_EQ(PhysicsWorld::Current().triggerPairCount(), 3u);

    // A listener that arrives late hears the very next stay.
    auto* lateLog = Log(quiet);
    Step();
    EXPECT_EQ(Of(lateLog), (Counts{0, 1, 0}));
    EXPECT_EQ(Of(plainLog), (Counts{1, 5, 0}));

    // Leaving still gives the exit, listeners or not.
    plain->transform()->SetPosition({0, 5, 0});
    Step();
    EXPECT_EQ(Of(plainLog), (Counts{1, 5, 1}));
    EXPECT_EQ(PhysicsWorld::Current().triggerPairCount(), 2u);
}

// A trigger pass tests again only the pairs with a collider changed since the last one; every
// other pair touches as it did. Each kind of change must be seen in the step that follows it.
TEST_F(PhysicsTrigger, EachKindOfChangeIsSeenByTheNextStepWhileOthersStandStill) {
    struct Case {
        const char* what;
        std::function<void(BoxCollider* area, BoxCollider* crate)> change;
        Counts crate; // what the crate hears in that step
    };
    const Case cases[] = {
        {"nothing: the stay goes on", [](BoxCollider*, BoxCollider*) {}, {0, 1, 0}},
        {"the crate moved out", [](BoxCollider*, BoxCollider* c) { c->transform()->SetPosition({5, 0.5f, 0}); },
         {0, 0, 1}},
        {"the area grown over it", [](BoxCollider* a, BoxCollider*) { a->SetSize({12, 1, 12}); }, {1, 0, 0}},
        {"the area shrunk away from it", [](BoxCollider* a, BoxCollider*) { a->SetSize({1, 1, 1}); }, {0, 0, 1}},
        {"the area's centre moved onto it", [](BoxCollider* a, BoxCollider*) { a->SetCenter({5, 0, 0}); },
         {1, 0, 0}},
        {"the area no longer a trigger", [](BoxCollider* a, BoxCollider*) { a->SetIsTrigger(false); }, {0, 0, 1}},
        {"a trigger again", [](BoxCollider* a, BoxCollider*) { a->SetIsTrigger(true); }, {1, 0, 0}},
        {"the crate's new parent carried it away",
         [](BoxCollider*, BoxCollider* c) {
             auto* holder = GameObject::Create("holder");
             c->transform()->SetParent(holder->transform(), true);
             holder->transform()->SetPosition({-5, 0, 0});
         },
         {0, 0, 1}},
    };
    BoxCollider* area = Box("area", {0, 0.5f, 0}, {4, 1, 4}, true);
    BoxCollider* crate = Box("crate", {1, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, false);
    // Many bystanders the area touches all along: their pairs are kept, not tested again.
    std::vector<TriggerLog*> bystanders;
    for (int i = 0; i < 8; ++i)
        bystanders.push_back(
            Log(Box("by" + std::to_string(i), {-1.5f + 0.4f * float(i), 0.5f, 1.5f}, {0.2f, 0.2f, 0.2f}, false)));
    TriggerLog* heard = Log(crate);
    Step();
    ASSERT_EQ(Of(heard), (Counts{1, 0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard->Reset();
        for (TriggerLog* b : bystanders) b->Reset();
        c.change(area, crate);
        Step();
        EXPECT_EQ(Of(heard), c.crate);
        const bool reaches = area->isTrigger() && area->size().x >= 4.0f && area->center().x == 0.0f;
        for (TriggerLog* b : bystanders) EXPECT_EQ(b->stay + b->enter, reaches ? 1 : 0) << b->gameObject()->name();
    }
}
