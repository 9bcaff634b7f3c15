// Scene registry, single and additive loads, held background activation, start order, survivors.
#include "engine/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {
std::vector<std::string> order;

struct Named : Component {
    ENGINE_COMPONENT(Named)
    std::string id;
    Ref<GameObject> peer; // set by the builder: must be in place at Awake
    bool sawPeerAtAwake = false;
    void Awake() override { sawPeerAtAwake = bool(peer); order.push_back(id + ":Awake"); }
    void Start() override { order.push_back(id + ":Start"); }
};
struct Sky : Named { ENGINE_COMPONENT(Sky) };
struct Clock : Named { ENGINE_COMPONENT(Clock) };
struct Hub : Named { ENGINE_COMPONENT(Hub) };

template <class T>
T* Make(const char* name) {
    auto* c = GameObject::Create(name)->AddComponent<T>();
    c->id = name;
    return c;
}

struct Scenes : ::testing::Test {
    static void SetUpTestSuite() {
        SceneManager::Register("Ordered", [](Scene& s) {
            s.SetStartOrder({"Sky", "Clock", "Hub"});
            auto* a = Make<Named>("first");
            Make<Hub>("hub");
            Make<Clock>("clock");
            Make<Sky>("sky");
            a->peer = GameObject::Find("hub"); // wired after creation, as an editor would
        });
        SceneManager::Register("Other", [](Scene&) { Make<Named>("other"); });
    }
    void SetUp() override { order.clear(); }
};
} // namespace

TEST_F(Scenes, BuilderObjectsWakeTogetherThenStartInTheImposedOrder) {
    Engine e;
    Scene* s = e.LoadSceneNow("Ordered");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"first:Awake", "hub:Awake", "clock:Awake", "sky:Awake"}));
    EXPECT_TRUE(GameObject::Find("first")->GetComponent<Named>()->sawPeerAtAwake);
    order.clear();
    e.Tick(0.02f);
    EXPECT_EQ(order, (std::vector<std::string>{"sky:Start", "clock:Start", "hub:Start", "first:Start"}));
}

TEST_F(Scenes, SingleLoadReplacesTheSceneButKeepsSurvivors) {
    Engine e;
    e.LoadSceneNow("Ordered");
    auto* services = GameObject::Create("services");
    DontDestroyOnLoad(services);
    Ref<GameObject> hub = GameObject::Find("hub");
    SceneManager::LoadScene("Other"); // takes effect at the next frame
    EXPECT_TRUE(hub);
    e.Tick(0.02f);
    EXPECT_FALSE(hub);
    EXPECT_NE(GameObject::Find("other"), nullptr);
    EXPECT_NE(GameObject::Find("services"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Other");

    SceneManager::LoadScene("Ordered", LoadSceneMode::Additive);
    e.Tick(0.02f);
    EXPECT_NE(GameObject::Find("other"), nullptr);
    EXPECT_NE(GameObject::Find("hub"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
}

TEST_F(Scenes, UnknownNamesAreRefusedNotTurnedIntoPaths) {
    Engine e;
    EXPECT_EQ(e.LoadSceneNow("../etc/passwd"), nullptr);
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
    SceneManager::LoadScene("Nope");
    e.Tick(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Untitled");
}

TEST_F(Scenes, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    Engine e;
    SceneManager::SetSimulatedLoadSeconds(0.5f);
    auto op = SceneManager::LoadSceneAsync("Other");
    ASSERT_NE(op, nullptr);
    op->SetAllowSceneActivation(false);
    float last = 0;
    for (int i = 0; i < 20; ++i) {
        e.Tick(0.02f);
        EXPECT_GE(op->progress(), last);
        last = op->progress();
    }
    EXPECT_GT(op->progress(), 0.0f);
    EXPECT_LT(op->progress(), 0.9f);
    e.RunFrames(100, 0.02f);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(GameObject::Find("other"), nullptr);
    op->SetAllowSceneActivation(true);
    e.Tick(0.02f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_NE(GameObject::Find("other"), nullptr);
}

TEST_F(Scenes, TemplatesDieWithTheirScene) {
    SceneManager::Register("WithTemplate", [](Scene&) {
        auto* t = GameObject::CreateTemplate("Tpl");
        t->AddComponent<Named>()->id = "tpl";
        GameObject::Create("holder");
    });
    Engine e;
    e.LoadSceneNow("WithTemplate");
    EXPECT_EQ(order.size(), 0u); // a template never wakes
    std::size_t withTemplate = e.objectCount();
    e.LoadSceneNow("Other");
    EXPECT_LT(e.objectCount(), withTemplate);
    EXPECT_EQ(e.objectCount(), 1u);
}

TEST_F(Scenes, AdditiveSceneUnloadsOnItsOwnAtTheNextFrame) {
    Engine e;
    e.LoadSceneNow("Other");
    e.LoadSceneNow("Ordered", LoadSceneMode::Additive);
    Ref<GameObject> hub = GameObject::Find("hub");
    auto op = SceneManager::UnloadSceneAsync("Ordered");
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone());
    e.Tick(0.02f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(hub);
    EXPECT_NE(GameObject::Find("other"), nullptr);
    EXPECT_EQ(SceneManager::UnloadSceneAsync("Ordered"), nullptr); // no longer loaded
}

TEST_F(Scenes, ASurvivorMadeByABuilderWakesAndALoadItQueuesHappens) {
    SceneManager::Register("MakesSurvivor", [](Scene&) {
        auto* keep = Make<Named>("keeper");
        DontDestroyOnLoad(keep->gameObject());
        SceneManager::LoadScene("Other", LoadSceneMode::Additive);
    });
    Engine e;
    e.LoadSceneNow("MakesSurvivor");
    EXPECT_EQ(order, (std::vector<std::string>{"keeper:Awake"}));
    e.Tick(0.02f);
    EXPECT_NE(GameObject::Find("other"), nullptr);
    e.Tick(0.02f);
    EXPECT_NE(std::find(order.begin(), order.end(), "keeper:Start"), order.end());
    EXPECT_NE(std::find(order.begin(), order.end(), "other:Awake"), order.end());
}
