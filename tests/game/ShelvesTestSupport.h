#pragma once
// Small fixture scenes for the shelves tests: a controller holding a catalogue, the pool with a
// goods and a pet template, the saved world, and fixtures built the way the scene builds them
// (racks as children with slot points per goods type and a price tag).
#include "tests/game/RackFixture.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/people/NPC.h"
#include "game/people/NPC_Pet.h"
#include "game/world/DataInGame.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GameController.h"
#include "game/world/Goods.h"
#include "game/world/GoodsLocation.h"
#include "game/world/PoolingObj.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace shelves_test {

using namespace Tovanix;

inline std::shared_ptr<DataPriceMarket> Entry(TypeShelves family, float price, float importPrice = 10.0f) {
    auto e = std::make_shared<DataPriceMarket>();
    e->typeShelves = family;
    e->priceCurrent = price;
    e->marketPrice = price;
    e->importPrice = importPrice;
    return e;
}

// Slot counts of one rack, per goods type.
using Layout = std::vector<std::pair<GoodsType, int>>;

class ShelvesWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                if (level >= engine::LogLevel::Warning) static_cast<ShelvesWorld*>(self)->warnings.emplace_back(m);
            },
            this);

        catalogue = std::make_shared<DataPriceGoods>();
        catalogue->priceGoods = {
            {GoodsType::Fish, Entry(TypeShelves::DryRack, 2.5f)},
            {GoodsType::Bone, Entry(TypeShelves::DryRack, 4.0f)},
            {GoodsType::Capybara, Entry(TypeShelves::Cage, 120.0f)},
            {GoodsType::SingleDryRack, Entry(TypeShelves::Null, 0.0f, 85.0f)},
        };

        // Its own start-up and timers are not under test: it wakes (ins, catalogue) but never starts.
        auto* gcObject = engine::GameObject::Create("GameController");
        gcObject->SetActive(false);
        gc = gcObject->AddComponent<GameController>();
        gc->dataPriceGoods = catalogue;
        gc->SetEnabled(false);
        gcObject->SetActive(true);

        auto* dataObject = engine::GameObject::Create("DataInGame");
        dataObject->SetActive(false);
        data = dataObject->AddComponent<DataInGame>();
        data->SetEnabled(false); // no loading: each test lays out its own floor
        dataObject->SetActive(true);

        fishTemplate = GoodsTemplate("Fish", GoodsType::Fish, false);
        boneTemplate = GoodsTemplate("Bone", GoodsType::Bone, false);
        petTemplate = GoodsTemplate("Capybara", GoodsType::Capybara, true);
        auto* poolObject = engine::GameObject::Create("PoolingObj");
        poolObject->SetActive(false);
        pool = poolObject->AddComponent<PoolingObj>();
        pool->listGoods = {fishTemplate, boneTemplate, petTemplate};
        poolObject->SetActive(true);
    }

    void TearDown() override {
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    engine::GameObject* GoodsTemplate(const std::string& name, GoodsType type, bool pet) {
        auto* t = engine::GameObject::CreateTemplate(name);
        t->AddComponent<Goods>()->goodsType = type;
        t->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(0.3f));
        if (pet) t->AddComponent<NPC_Pet>();
        auto* model = engine::GameObject::Create("Model", t->transform());
        model->SetActive(false); // a box shows it once opened; a rack always does
        return t;
    }

    // A rack under `parent` with slot points for each goods type of `layout` and a price tag.
    Rack* MakeRack(Shelves* owner, int index, const Layout& layout) { return gametest::MakeTestRack(owner, index, layout); }

    // A fixture standing at `pos` with one rack per layout and `standPoints` customer points.
    Shelves* MakeFixture(const std::string& name, engine::Vector3 pos, const std::vector<Layout>& racks,
                         int standPoints = 2, TypeShelves family = TypeShelves::DryRack) {
        auto* go = engine::GameObject::Create(name);
        go->SetTag("Shelves");
        go->transform()->SetPosition(pos);
        auto* shelves = go->AddComponent<Shelves>();
        shelves->goodsType = GoodsType::SingleDryRack;
        shelves->typeShelves = family;
        shelves->dataPriceGoods = catalogue;
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetCenter(engine::Vector3(0.0f, 1.0f, 0.0f));
        box->SetSize(engine::Vector3(2.0f, 2.0f, 1.0f));
        auto* body = go->AddComponent<engine::MeshRenderer>();
        shelves->listMeshRenderer.emplace_back(body);
        shelves->outlinable.emplace_back(body);
        shelves->materialRed = {engine::Material{glm::vec4(1, 0, 0, 0.5f)}};
        shelves->materialGreen = {engine::Material{glm::vec4(0, 1, 0, 0.5f)}};
        shelves->materDefault = {engine::Material{glm::vec4(1)}};
        for (int i = 0; i < standPoints; ++i) {
            auto* p = engine::GameObject::Create("Stand" + std::to_string(i), go->transform());
            p->transform()->SetLocalPosition(engine::Vector3(float(i) - 0.5f, 0.0f, -1.2f));
            shelves->listPointNPCBuyGoods.emplace_back(p);
            shelves->npcBuyGoods.emplace_back(nullptr);
        }
        for (std::size_t i = 0; i < racks.size(); ++i) MakeRack(shelves, int(i), racks[i]);
        return shelves;
    }

    // A unit put on a rack the way a box does it: type first, then the unit into a free slot.
    int PutUnit(Rack* rack, GoodsType type) {
        if (rack->IsEmpty()) {
            DataBox box;
            box.goodsType = type;
            box.indexGoods = 7;
            rack->SelectGoodsType(box);
        }
        engine::GameObject* obj = pool->GetGoods(GameController::IdSpawnGoods(type));
        obj->SetActive(true);
        int slot = rack->ReceiveGoods(type, obj);
        if (slot < 0) {
            obj->SetActive(false);
            return slot;
        }
        obj->GetComponent<Goods>()->ResetPos(rack->SetPointGoods(slot));
        return slot;
    }

    // A customer's take of slot `slot`: reserved first, in hand later.
    static engine::GameObject* Reserve(Rack* rack, int slot) {
        rack->listSlotGoods[std::size_t(slot)] = GoodsType::Null;
        return rack->listGoodsObj[std::size_t(slot)].Get();
    }
    static void TakeIntoHand(Rack* rack, int slot) {
        if (auto* obj = rack->listGoodsObj[std::size_t(slot)].Get()) obj->transform()->SetParent(nullptr);
        rack->listGoodsObj[std::size_t(slot)] = nullptr;
        rack->RemoveGoods();
    }

    NPC* MakeCustomer(const std::string& name, Shelves* shopsAt) {
        auto* go = engine::GameObject::Create(name);
        auto* npc = go->AddComponent<NPC>();
        npc->shelvesSlect = shopsAt;
        return npc;
    }

    engine::Harness h;
    std::vector<std::string> warnings;
    std::shared_ptr<DataPriceGoods> catalogue;
    GameController* gc = nullptr;
    DataInGame* data = nullptr;
    PoolingObj* pool = nullptr;
    engine::GameObject* fishTemplate = nullptr;
    engine::GameObject* boneTemplate = nullptr;
    engine::GameObject* petTemplate = nullptr;
};

} // namespace shelves_test
