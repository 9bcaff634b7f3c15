#pragma once
// The store as it ships, past its tutorial, for the tests of its popup panels: taps through the
// event system, the aim pointed at things in the world, and a few ways to lay out the floor and
// the day before a start.
#include "engine/GameObject.h"
#include "engine/JsonRecord.h"
#include "engine/Math.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UiTest.h"
#include "game/ui/DataEndDay.h"
#include "game/ui/UIInGame.h"
#include "game/world/DataControlerShelves.h"
#include "game/world/DataInGame.h"
#include "game/world/DataPriceCurrent.h"
#include "game/world/DataShelves.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "tests/game/AimSupport.h"
#include "tests/game/StoreSceneSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

namespace panelstest {

using namespace Tovanix;
using engine::PlayerPrefs;
using engine::UiTest;
using engine::Vector3;

class PanelStore : public gametest::RealStoreTest {
protected:
    PanelStore() {
        PlayerPrefs::SetInt("Tutorials", 1);
        PlayerPrefs::SetInt("SaveNumberTut", 0);
    }

    static GameController& gc() { return *GameController::ins; }
    static UIInGame& hud() { return *UIInGame::ins; }
    static CharacterControl& player() { return *CharacterControl::ins; }
    static InforNewDay& day() { return *InforNewDay::ins; }

    static std::string PathOf(const engine::GameObject* go) {
        std::string path = go->name();
        for (auto* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
        return path;
    }
    static std::string PathOf(const engine::Component* c) { return PathOf(c->gameObject()); }
    static bool Shown(const engine::GameObject* go) { return go && go->activeInHierarchy(); }
    template <class T>
    static bool Shown(const engine::Ref<T>& ref) {
        if constexpr (std::is_same_v<T, engine::GameObject>) return Shown(ref.Get());
        else return ref && ref->gameObject()->activeInHierarchy();
    }

    // A tap that must land; then two frames for what it starts.
    void Tap(const std::string& path) {
        ASSERT_TRUE(UiTest::Click(path)) << path << ": " << UiTest::lastRefusal();
        h.Frames(2);
    }

    void StandAndLookAt(Vector3 feet, Vector3 target) { aimtest::StandAndLookAt(h, player(), feet, target); }

    // Walks up to the rack's price tag, aims at it and taps the pick-up button.
    void TapPriceTag(Rack* rack) {
        engine::Transform* tag = rack->priceOnShelf->transform();
        Vector3 at = tag->position();
        Vector3 front = rack->shelves->transform()->rotation() * Vector3(0.0f, 0.0f, 1.0f);
        StandAndLookAt(Vector3(at.x, -0.15f, at.z) + front * 1.4f, at);
        ASSERT_EQ(player().goodsPickUp.Get(), tag->gameObject()) << "the aim ray is on the price tag";
        PressPickUp();
    }
    // The pick-up button acts on the press; what it opens may cover it by the release. Then
    // the time a popup takes to scale in.
    void PressPickUp() {
        ASSERT_TRUE(UiTest::Press(PathOf(hud().btnPickUp.Get()))) << UiTest::lastRefusal();
        UiTest::Release();
        h.Seconds(0.5);
    }

    // The starter floor's racks: the first cage holds a capybara and a chihuahua, the second
    // stands empty.
    static Rack* StarterRack(int fixture, int rack) {
        return gc().listShelves[std::size_t(fixture)]->listRack[std::size_t(rack)].Get();
    }
    static std::shared_ptr<DataPriceMarket> Entry(GoodsType type) { return gc().dataPriceGoods->Find(type); }

    // The selling price saved for a type (what the next start loads); NaN when none is.
    static float SavedPrice(GoodsType type) {
        auto stored = engine::JsonUtility::FromJson<DataPriceCurrent>(PlayerPrefs::GetString("SavePriceCurrent", ""));
        if (stored)
            for (const auto& p : stored->priceCurrents)
                if (p.goodsType == type) return p.priceCurrent;
        return std::nanf("");
    }

    // A rack record holding `units` of `type`, with the room the store's fixtures give the type.
    static std::shared_ptr<DataRack> Holding(GoodsType type, int units) {
        auto r = std::make_shared<DataRack>();
        r->goodsType = type;
        r->indexGoods = GameController::IdSpawnBox(type);
        r->quantityMax = GameController::IsPet(type) ? 1 : std::max(1, Entry(type)->quantity);
        r->quantityCurrent = units;
        r->idPetHappiness = GameController::IsPet(type) ? 90 : 0;
        return r;
    }
    // Before a restart: rack `rack` of the stored floor's fixture `fixture` holds `units` of `type`.
    static void StoreRack(int fixture, int rack, GoodsType type, int units) {
        EditFloor([&](DataControlerShelves& floor) {
            floor.dataShelves[std::size_t(fixture)]->dataRacks[std::size_t(rack)] = Holding(type, units);
        });
    }
    // Before a restart: one more fixture of template `indexShelves` on the stored floor, its
    // first rack holding `units` of `type`.
    static void StoreFixture(int indexShelves, Vector3 pos, GoodsType type, int units) {
        EditFloor([&](DataControlerShelves& floor) {
            auto f = std::make_shared<DataShelves>();
            f->index = ++floor.sumIndexShelves;
            f->indexShelves = indexShelves;
            f->pos = pos;
            f->rot = {0.0f, 180.0f, 0.0f};
            f->dataRacks = {Holding(type, units)};
            floor.dataShelves.push_back(f);
        });
    }
    template <class F>
    static void EditFloor(F edit) {
        auto stored = engine::JsonUtility::FromJson<DataControlerShelves>(PlayerPrefs::GetString("SaveDataShelves", ""));
        ASSERT_TRUE(stored.has_value()) << "the store has saved its first floor";
        edit(*stored);
        PlayerPrefs::SetString("SaveDataShelves", engine::JsonUtility::ToJson(*stored, true));
        PlayerPrefs::Save();
    }

    // Before a start: the day is over, with this running record and wallet.
    static void DayOver(int dayIndex, float income, float supply, float money, int customers = 7) {
        DataEndDay record;
        record.satisfiedCustomers = customers;
        record.income = income;
        record.supplyCosts = supply;
        PlayerPrefs::SetString("SaveDataEndDay", engine::JsonUtility::ToJson(record, true));
        PlayerPrefs::SetFloat("SaveTimeNewDay", InforNewDay::kEndOfDaySeconds);
        PlayerPrefs::SetInt("SaveIndexNewDay", dayIndex);
        PlayerPrefs::SetFloat("SaveMoney", money);
        PlayerPrefs::Save();
    }
};

} // namespace panelstest
