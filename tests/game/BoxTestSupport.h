/*
 * Builds a small shop scene in code and wraps it in a class that loads it, steps it and restarts
 * it for a test. The constructor registers the scene, catches the log and writes the stored
 * tutorial and fixture values. Only then does LoadAndStart have the harness load the scene, which
 * runs BuildBoxStore. The helpers reach the running game through its `ins` singletons, so they
 * work only after a load. What a test wants changed travels through the shared Options(), which
 * the builder reads on each load and the destructor resets.
 */
#pragma once
// A small store for the box and spawning tests, loaded through the harness so a restart rebuilds
// it from the saved world: the hub with a test catalogue, the saved world, the HUD with its box
// buttons and the tutorial, the pool with the scene's box and goods templates and three fixture
// templates (dry rack, fridge, cage) whose racks have slot layouts chosen per test need, a
// floor tagged "Ground" and the player.
#include "tests/game/RackFixture.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/JsonRecord.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC_Pet.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/DataControlerShelves.h"
#include "game/world/DataControllerBox.h"
#include "game/world/DataInGame.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GameController.h"
#include "game/world/Goods.h"
#include "game/world/GoodsLocation.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/PoolingObj.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "scenes/WorldTemplates.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace boxtest {

using namespace Tovanix;

// Fixture templates of the test pool.
inline constexpr int kDryFixture = 0;
inline constexpr int kFridgeFixture = 1;
inline constexpr int kCageFixture = 2;

// Slot counts of one rack, per goods type.
using Layout = std::vector<std::pair<GoodsType, int>>;

// The price stands as both the current and the market price, while importPrice is for the whole
// pack: Bone with 6 units at 2.5 gives 15.
inline std::shared_ptr<DataPriceMarket> Entry(TypeShelves family, int quantity, float price) {
    auto e = std::make_shared<DataPriceMarket>();
    e->typeShelves = family;
    e->quantity = quantity;
    e->priceCurrent = price;
    e->marketPrice = price;
    e->importPrice = price * float(quantity);
    return e;
}

// Pack sizes: Bone 6, Fish 4, milk 4, one pet, one fixture. Tuna_Pate has a box but no goods
// template (a catalogue row the goods side forgot).
inline std::shared_ptr<DataPriceGoods> TestCatalogue() {
    // Each call makes new entries, so a price changed by one test does not reach the next store.
    auto c = std::make_shared<DataPriceGoods>();
    c->priceGoods = {
        {GoodsType::SingleDryRack, Entry(TypeShelves::DryRack, 1, 90.0f)},
        {GoodsType::Freeze, Entry(TypeShelves::Freezer, 1, 350.0f)},
        {GoodsType::Bone, Entry(TypeShelves::DryRack, 6, 2.5f)},
        {GoodsType::Fish, Entry(TypeShelves::DryRack, 4, 4.0f)},
        {GoodsType::FreshMilk, Entry(TypeShelves::Fridge, 4, 2.0f)},
        {GoodsType::Tuna_Pate, Entry(TypeShelves::DryRack, 3, 1.9f)},
        {GoodsType::Capybara, Entry(TypeShelves::Cage, 1, 380.0f)},
        {GoodsType::Chihuahua, Entry(TypeShelves::Cage, 1, 320.0f)},
    };
    return c;
}

inline Rack* MakeRack(Shelves* owner, int index, const Layout& layout) {
    return gametest::MakeTestRack(owner, index, layout, {.y = 0.4f, .step = 0.5f, .spacing = 0.15f, .x0 = -0.4f});
}

inline engine::GameObject* FixtureTemplate(const std::string& name, GoodsType own, TypeShelves family,
                                           const std::vector<Layout>& racks,
                                           const std::shared_ptr<DataPriceGoods>& catalogue) {
    auto* go = engine::GameObject::CreateTemplate(name);
    go->SetTag("Shelves");
    auto* shelves = go->AddComponent<Shelves>();
    shelves->goodsType = own;
    shelves->typeShelves = family;
    shelves->dataPriceGoods = catalogue;
    auto* body = go->AddComponent<engine::BoxCollider>();
    // The solid body fills x from -0.7 to 0.7, y from 0 to 2 and z from -0.45 to -0.15 around the
    // fixture's origin, which leaves the origin itself outside it.
    body->SetCenter({0.0f, 1.0f, -0.3f});
    body->SetSize({1.4f, 2.0f, 0.3f});
    shelves->listMeshRenderer.emplace_back(go->AddComponent<engine::MeshRenderer>());
    // A rack's index is its place in `racks`, so the order of the layouts at the call decides
    // which rack is number 0.
    for (std::size_t i = 0; i < racks.size(); ++i) MakeRack(shelves, int(i), racks[i]);
    return go;
}

