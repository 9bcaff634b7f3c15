// The object pool: pre-warming, reuse of deactivated copies, growth, and requests it cannot serve.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "game/world/PoolingObj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts its wake-ups, so a test can see the pool's copies are real, independent objects.
class PoolProbe : public engine::Component {
    ENGINE_COMPONENT(PoolProbe)
    int value = 0;
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// Fixture for the pool tests: it supplies the templates, builds a pool from them in MakePool and
// collects warnings. A copy counts as free while it is inactive, so tests take and return copies
// simply by calling SetActive.
class WorldPool : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        // Only warnings and worse are kept, so tests can assert exact counts. The hook is
        // installed after the member initializers have run, so nothing logged while the templates
        // are made is collected.
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                if (level >= engine::LogLevel::Warning) static_cast<WorldPool*>(self)->warnings.emplace_back(m);
            },
            this);
    }
    void TearDown() override {
        // Must happen before the members are destroyed: warnings goes before the engine, and the
        // hook would still point at it.
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // The probe marks copies as carrying the template's components. The position matters for Box,
    // whose (1, 2, 3) lets a test tell a copy left at the template's place from one parked by
    // pre-warming.
    engine::GameObject* Template(const std::string& name, engine::Vector3 localPos = engine::Vector3(0.0f)) {
        auto* t = engine::GameObject::CreateTemplate(name);
        t->transform()->SetLocalPosition(localPos);
        t->AddComponent<PoolProbe>();
        return t;
    }

    // The pool as a scene makes it: lists filled in before it wakes.
    PoolingObj* MakePool() {
        auto* go = engine::GameObject::Create("Pooling");
        // Kept inactive while the lists are filled, because the pool makes its copies from them
        // when it wakes at SetActive(true).
        go->SetActive(false);
        auto* pool = go->AddComponent<PoolingObj>();
        // Two box templates, so index 1 can be checked as a separate pool and index 2 as the first
        // one out of range.
        pool->listBoxPref = {box, box2};
        pool->listGoods = {goods};
        pool->listShelves = {shelves};
        pool->listNPC = {npc};
        pool->listMoney = {money};
        pool->listGarbage = {garbage};
        pool->listExcrement = {excrement};
        pool->listVFX = {vfx};
        pool->listUIPref = {ui};
        go->SetActive(true);
        return pool;
    }

    // Lists the direct children in child order, inactive ones included, which is what pre-warmed
    // copies are.
    std::vector<engine::GameObject*> Children(PoolingObj* pool) {
        std::vector<engine::GameObject*> out;
        for (int i = 0; i < pool->transform()->childCount(); ++i)
            out.push_back(pool->transform()->GetChild(i)->gameObject());
        return out;
    }

    // Has to stay the first member: the templates below are created by their initializers, which
    // run in declaration order and need the engine to exist.
    engine::Engine e;
    std::vector<std::string> warnings;
    engine::GameObject* box = Template("Box", {1, 2, 3});
    engine::GameObject* box2 = Template("Box2");
    engine::GameObject* goods = Template("Goods");
    engine::GameObject* shelves = Template("Shelves");
    engine::GameObject* npc = Template("NPC");
    engine::GameObject* money = Template("Money");
    engine::GameObject* garbage = Template("Garbage");
    engine::GameObject* excrement = Template("Excrement");
    engine::GameObject* vfx = Template("VFX");
    engine::GameObject* ui = Template("UI");
};

TEST_F(WorldPool, CreationPrewarmsTwoInactiveCopiesOfEveryTemplateButTheUiOnes) {
    PoolingObj* pool = MakePool();
    EXPECT_EQ(PoolingObj::ins, pool);

    // Boxes, goods, fixtures, bodies, cash, piles, droppings, effects: in that order, two each.
    const std::vector<engine::GameObject*> order = {box, box2, goods, shelves, npc, money, garbage, excrement, vfx};
    // Stops the test on a wrong count, since the loop indexes listPool by the position in order.
    ASSERT_EQ(pool->listPool.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Pool& p = pool->listPool[i];
        SCOPED_TRACE(order[i]->name());
        EXPECT_EQ(p.poolPrefab.Get(), order[i]);
        EXPECT_EQ(p.parentSpawn.Get(), pool->transform());
        ASSERT_EQ(p.listPoolObject.size(), 2u);
        for (const auto& copy : p.listPoolObject) {
            ASSERT_TRUE(copy);
            EXPECT_FALSE(copy->activeSelf());
            EXPECT_EQ(copy->transform()->parent(), pool->transform());
            // Pre-warmed copies are parked at local (20, 0, 0) whatever the template's own
            // position, Box at (1, 2, 3) included.
            EXPECT_EQ(copy->transform()->localPosition(), engine::Vector3(20.0f, 0.0f, 0.0f));
            EXPECT_NE(copy->GetComponent<PoolProbe>(), nullptr);
        }
        EXPECT_NE(p.listPoolObject[0].Get(), p.listPoolObject[1].Get());
    }
    // Nine pooled templates with two copies each make 18. The UI template is in listUIPref but has
    // no pool, so asking for it gives null.
    EXPECT_EQ(Children(pool).size(), 18u) << "no copy of the UI template";
    EXPECT_EQ(pool->GetPollObject(ui), nullptr);
}

