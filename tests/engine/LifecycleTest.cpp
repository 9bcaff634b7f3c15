// Callback order of the object model: creation, activation, start, updates, destruction.
#include "engine/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {
// One list shared by every Recorder, so the order of callbacks across different objects can be
// checked. Engine teardown after a test still adds entries, which is why the fixture clears it
// before each test.
std::vector<std::string> journal;

// Overrides each callback to add an "id:callback" line to the journal, for example "a:Start". The
// id stays "?" until a test sets it, which reveals callbacks that ran before then.
struct Recorder : Component {
    ENGINE_COMPONENT(Recorder)
    std::string id = "?";
    void Say(const char* what) { journal.push_back(id + ":" + what); }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override { Say("Update"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

// Recorder that switches another object on during its own Start.
struct Activator : Recorder {
    ENGINE_COMPONENT(Activator)
    Ref<GameObject> target;
    // Replaces Recorder's Start, so it logs for itself. It logs before activating the target,
    // which puts its own entry ahead of those the activation causes. An unset target is skipped.
    void Start() override {
        Say("Start");
        if (target) target->SetActive(true);
    }
};

// The id can be set only once AddComponent has returned. On an active object Awake and OnEnable
// have already run by then and are logged as "?"; tests that want them named deactivate the object
// first.
Recorder* AddRecorder(GameObject* go, std::string id) {
    auto* r = go->AddComponent<Recorder>();
    r->id = std::move(id);
    return r;
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    void Frame() { engine.Tick(1.0f / 60.0f); }
    // A new engine for each test, built before the body runs and destroyed after it, so objects do
    // not leak from one test into the next.
    Engine engine;
};

using Journal = std::vector<std::string>;
} // namespace

TEST_F(Lifecycle, AddComponentOnActiveObjectAwakesAndEnablesAtOnceStartsLazily) {
    auto* go = GameObject::Create("a");
    AddRecorder(go, "a"); // the id is set after AddComponent returns, so the wake-up is anonymous
    // Start is missing because no frame has run yet.
    EXPECT_EQ(journal, (Journal{"?:Awake", "?:OnEnable"}));
}

TEST_F(Lifecycle, FirstFrameStartsThenUpdates) {
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    r->id = "a";
    // Drops the "?" entries from the wake-up, leaving only what the frames add.
    journal.clear();
    Frame();
    Frame();
    // Start comes once, ahead of the first Update, and the second frame only updates.
    EXPECT_EQ(journal, (Journal{"a:Start", "a:Update", "a:Update"}));
}

TEST_F(Lifecycle, InactiveObjectWakesAtFirstActivationOnly) {
    auto* go = GameObject::Create("a");
    // Switched off before the component is added, so nothing wakes until the id is in place.
    go->SetActive(false);
    AddRecorder(go, "a");
    Frame();
    EXPECT_TRUE(journal.empty());
    go->SetActive(true); // enable runs synchronously inside SetActive
    EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable"}));
    go->SetActive(false);
    go->SetActive(true);
    Frame();
    // Switching off and on again repeats OnEnable but not Awake. Start waits for a frame and runs
    // once, although the component was enabled twice before it.
    EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable", "a:OnDisable", "a:OnEnable", "a:Start", "a:Update"}));
}

TEST_F(Lifecycle, ChildrenFollowParentActivationAndKeepTheirOwnSwitch) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c", parent->transform());
    auto* hidden = GameObject::Create("h", parent->transform());
    hidden->SetActive(false);
    // With the parent off, all three recorders get their ids before anything wakes.
    parent->SetActive(false);
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    AddRecorder(hidden, "h");
    parent->SetActive(true);
    // The parent finishes both Awake and OnEnable before its child begins. The hidden child stays
    // silent because its own switch is still off.
    EXPECT_EQ(journal, (Journal{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
    EXPECT_FALSE(hidden->activeInHierarchy());
    journal.clear();
    parent->SetActive(false);
    EXPECT_EQ(journal, (Journal{"p:OnDisable", "c:OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // activeSelf is the object's own switch, which the parent does not change; activeInHierarchy
    // also needs every ancestor to be on.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(Lifecycle, DisabledComponentAwakesButNeitherEnablesNorStartsNorUpdates) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = AddRecorder(go, "a");
    r->SetEnabled(false);
    go->SetActive(true);
    Frame();
    // Awake depends only on the object being active. OnEnable, Start and Update also need the
    // component itself to be enabled.
    EXPECT_EQ(journal, (Journal{"a:Awake"}));
    r->SetEnabled(true);
    Frame();
    EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable", "a:Start", "a:Update"}));
}

TEST_F(Lifecycle, ObjectActivatedDuringAnotherStartStartsBeforeItsFirstFrame) {
    auto* late = GameObject::Create("late");
    late->SetActive(false);
    AddRecorder(late, "late");
    auto* go = GameObject::Create("a");
    auto* act = go->AddComponent<Activator>();
    act->id = "a";
    act->target = late;
    journal.clear();
    Frame();
    // The newly woken object gets its Start within the same frame, before any Update runs, so no
    // component updates without having started. Although late was created first, it updates
    // second, because it was activated later.
    EXPECT_EQ(journal, (Journal{"a:Start", "late:Awake", "late:OnEnable", "late:Start", "a:Update", "late:Update"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndRefsGoNull) {
    auto* go = GameObject::Create("a");
    auto* child = GameObject::Create("c", go->transform());
    AddRecorder(go, "a");
    AddRecorder(child, "c");
    // Gets Start out of the way, so the next frame shows just the update and the destruction.
    Frame();
    journal.clear();
    Ref<GameObject> ref = go;
    Ref<Recorder> childRef = child->GetComponent<Recorder>();
    Destroy(go);
    EXPECT_TRUE(ref); // still there until the frame ends
    Frame();
    // The doomed objects still get their Update in this frame. Then OnDisable runs for the whole
    // hierarchy before the first OnDestroy, parent before child in both passes, so every component
    // is disabled before any is destroyed.
    EXPECT_EQ(journal, (Journal{"a:Update", "c:Update", "a:OnDisable", "c:OnDisable", "a:OnDestroy", "c:OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    Destroy(ref.Get()); // destroying a null is harmless
    Frame();
}

TEST_F(Lifecycle, DelayedDestroyWaitsScaledSeconds) {
    auto* go = GameObject::Create("a");
    Ref<GameObject> ref = go;
    Destroy(go, 0.5f);
    // Half a second is 30 frames of 1/60. After 29 frames about 0.483 s have passed and the object
    // must remain; after 31, about 0.517 s, it must be gone. Frame 30 is not checked, since adding
    // up rounded steps may land on either side of 0.5.
    engine.RunFrames(29, 1.0f / 60.0f);
    EXPECT_TRUE(ref);
    engine.RunFrames(2, 1.0f / 60.0f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    auto* go = GameObject::Create("a");
    auto* r = AddRecorder(go, "a");
    Frame();
    journal.clear();
    Destroy(r);
    Frame();
    // Removing a component waits for the end of the frame just as removing an object does, so it
    // updates one last time.
    EXPECT_EQ(journal, (Journal{"a:Update", "a:OnDisable", "a:OnDestroy"}));
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(GameObject::Find("a"), nullptr);
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    auto* off = GameObject::Create("off");
    off->SetActive(false);
    auto* go = GameObject::Create("a");
    AddRecorder(go, "a");
    journal.clear();
    go->transform()->SetParent(off->transform());
    // Reparenting takes effect inside SetParent, with no frame needed.
    EXPECT_EQ(journal, (Journal{"a:OnDisable"}));
    EXPECT_FALSE(go->activeInHierarchy());
    go->transform()->SetParent(nullptr);
    // A null parent makes the object a root again. It is enabled once more, but not awoken a
    // second time.
    EXPECT_EQ(journal, (Journal{"a:OnDisable", "a:OnEnable"}));
}

TEST_F(Lifecycle, FindByNamePathTagAndType) {
    auto* canvas = GameObject::Create("Canvas");
    auto* panel = GameObject::Create("Panel", canvas->transform());
    auto* btn = GameObject::Create("Btn", panel->transform());
    btn->SetTag("Button");
    AddRecorder(btn, "b");
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Btn"), btn);
    EXPECT_EQ(GameObject::Find("/Canvas/Panel/Btn"), btn);
    EXPECT_EQ(GameObject::Find("/Panel/Btn"), nullptr); // Panel is not a root
    // Without a leading slash the path may begin at any depth; with one, the first name must be a
    // root.
    EXPECT_EQ(GameObject::Find("Panel/Btn"), btn);
    EXPECT_EQ(GameObject::FindWithTag("Button"), btn);
    EXPECT_EQ(FindObjectOfType<Recorder>(), btn->GetComponent<Recorder>());
    EXPECT_EQ(canvas->GetComponentInChildren<Recorder>(), btn->GetComponent<Recorder>());
    // The search begins at the object itself, so it finds btn's own transform and not the panel's.
    EXPECT_EQ(btn->GetComponentInParent<Transform>(), btn->transform());
    panel->SetActive(false);
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Btn"), nullptr); // inactive objects are not found
    EXPECT_EQ(canvas->transform()->Find("Panel/Btn"), btn->transform()); // but children are, by path
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    // Passing true includes inactive objects in the search.
    EXPECT_NE(FindObjectOfType<Recorder>(true), nullptr);
}

namespace {
// awakeValue starts at -1, so the tests can tell an Awake that never ran from one that ran and saw
// a value of 0.
struct Holder : Component {
    ENGINE_COMPONENT(Holder)
    Ref<Transform> slot;       // inside the template: must point into the copy
    Ref<GameObject> outside;   // outside the template: must stay
    std::vector<Ref<Transform>> slots;
    int value = 0;
    int awakeValue = -1;
    void Awake() override { awakeValue = value; }
};
} // namespace

TEST_F(Lifecycle, InstantiateCopiesFieldsAndRemapsReferencesIntoTheCopy) {
    auto* outside = GameObject::Create("world");
    auto* tpl = GameObject::CreateTemplate("Box");
    auto* slot = GameObject::Create("Slot", tpl->transform());
    slot->transform()->SetLocalPosition({1, 2, 3});
    auto* h = tpl->AddComponent<Holder>();
    h->slot = slot->transform();
    // Two references to one object must still agree with each other in the copy.
    h->slots = {slot->transform(), slot->transform()};
    h->outside = outside;
    h->value = 7;
    EXPECT_EQ(h->awakeValue, -1); // templates never wake
    EXPECT_EQ(GameObject::Find("Box"), nullptr);

    auto* copy = Instantiate(tpl);
    auto* hc = copy->GetComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(copy->name(), "Box(Clone)");
    EXPECT_EQ(hc->value, 7);
    EXPECT_EQ(hc->awakeValue, 7); // fields are in place before Awake
    ASSERT_TRUE(hc->slot);
    // The copied slot hangs under the copy, so the reference was redirected and not just set to
    // some other object.
    EXPECT_EQ(hc->slot->gameObject()->transform()->parent(), copy->transform());
    EXPECT_NE(hc->slot.Get(), slot->transform());
    EXPECT_EQ(hc->slots[1].Get(), hc->slot.Get());
    EXPECT_EQ(hc->outside.Get(), outside);
    EXPECT_EQ(hc->slot->localPosition(), Vector3(1, 2, 3));

    auto* parent = GameObject::Create("pool");
    parent->transform()->SetPosition({10, 0, 0});
    // The position given is in world space even when there is a parent. With the parent at x = 10
    // and the object at world x = 0, the local x has to be -10.
    auto* placed = Instantiate(tpl, Vector3(0, 5, 0), Quat::Identity(), parent->transform());
    EXPECT_EQ(placed->transform()->parent(), parent->transform());
    EXPECT_NEAR(placed->transform()->position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(placed->transform()->localPosition().x, -10.0f, 1e-5f);
}

TEST_F(Lifecycle, InstantiateOfAnInactiveTemplateStaysAsleep) {
    auto* tpl = GameObject::CreateTemplate("T");
    tpl->SetActive(false);
    tpl->AddComponent<Recorder>()->id = "t";
    // The copy inherits the template's inactive switch, so it does not wake here. Its later
    // entries read "t" and not "?", which shows the id was copied before Awake.
    auto* copy = Instantiate(tpl);
    EXPECT_TRUE(journal.empty());
    copy->SetActive(true);
    EXPECT_EQ(journal, (Journal{"t:Awake", "t:OnEnable"}));
}

// Does not use the fixture, because the engine has to end inside the test body for its effects to
// be checked. The journal is therefore cleared by hand.
TEST(LifecycleTeardown, EngineTeardownDestroysEverythingAndClearsRefs) {
    journal.clear();
    // Declared outside the engine's scope, so it outlives the engine and can be checked
    // afterwards.
    Ref<GameObject> ref;
    {
        Engine e;
        auto* go = GameObject::Create("a");
        AddRecorder(go, "a");
        ref = go;
        e.Tick(0.016f);
        journal.clear();
    }
    // Ending the engine disables and destroys what is left at once, without waiting for another
    // frame.
    EXPECT_EQ(journal, (Journal{"a:OnDisable", "a:OnDestroy"}));
    EXPECT_FALSE(ref);
}

// --- systems ------------------------------------------------------------------------------------

namespace {
// Two levels of inheritance, so that a lookup by the base type has to find a derived system.
struct BaseSystem : EngineSystem {};
struct DerivedSystem : BaseSystem {};
struct OtherSystem : EngineSystem {};
} // namespace

// Lookups are remembered per type; every change to the list of systems must be seen by the next
// lookup, a miss included, and a new engine starts with nothing remembered.
TEST(EngineSystems, LookupsFollowEveryChangeOfTheSystems) {
    // These live on the stack of the test and are declared before the engine, so they outlast it.
    // The engine is handed plain pointers to them and must not delete them.
    DerivedSystem derived;
    OtherSystem other;
    {
        Engine e;
        EXPECT_EQ(e.GetSystem<BaseSystem>(), nullptr); // a miss, remembered
        e.AddSystem(&derived);
        // The miss for this same type was remembered a moment ago, so adding a system has to
        // discard stored misses too.
        EXPECT_EQ(e.GetSystem<BaseSystem>(), &derived);
        EXPECT_EQ(e.GetSystem<DerivedSystem>(), &derived);
        EXPECT_EQ(e.GetSystem<OtherSystem>(), nullptr);
        e.AddSystem(&other);
        EXPECT_EQ(e.GetSystem<OtherSystem>(), &other);
        EXPECT_EQ(e.GetSystem<BaseSystem>(), &derived);
        e.RemoveSystem(&derived);
        // The system was remembered under both its own type and its base, and removal has to
        // forget both; otherwise a lookup would return a pointer to a system no longer in the
        // list.
        EXPECT_EQ(e.GetSystem<BaseSystem>(), nullptr);
        EXPECT_EQ(e.GetSystem<DerivedSystem>(), nullptr);
        EXPECT_EQ(e.GetSystem<OtherSystem>(), &other);
        // No DerivedSystem is registered any more, so this makes a new one. Asking again returns
        // the same object, and the base lookup finds it too.
        auto& owned = e.GetOrCreateSystem<DerivedSystem>();
        EXPECT_EQ(e.GetSystem<BaseSystem>(), &owned);
        EXPECT_EQ(&e.GetOrCreateSystem<DerivedSystem>(), &owned) << "made once";
    }
    Engine next;
    // other was still registered when the first engine ended, so an answer kept outside the engine
    // would show up here.
    EXPECT_EQ(next.GetSystem<OtherSystem>(), nullptr) << "nothing carries over to the next engine";
    EXPECT_EQ(next.GetSystem<BaseSystem>(), nullptr);
}
