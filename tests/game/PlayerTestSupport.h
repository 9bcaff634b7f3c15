/*
 * Builds a small playable store in one constructor, then gives tests the means to place things in
 * it, turn the view and read the HUD. The build runs in a fixed order: harness, log hook, layers
 * and tags, saved preferences, hub and data, pool, player, HUD, and last a single frame for the
 * start steps. After that a test calls the helpers, advances time with `h.Frames()` and reads the
 * result through the public pointers. The helpers share the catalogue, the hub's list of fixtures
 * and the list of stored boxes, so what one test step makes is visible to the next.
 */
#pragma once
// A small store for the player tests: a floor tagged "Ground", the hub (awake, never started),
// the saved world, a pool with goods and fixture templates, the HUD with the player's controls
// and a tutorial, and the player from the scene's own builders. Targets are made where the test
// needs them; Look() turns the view at once.
#include "tests/game/RackFixture.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Ui.h"
#include "game/people/CheckOut.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/NPC_Pet.h"
#include "game/people/StoreEmployee.h"
#include "game/ui/ShowInforItems.h"
#include "game/ui/ShowInforPet.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/DataInGame.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GameController.h"
#include "game/world/Goods.h"
#include "game/world/GoodsLocation.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MobileInput/FixedTouchField.h"
#include "game/world/MobileInput/FloatingJoystick.h"
#include "game/world/PoolingObj.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "scenes/PlayerBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace player_test {

using namespace Tovanix;

// These numbers serve both to register the layer names and to set the layer on goods and fixtures,
// so a lookup by name and the objects themselves agree.
constexpr int kGoodsLayer = 10;
constexpr int kShootableLayer = 8;

// Each call makes its own entry, so a test can change the price of one product without touching
// the others. Price and market price start equal.
inline std::shared_ptr<DataPriceMarket> Entry(TypeShelves family, int quantity, float importPrice = 10.0f) {
    auto e = std::make_shared<DataPriceMarket>();
    e->typeShelves = family;
    e->priceCurrent = 2.0f;
    e->marketPrice = 2.0f;
    e->importPrice = importPrice;
    e->quantity = quantity;
    e->nameGoods = "Item";
    return e;
}

// An empty optional means nothing is written: without `sensitivity` no value is stored, and the
// first start has to supply its own. `tutorialStep` is stored even when the tutorial is complete.
struct Options {
    int tutorialStep = 0;
    bool tutorialComplete = true;
    std::optional<float> frameStep;   // the harness's default otherwise
    std::optional<float> sensitivity; // stored before the player is built
};