TEST_F(WorldPool, AThirdRequestGrowsThePoolAndAFreedCopyIsReusedFirst) {
    PoolingObj* pool = MakePool();
    engine::GameObject* a = pool->GetBox(0);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->activeSelf()) << "handed out still inactive";
    EXPECT_EQ(pool->GetBox(0), a) << "not in use until the caller activates it";
    // Activation is what marks a copy as taken. A caller that holds a copy without activating it
    // may see the same one handed out again.
    a->SetActive(true);
    engine::GameObject* b = pool->GetBox(0);
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    b->SetActive(true);

    engine::GameObject* c = pool->GetBox(0); // both in use: a third copy
    ASSERT_TRUE(c);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(c->transform()->parent(), pool->transform());
    EXPECT_EQ(c->transform()->localPosition(), engine::Vector3(1, 2, 3)) << "a grown copy keeps the template's place";
    // The new copy is appended to the pool for good: slots 0 and 1 keep a and b, and slot 2 gets
    // c.
    ASSERT_EQ(pool->listPool[0].listPoolObject.size(), 3u);
    EXPECT_EQ(pool->listPool[0].listPoolObject[2].Get(), c);
    // With b and c active, the a released next is the single free copy, so the request after that
    // has one possible answer.
    c->SetActive(true);

    a->SetActive(false); // its owner gives it back
    EXPECT_EQ(pool->GetBox(0), a);
    EXPECT_EQ(pool->listPool[0].listPoolObject.size(), 3u) << "no new copy while one is free";

    // Copies keep what their last user left in them.
    a->GetComponent<PoolProbe>()->value = 7;
    EXPECT_EQ(pool->GetBox(0)->GetComponent<PoolProbe>()->value, 7);

    // Other templates' pools are untouched by all this.
    EXPECT_EQ(pool->listPool[1].listPoolObject.size(), 2u);
    EXPECT_NE(pool->GetBox(1), a);
}

TEST_F(WorldPool, EveryRequestReachesItsOwnList) {
    PoolingObj* pool = MakePool();
    struct Case {
        engine::GameObject* (PoolingObj::*get)(int);
        engine::GameObject* prefab;
    };
    // Each getter is called with index 0 on its own list. The result is a copy, so it is matched
    // to its template by name, for example "Box(Clone)" for Box.
    const Case cases[] = {{&PoolingObj::GetBox, box},         {&PoolingObj::GetGoods, goods},
                          {&PoolingObj::GetShelves, shelves}, {&PoolingObj::GetNPC, npc},
                          {&PoolingObj::GetMoney, money},     {&PoolingObj::GetGarbage, garbage},
                          {&PoolingObj::GetExcrement, excrement}, {&PoolingObj::GetVfx, vfx}};
    for (const auto& c : cases) {
        engine::GameObject* got = (pool->*c.get)(0);
        ASSERT_TRUE(got) << c.prefab->name();
        EXPECT_EQ(got->name(), c.prefab->name() + "(Clone)");
    }
}

TEST_F(WorldPool, RequestsItCannotServeReturnNothing) {
    PoolingObj* pool = MakePool();
    engine::GameObject* stranger = Template("Stranger");
    EXPECT_EQ(pool->GetPollObject(stranger), nullptr);
    EXPECT_EQ(pool->GetPollObject(nullptr), nullptr);
    EXPECT_EQ(pool->listPool.size(), 9u) << "an unknown template gets no pool";

    EXPECT_EQ(pool->GetBox(2), nullptr);
    EXPECT_EQ(pool->GetVfx(-1), nullptr);
    // Four requests fail but two warn: the indexes 2 and -1, which lie outside their lists. An
    // unknown or null template gives null quietly.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("listBoxPref has no element 2"), std::string::npos) << warnings[0];
}

TEST_F(WorldPool, ACopySomeoneDestroyedIsPassedOver) {
    PoolingObj* pool = MakePool();
    engine::GameObject* first = pool->GetGoods(0);
    engine::Destroy(first);
    // The tick completes the destruction, so the pool's handle in slot 0 is empty by the next
    // request.
    e.Tick(0.01f);
    engine::GameObject* next = pool->GetGoods(0);
    ASSERT_TRUE(next);
    // Pool 2 is the goods pool, after the two box pools. The dead slot is not removed, so the
    // surviving copy is still at index 1.
    EXPECT_EQ(next, pool->listPool[2].listPoolObject[1].Get());
    next->SetActive(true);
    EXPECT_NE(pool->GetGoods(0), nullptr) << "grows past the hole";
}

TEST_F(WorldPool, APoolOfItsOwnWorksWithoutAParentAndSkipsEmptyTemplateSlots) {
    auto* manager = engine::GameObject::Create("manager")->AddComponent<PoolManager>();
    manager->SetUpInit(goods, 3, nullptr);
    // A null template adds no pool and logs the one warning counted below.
    manager->SetUpInit(nullptr, 2, nullptr);
    ASSERT_EQ(manager->listPool.size(), 1u);
    ASSERT_EQ(manager->listPool[0].listPoolObject.size(), 3u);
    for (const auto& copy : manager->listPool[0].listPoolObject) {
        EXPECT_EQ(copy->transform()->parent(), nullptr);
        EXPECT_EQ(copy->transform()->localPosition(), engine::Vector3(20.0f, 0.0f, 0.0f));
        EXPECT_FALSE(copy->activeInHierarchy());
    }
    EXPECT_EQ(warnings.size(), 1u);

    // Two pools of one template: the first one serves.
    manager->SetUpInit(goods, 1, nullptr);
    EXPECT_EQ(manager->GetPollObject(goods), manager->listPool[0].listPoolObject[0].Get());
}

TEST_F(WorldPool, DestroyingThePoolClearsItsHandle) {
    PoolingObj* pool = MakePool();
    ASSERT_EQ(PoolingObj::ins, pool);
    engine::Destroy(pool->gameObject());
    // The handle is checked after a tick, when the destruction has been carried out; code that
    // reads ins afterwards finds null instead of a dead pool.
    e.Tick(0.01f);
    EXPECT_EQ(PoolingObj::ins, nullptr);
}

} // namespace