// What a test may change in the scene before it loads.
struct StoreOptions {
    bool withFloor = true;
    // Runs at the very end of the build, so it can find and change whatever the store has already
    // made.
    std::function<void(engine::Scene&)> extra;
};

// The scene builder receives nothing but the scene, so a test's wishes reach it through this one
// shared object. Set it before loading. A restart builds with the same options again, because they
// are reset only when the BoxStore is destroyed.
inline StoreOptions& Options() {
    static StoreOptions options;
    return options;
}

inline void BuildBoxStore(engine::Scene& scene) {
    using engine::GameObject;
    GameController::ApplyStartOrder(scene);
    // Registered ahead of the templates and the floor, which set these tags on themselves further
    // down.
    for (const char* tag : {"Ground", "Box", "Goods", "Rack", "Shelves"}) engine::Tags::Register(tag);
    engine::Layers::Register("Shootable", 8);
    auto catalogue = TestCatalogue();

    auto* gc = GameObject::Create("GameController")->AddComponent<GameController>();
    gc->dataPriceGoods = catalogue;
    // The floor below gets a tag but no layer of its own, so the ground mask takes in all layers.
    gc->layerMaskGround = engine::LayerMask::kAllLayers;

    auto* hudGo = GameObject::Create("HUD");
    auto* hud = hudGo->AddComponent<UIInGame>();
    // Each pair holds a pointer to a UIInGame field and an object name. The loop makes a hidden
    // child with that name and stores its Button in the field, so both buttons start switched off.
    for (auto [field, name] : {std::pair{&UIInGame::btnThrow, "BtnThrow"}, std::pair{&UIInGame::btnOpenBox, "BtnOpenBox"}}) {
        auto* b = GameObject::Create(name, hudGo->transform());
        b->SetActive(false);
        hud->*field = b->AddComponent<engine::Button>();
    }
    hud->pointSpawnMoney = GameObject::Create("PointSpawnMoney", hudGo->transform())->transform();
    hud->tutorial = GameObject::Create("Tutorial", hudGo->transform())->AddComponent<Tutorial>();

    auto* pool = GameObject::Create("Pool")->AddComponent<PoolingObj>();
    scenes::BuildBoxTemplates(*pool, *catalogue);
    // A copy with its own row list: dropping Tuna_Pate here leaves the shared catalogue whole. The
    // box builder therefore gets eight rows and the goods builder seven.
    DataPriceGoods goodsSide = *catalogue;
    std::erase_if(goodsSide.priceGoods, [](const PriceGoods& row) { return row.goodsType == GoodsType::Tuna_Pate; });
    scenes::BuildGoodsTemplates(*pool, goodsSide);
    scenes::BuildExtraTemplates(*pool);
    scenes::BuildEmojiTemplates(*gc);
    // The order must match kDryFixture, kFridgeFixture and kCageFixture, which are positions in
    // this list. The two dry racks differ on purpose in size: a Bone pack of 6 has two units too
    // many for the first rack's 4 Bone slots and exactly fills the 6 of the second.
    pool->listShelves = {
        FixtureTemplate("DryRackFixture", GoodsType::SingleDryRack, TypeShelves::DryRack,
                        {{{GoodsType::Bone, 4}, {GoodsType::Fish, 4}}, {{GoodsType::Bone, 6}, {GoodsType::Fish, 4}}},
                        catalogue),
        FixtureTemplate("FridgeFixture", GoodsType::SingleDoorFridge, TypeShelves::Fridge,
                        {{{GoodsType::FreshMilk, 4}}}, catalogue),
        FixtureTemplate("CageFixture", GoodsType::Cage_1, TypeShelves::Cage,
                        {{{GoodsType::Capybara, 1}, {GoodsType::Chihuahua, 1}},
                         {{GoodsType::Capybara, 1}, {GoodsType::Chihuahua, 1}}},
                        catalogue),
    };

    if (Options().withFloor) {
        auto* floor = GameObject::Create("Floor");
        floor->SetTag("Ground");
        // Half of the 0.2 thickness lies above the centre at -0.1, so the walking surface is at y
        // = 0. It reaches 20 units from the origin in x and z.
        floor->transform()->SetPosition({0.0f, -0.1f, 0.0f});
        floor->AddComponent<engine::BoxCollider>()->SetSize({40.0f, 0.2f, 40.0f});
    }

    GameObject::Create("DataInGame")->AddComponent<DataInGame>();
    auto* counter = GameObject::Create("CheckOut");
    counter->transform()->SetPosition({2.0f, 1.0f, 2.0f});
    auto* checkOut = counter->AddComponent<CheckOut>();
    // Both points are children of the counter at (2, 1, 2), so in the world money starts at (2.6,
    // 1.06, 2.2) and ends at (1.4, 1.06, 2).
    checkOut->pointStartMoney = GameObject::Create("PointStartMoney", counter->transform());
    checkOut->pointStartMoney->transform()->SetLocalPosition({0.6f, 0.06f, 0.2f});
    checkOut->pointEndMoney = GameObject::Create("PointEndMoney", counter->transform());
    checkOut->pointEndMoney->transform()->SetLocalPosition({-0.6f, 0.06f, 0.0f});
    auto* player = GameObject::Create("Player")->AddComponent<CharacterControl>();
    player->transform()->SetPosition({-9.0f, 1.0f, 0.0f});

    if (Options().extra) Options().extra(scene);
}