class PlayerWorld {
public:
    // The harness is made in the initializer list because everything in the body already needs a
    // running engine.
    explicit PlayerWorld(Options options = {}) : h(HarnessOptions(options)) {
        engine::Log::SetStderrEnabled(false);
        // The hook keeps this object's address, so a world must stay where it was built. It is
        // installed in the body, when `warnings` already exists.
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                // Warnings and anything more severe are kept as owned strings, since a view must
                // not outlive the logger's text; lower levels are dropped.
                if (level >= engine::LogLevel::Warning) static_cast<PlayerWorld*>(self)->warnings.emplace_back(m);
            },
            this);
        engine::Layers::Register("Shootable", kShootableLayer);
        engine::Layers::Register("Goods", kGoodsLayer);
        for (const char* tag : {"Ground", "Box", "Rack", "PaymentDesk", "Shop", "BoxPrice", "Board", "Shelves",
                                "Goods", "Excrement", "TrashCan", "Garbage", "StoreEmployee", "NPCGift", "BoxReward",
                                "ValiMoney"})
            engine::Tags::Register(tag);
        // With `tutorialComplete` false the key is left unwritten, not set to 0.
        if (options.tutorialComplete) engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("SaveNumberTut", options.tutorialStep);
        if (options.sensitivity) engine::PlayerPrefs::SetFloat("SaveSensitivity", *options.sensitivity);

        catalogue = std::make_shared<DataPriceGoods>();
        // Bone has an entry here but no template in the pool's `listGoods`, which holds Fish and
        // Capybara only. The fixture replaces the default import price of 10 with 85.
        catalogue->priceGoods = {
            {GoodsType::Fish, Entry(TypeShelves::DryRack, 6)},
            {GoodsType::Bone, Entry(TypeShelves::DryRack, 6)},
            {GoodsType::Capybara, Entry(TypeShelves::Cage, 2)},
            {GoodsType::SingleDryRack, Entry(TypeShelves::Null, 1, 85.0f)},
        };

        auto* floor = engine::GameObject::Create("Floor");
        floor->SetTag("Ground");
        // The slab is 0.2 thick and centred at -0.1, so its top lies exactly at height 0, where
        // the player is built.
        floor->transform()->SetPosition({0.0f, -0.1f, 0.0f});
        floor->AddComponent<engine::BoxCollider>()->SetSize({80.0f, 0.2f, 80.0f});

        auto* gcObject = engine::GameObject::Create("GameController");
        // The object sleeps while its fields are filled, so it wakes at `SetActive(true)` with the
        // catalogue, texts and staff in place. Disabling the component before that is what keeps
        // its start step from running.
        gcObject->SetActive(false);
        gc = gcObject->AddComponent<GameController>();
        gc->dataPriceGoods = catalogue;
        // Twenty entries make every toast index from 0 to 19 valid.
        gc->listTxtInfor.assign(20, "toast");
        gc->npcSalesperson = engine::GameObject::Create("Salesperson")->AddComponent<NPCSalesperson>();
        gc->npcSalesperson->gameObject()->SetActive(false);
        gc->storeEmployee = engine::GameObject::Create("Greeters")->AddComponent<StoreEmployee>();
        gc->SetEnabled(false);
        gcObject->SetActive(true);

        auto* dataObject = engine::GameObject::Create("DataInGame");
        dataObject->SetActive(false);
        data = dataObject->AddComponent<DataInGame>();
        data->SetEnabled(false);
        dataObject->SetActive(true);

        auto* poolObject = engine::GameObject::Create("PoolingObj");
        // Asleep for the same reason, but this component stays enabled, so it does get its start
        // step. Both template lists must be filled before it wakes.
        poolObject->SetActive(false);
        pool = poolObject->AddComponent<PoolingObj>();
        pool->listGoods = {GoodsTemplate("Fish", GoodsType::Fish, false),
                           GoodsTemplate("Capybara", GoodsType::Capybara, true)};
        pool->listShelves = {FixtureTemplate()};
        poolObject->SetActive(true);

        player = scenes::BuildPlayer({0.0f, 0.0f, 0.0f}, 0.0f);
        aim = player->aimControl.Get();
        aim->smoothSpeed = 1.0f;

        auto* canvas = engine::Ui::CreateCanvas("HUD");
        hud = canvas->AddComponent<UIInGame>();
        auto* tutObject = engine::Ui::CreateElement("Tutorial", canvas->transform());
        tutorial = tutObject->AddComponent<Tutorial>();
        hud->tutorial = tutorial;
        scenes::BuildHudControls(canvas->transform(), *hud);
        // Without this frame, values set on first start, such as the stored sensitivity, would not
        // be there when the test begins.
        h.Frames(1); // start steps
        // A running tutorial would replay the step before a stored one; these tests stand at it.
        if (!options.tutorialComplete) {
            // Coroutines are stopped before the number is set, so none of them can move it on
            // afterwards.
            tutorial->StopAllCoroutines();
            tutorial->numberTut = options.tutorialStep;
        }
    }

    // The hook goes first: `warnings` is destroyed before the harness, so a message logged during
    // the harness's teardown would otherwise be written to a dead vector.
    ~PlayerWorld() {
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // Static because it runs before any member exists.
    static engine::Harness::Options HarnessOptions(const Options& o) {
        engine::Harness::Options opts;
        if (o.frameStep) opts.frameStep = *o.frameStep;
        return opts;
    }

    // The view turned at once to (pitch, yaw).
    void Look(float pitch, float yaw) {
        // Positive pitch looks down. The pending look input is cleared so that no leftover drag
        // turns the view further, and the transform is set directly, so no frame has to pass.
        aim->currentRotation = engine::Vector2(pitch, yaw);
        aim->LookAxis = engine::Vector2(0.0f);
        aim->transform()->SetLocalRotation(engine::Quat::Euler(pitch, yaw, 0.0f));
    }

    // The point `distance` ahead of the eye along yaw (level).
    engine::Vector3 Ahead(float yaw, float distance) const {
        // Pitch is ignored, so the point stays at eye height: yaw 90 and distance 2 give the eye's
        // position plus 2 on x.
        engine::Vector3 eye = aim->transform()->position();
        return eye + engine::Quat::Euler(0.0f, yaw, 0.0f) * engine::Vector3(0.0f, 0.0f, distance);
    }

    // Collider and renderer share one size, so what is drawn is what gets hit. With the default
    // size, a target centred 2 m ahead at yaw 0 has its near face at 1.7 m.
    engine::GameObject* Target(const std::string& name, const std::string& tag, engine::Vector3 at,
                               engine::Vector3 size = engine::Vector3(0.6f)) {
        auto* go = engine::GameObject::Create(name);
        go->SetTag(tag);
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        go->AddComponent<engine::MeshRenderer>()->size = size;
        return go;
    }

    // An object without a renderer also gives false, so a check for "not outlined" passes on it.
    static bool Outlined(engine::GameObject* go) {
        auto* r = go->GetComponent<engine::Renderer>();
        return r && r->outline;
    }

    // Uses none of the world's members, which lets the constructor call it before the player and
    // HUD exist.
    engine::GameObject* GoodsTemplate(const std::string& name, GoodsType type, bool pet) {
        auto* t = engine::GameObject::CreateTemplate(name);
        t->SetTag("Goods");
        t->SetLayer(kGoodsLayer);
        auto* goods = t->AddComponent<Goods>();
        goods->goodsType = type;
        goods->outlinable = t->AddComponent<engine::MeshRenderer>();
        t->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(0.3f));
        if (pet) t->AddComponent<NPC_Pet>();
        auto* model = engine::GameObject::Create("Model", t->transform());
        model->SetActive(false);
        return t;
    }

    // A rack under `owner` with `slots` points for each of `types`, and a price tag.
    Rack* MakeRack(Shelves* owner, int index, const std::vector<GoodsType>& types, int slots) {
        gametest::RackLayout layout;
        // Each type gets its own group of `slots` points: three types with 4 slots make 12.
        for (GoodsType type : types) layout.emplace_back(type, slots);
        return gametest::MakeTestRack(owner, index, layout,
                                      {.y = 0.6f, .spacing = 0.3f, .x0 = -0.6f, .pointY = 0.2f, .priceTag = false,
                                       .collider = engine::Vector3(1.8f, 0.3f, 0.8f)});
    }

    // A standing fixture whose front face (tag "Shelves") is `depth` deep, racks behind it.
    Shelves* MakeFixture(const std::string& name, engine::Vector3 pos, TypeShelves family, bool withRack = true) {
        auto* go = engine::GameObject::Create(name);
        go->SetTag("Shelves");
        go->SetLayer(kShootableLayer);
        go->transform()->SetPosition(pos);
        auto* shelves = go->AddComponent<Shelves>();
        shelves->goodsType = GoodsType::SingleDryRack;
        shelves->typeShelves = family;
        shelves->dataPriceGoods = catalogue;
        auto* box = go->AddComponent<engine::BoxCollider>();
        // Height 2 centred at 1 puts the bottom at `pos`, so the fixture stands on the floor when
        // `pos.y` is 0. Its faces lie 0.5 in front of and behind `pos`.
        box->SetCenter({0.0f, 1.0f, 0.0f});
        box->SetSize({2.0f, 2.0f, 1.0f});
        auto* body = go->AddComponent<engine::MeshRenderer>();
        shelves->listMeshRenderer.emplace_back(body);
        shelves->outlinable.emplace_back(body);
        shelves->materialRed = {engine::Material{glm::vec4(1, 0, 0, 0.5f)}};
        shelves->materialGreen = {engine::Material{glm::vec4(0, 1, 0, 0.5f)}};
        shelves->materDefault = {engine::Material{glm::vec4(1)}};
        if (withRack)
            MakeRack(shelves, 0, {GoodsType::Fish, GoodsType::Bone, GoodsType::Capybara}, 4);
        // Fixtures enter the hub's list in the order they are made; the pool's template does not
        // enter it.
        gc->listShelves.emplace_back(shelves);
        return shelves;
    }

    engine::GameObject* FixtureTemplate() {
        auto* t = engine::GameObject::CreateTemplate("FixtureTemplate");
        t->SetTag("Shelves");
        t->SetLayer(kShootableLayer);
        auto* shelves = t->AddComponent<Shelves>();
        shelves->goodsType = GoodsType::SingleDryRack;
        shelves->typeShelves = TypeShelves::DryRack;
        // Same collider as in `MakeFixture`, so a fixture made from the template takes up the same
        // space as a standing one.
        auto* box = t->AddComponent<engine::BoxCollider>();
        box->SetCenter({0.0f, 1.0f, 0.0f});
        box->SetSize({2.0f, 2.0f, 1.0f});
        return t;
    }

    // A box of `units` slots of `type` lying at `at`, registered like a delivered one.
    Box* MakeBox(GoodsType type, int units, engine::Vector3 at, TypeShelves family = TypeShelves::DryRack) {
        auto* go = engine::GameObject::Create("Box");
        go->SetTag("Box");
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(0.6f));
        go->AddComponent<engine::MeshRenderer>();
        auto* box = go->AddComponent<Box>();
        box->typeShelves = family;
        for (int i = 0; i < units; ++i) {
            auto* p = engine::GameObject::Create("Slot" + std::to_string(i), go->transform());
            box->listPoint.emplace_back(p);
        }
        box->dataBox->goodsType = type;
        // Counted before the box is added below, so with an empty list the first box gets index 1.
        box->dataBox->index = int(data->dataControllerBox.dataBoxes.size()) + 1;
        // Comes after the slots and the goods type are set, since filling the box depends on both.
        box->AddGoods();
        data->AddDataBox(box->dataBox);
        return box;
    }

    // The box in the player's hand, as the pick-up leaves it.
    void Carry(Box* box, bool open) {
        // Links both sides by hand, without aiming or pressing a button: the player holds the box
        // and the box knows its player. Opening comes after the pick-up.
        player->goodshold = box;
        box->PickUpBox(player);
        if (open) box->OpenBox();
    }

    engine::Button* Button(engine::Ref<engine::Button> UIInGame::*field) const { return (hud->*field).Get(); }
    // False for an unassigned button as well as a hidden one. A button under a hidden parent
    // counts as hidden even if it is active itself.
    bool Shown(engine::Ref<engine::Button> UIInGame::*field) const {
        engine::Button* b = Button(field);
        return b && b->gameObject()->activeInHierarchy();
    }

    // Screen points of HUD elements.
    static engine::Vector2 CentreOf(const std::string& path) {
        // An unknown path marks the test as failed but lets it run on with (0, 0). `ASSERT_TRUE`
        // cannot be used here, as it needs a function returning void.
        auto p = engine::UiTest::ScreenPointOf(path);
        EXPECT_TRUE(p.has_value()) << path;
        return p.value_or(engine::Vector2(0.0f));
    }
    // Passing true includes inactive objects, so the stick is still found while a panel hides the
    // controls.
    FloatingJoystick* Stick() const { return engine::FindObjectOfType<FloatingJoystick>(true); }

    // Declared first, so it is built before the other members and destroyed after them. The raw
    // pointers below own nothing and are valid only while the harness lives.
    engine::Harness h;
    std::vector<std::string> warnings;
    std::shared_ptr<DataPriceGoods> catalogue;
    GameController* gc = nullptr;
    DataInGame* data = nullptr;
    PoolingObj* pool = nullptr;
    CharacterControl* player = nullptr;
    AimController* aim = nullptr;
    UIInGame* hud = nullptr;
    Tutorial* tutorial = nullptr;
};

} // namespace player_test