inline constexpr const char* kBoxStore = "BoxStore";

// One store per test: its own data directory, the tutorial complete unless a test says not,
// log lines collected by level.
class BoxStore {
public:
    // The harness member is built before this body runs, so the stored values below are written
    // with it already in place. The scene is registered once per process, as the registration
    // serves every later store too.
    BoxStore() {
        static bool registered = false;
        if (!registered) {
            engine::SceneManager::Register(kBoxStore, BuildBoxStore);
            registered = true;
        }
        engine::Log::SetStderrEnabled(false);
        // The hook is a plain function without captures, so the store comes back to it as `self`.
        // Each line lands in one list at most: errors and worse in `errors`, warnings in
        // `warnings`, and anything milder is dropped. A test has to look in the list that fits the
        // level.
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                auto* store = static_cast<BoxStore*>(self);
                if (level >= engine::LogLevel::Error) store->errors.emplace_back(m);
                else if (level >= engine::LogLevel::Warning) store->warnings.emplace_back(m);
            },
            this);
        SetTutorial(true, 0);
        NoStarterLayout();
    }
    ~BoxStore() {
        Options() = {};
        // The hook must go before the members do. `h` is declared first and so destroyed last,
        // after both vectors; a line logged during its teardown would otherwise be written into a
        // vector that no longer exists.
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // Before loading: the tutorial's state as stored.
    static void SetTutorial(bool complete, int step) {
        engine::PlayerPrefs::SetInt("Tutorials", complete ? 1 : 0);
        engine::PlayerPrefs::SetInt("SaveNumberTut", step);
        // A value of -1 means no tutorial is running. SetTutorial(false, 3) stores 0 and 3 and
        // remembers 3, while SetTutorial(true, 0) remembers -1, which makes LoadAndStart leave the
        // tutorial alone. The constructor calls the latter, so a test's own call has to come after
        // it.
        storedTutorialStep() = complete ? -1 : step;
    }
    static int& storedTutorialStep() {
        static int step = -1;
        return step;
    }
    // An empty stored fixture list: no first-run layout and no starter box.
    static void NoStarterLayout() {
        // StoredShelves() reads this same key, so before a load it gives back the empty list
        // written here.
        engine::PlayerPrefs::SetString("SaveDataShelves", engine::JsonUtility::ToJson(DataControlerShelves{}, true));
    }

    void LoadAndStart() {
        h.Load(kBoxStore);
        // The frame has to pass before the tutorial is adjusted, so that the coroutines its start
        // sets going are there to be stopped.
        h.Frames(1);
        // A running tutorial would replay the step before the stored one; these tests stand at it.
        if (Tutorial* t = Tutorial::Current(); t && storedTutorialStep() >= 0) {
            t->StopAllCoroutines();
            t->numberTut = storedTutorialStep();
        }
    }
    // The remembered step is the one last given to SetTutorial, so with a running tutorial
    // numberTut returns to that step even if the game had moved on before the restart.
    void Restart() {
        h.Restart();
        LoadAndStart();
    }

    // These accessors dereference the singletons without a check, so call them only once the store
    // is loaded.
    static GameController& gc() { return *GameController::ins; }
    static PoolingObj& pool() { return *PoolingObj::ins; }
    static DataInGame& data() { return *DataInGame::ins; }
    static UIInGame& hud() { return *UIInGame::ins; }
    static Tutorial& tut() { return *UIInGame::ins->tutorial; }
    static CharacterControl& player() { return *CharacterControl::ins; }

    // A delivered box of `type` (an ad box for idRw != 0), as the delivery queue asks for one.
    static Box* Spawn(GoodsType type, int idRw = 0) {
        // Success is read from the growth of listBox: if its size has not changed, no box was made
        // and the result is null. Otherwise the new box is the last entry.
        std::size_t before = gc().listBox.size();
        gc().SpawnBox(GameController::IdSpawnBox(type), idRw);
        if (gc().listBox.size() == before) return nullptr;
        return gc().listBox.back().Get();
    }
    static Box* SpawnOpen(GoodsType type) {
        Box* box = Spawn(type);
        if (box) box->OpenBox();
        return box;
    }

    // A fixture unpacked and put down at `pos`, as the hand does it.
    static Shelves* PlaceFixture(int id, engine::Vector3 pos) {
        gc().SpawnShelves(id);
        Shelves* shelves = player().shelvesHold.Get();
        if (!shelves) return nullptr;
        shelves->transform()->SetPosition(pos);
        shelves->EnableBoxTrigger(false);
        shelves->EnableObstacle(true);
        gc().listShelves.emplace_back(shelves);
        player().shelvesHold = nullptr;
        player().isShelvesHold = false;
        return shelves;
    }
    static Rack* RackOf(Shelves* shelves, int i) { return shelves->listRack[std::size_t(i)].Get(); }

    static DataControllerBox StoredBoxes() {
        auto stored = engine::JsonUtility::FromJson<DataControllerBox>(engine::PlayerPrefs::GetString("SaveDataBox", ""));
        // Data that cannot be read gives a default record, so callers need no null check but
        // cannot tell missing data from an empty list.
        return stored ? *stored : DataControllerBox{};
    }
    static DataControlerShelves StoredShelves() {
        auto stored =
            engine::JsonUtility::FromJson<DataControlerShelves>(engine::PlayerPrefs::GetString("SaveDataShelves", ""));
        return stored ? *stored : DataControlerShelves{};
    }
    static std::shared_ptr<DataBox> StoredBox(int index) {
        // The search goes by the stored index, not the position in the list. The temporary record
        // lives until the loop ends, and the returned pointer keeps its box alive after that. It
        // is a parsed copy, so changing it does not touch the saved data.
        for (auto& b : StoredBoxes().dataBoxes)
            if (b && b->index == index) return b;
        return nullptr;
    }

    static int UnitsIn(const Box* box) {
        // Counts the filled entries, not the list's length: six entries of which two are null give
        // 4.
        return int(std::count_if(box->listGoodsObj.begin(), box->listGoodsObj.end(), [](const auto& o) { return bool(o); }));
    }
    static bool ModelShown(engine::GameObject* unit) {
        // Looks at the first child's own switch only, so a model under a hidden parent still
        // counts as shown. A null unit or one without children counts as not shown.
        return unit && unit->transform()->childCount() > 0 && unit->transform()->GetChild(0)->gameObject()->activeSelf();
    }
    bool Logged(const std::vector<std::string>& lines, std::string_view part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    engine::Harness h;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

} // namespace boxtest
