// The game scene as it ships: the first run's floor, the saved world across restarts and
// crashes, and stored records the game cannot use.
#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "game/world/Box.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/Garbage.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "tests/game/StoreSceneSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Tovanix;
using engine::PlayerPrefs;
using engine::Vector3;

// Checks that the store's world survives its own storage: tests change the running scene, let
// DataInGame write it to PlayerPrefs, restart or crash the harness, and compare the rebuilt
// objects with what was there before. Some tests edit the stored text between two starts to see
// how loading copes with records it cannot use. Stored reads the saved JSON, not the objects in
// memory, so it shows what the next start will find. Every restart builds new objects, so pointers
// taken earlier must be fetched again through gc().
class StoreScene : public gametest::RealStoreTest {
protected:
    static GameController& gc() { return *GameController::ins; }
    static DataInGame& data() { return *DataInGame::ins; }
    // A text that does not parse is recorded as a failure naming its key, and a default T is
    // returned so that the caller can go on. ASSERT cannot be used here, since it needs a function
    // returning void.
    template <class T>
    static T Stored(const std::string& key) {
        auto r = engine::JsonUtility::FromJson<T>(PlayerPrefs::GetString(key, ""));
        EXPECT_TRUE(r.has_value()) << key;
        return r ? *r : T{};
    }
    static std::vector<std::string> AsideKeys(const std::string& key) {
        std::vector<std::string> found;
        // rfind with position 0 is a prefix test. What follows the prefix is left open, so callers
        // count the matches and read the key they get back.
        for (const auto& e : PlayerPrefs::KeysForDump())
            if (e.key.rfind(key + "_Unreadable_", 0) == 0) found.push_back(e.key);
        return found;
    }
};

TEST_F(StoreScene, FirstRunLaysOutTheStarterFloorAndStoresItAtOnce) {
    Start();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 300.0f);
    EXPECT_EQ(gc().energyCurrent, 100);

    // ASSERT, as the loop below indexes both fixtures.
    ASSERT_EQ(gc().listShelves.size(), 2u);
    const Vector3 expected[] = {{5.285f, -0.153f, 4.5f}, {7.7f, -0.153f, 4.5f}};
    for (int i = 0; i < 2; ++i) {
        Shelves* s = gc().listShelves[std::size_t(i)].Get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->dataShelves->indexShelves, 5);
        EXPECT_EQ(s->goodsType, GoodsType::Cage_2);
        EXPECT_NEAR(glm::distance(s->transform()->position(), expected[i]), 0.0f, 1e-4f);
        ASSERT_EQ(s->listRack.size(), 2u);
    }
    Rack* capybara = gc().listShelves[0]->listRack[0].Get();
    Rack* chihuahua = gc().listShelves[0]->listRack[1].Get();
    EXPECT_EQ(capybara->dataRack->goodsType, GoodsType::Capybara);
    EXPECT_EQ(chihuahua->dataRack->goodsType, GoodsType::Chihuahua);
    for (Rack* r : {capybara, chihuahua}) {
        EXPECT_EQ(r->dataRack->quantityCurrent, 1);
        EXPECT_EQ(r->dataRack->idPetHappiness, 90);
        ASSERT_FALSE(r->listGoodsObj.empty());
        EXPECT_NE(r->listGoodsObj[0].Get(), nullptr) << "the pet stands in its cage";
    }
    EXPECT_TRUE(gc().listShelves[1]->listRack[0]->IsEmpty());
    // Two fixtures with two racks each; the empty racks are listed as well.
    EXPECT_EQ(gc().listRack.size(), 4u);

    ASSERT_EQ(gc().listBox.size(), 1u);
    Box* box = gc().listBox[0].Get();
    EXPECT_EQ(box->dataBox->goodsType, GoodsType::Capybara);
    // The box has no fixed spot, so only the area it must land in is checked: 2 wide in x and 4 in
    // z.
    Vector3 p = box->transform()->position();
    EXPECT_GE(p.x, -10.0f);
    EXPECT_LE(p.x, -8.0f);
    EXPECT_GE(p.z, -2.0f);
    EXPECT_LE(p.z, 2.0f);

    // Stored before the first fixture's 2 s timer could have run.
    auto shelves = Stored<DataControlerShelves>("SaveDataShelves");
    EXPECT_EQ(shelves.sumIndexShelves, 2);
    ASSERT_EQ(shelves.dataShelves.size(), 2u);
    EXPECT_EQ(shelves.dataShelves[0]->dataRacks[0]->goodsType, GoodsType::Capybara);
    EXPECT_EQ(Stored<DataControllerBox>("SaveDataBox").dataBoxes.size(), 1u);

    // Prices mirror the catalogue row by row.
    auto prices = Stored<DataPriceCurrent>("SavePriceCurrent");
    const auto& rows = gc().dataPriceGoods->priceGoods;
    // Equal sizes must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(prices.priceCurrents.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(prices.priceCurrents[i].goodsType, rows[i].goodsType);
        EXPECT_FLOAT_EQ(prices.priceCurrents[i].priceCurrent, rows[i].priceMarket->priceCurrent);
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Stops after a single frame, earlier than Start would, so the starter box and fixtures must
// already be stored by then. If the first run were remembered without them, or they without it,
// the second start would show none or two.
TEST_F(StoreScene, AKillRightAfterTheFirstStartGivesNoSecondStarterBox) {
    h.Load(SplashScene::kGameScene);
    h.Frames(1);
    Crash();
    EXPECT_EQ(gc().listBox.size(), 1u);
    EXPECT_EQ(gc().listShelves.size(), 2u);
    EXPECT_EQ(Stored<DataControllerBox>("SaveDataBox").dataBoxes.size(), 1u);
}

TEST_F(StoreScene, TheFloorComesBackAfterARestartAndAfterAKill) {
    Start();
    // Some play: a price, a half-emptied box moved, a pile, a fixture turned, unpaid goods.
    data().AddDataPriceCurrent(GoodsType::Fish, 7.25f);
    Box* box = gc().listBox[0].Get();
    box->dataBox->quantityCurrent = 0;
    box->transform()->SetPosition({-2.0f, 0.5f, 1.0f});
    // The pose is saved on the box before its record is handed to AddDataBox, so the record stored
    // is the moved one.
    box->SavePos_Rot();
    data().AddDataBox(box->dataBox);
    gc().SpawnGarbage(0, 1.0f, 0.0f, 2.0f);
    gc().SpawnGarbage(1, 2.0f, 0.0f, 1.0f);
    Shelves* second = gc().listShelves[1].Get();
    second->transform()->SetPosition({9.0f, -0.153f, 6.0f});
    h.Seconds(2.5); // the fixtures' own timer stores the move
    // Copied now, because after a restart gc() refers to a new controller.
    const int cap = gc().numberNPCMax;

    // The kill follows the restart without new play in between, so the second pass also shows that
    // loading a floor neither loses nor doubles what was stored.
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "after a kill" : "after a restart");
        if (kill) Crash();
        else Restart();
        EXPECT_NEAR(gc().dataPriceGoods->Find(GoodsType::Fish)->priceCurrent, 7.25f, 1e-6f);
        ASSERT_EQ(gc().listBox.size(), 1u);
        // The tolerance is far wider than the 1e-3 allowed for the fixture: the box only has to be
        // near where it was left.
        EXPECT_NEAR(glm::distance(gc().listBox[0]->transform()->position(), Vector3(-2.0f, 0.5f, 1.0f)), 0.0f, 0.3f);
        EXPECT_EQ(gc().listGarbage.size(), 2u);
        EXPECT_EQ(gc().numberNPCMax, cap);
        ASSERT_EQ(gc().listShelves.size(), 2u);
        EXPECT_NEAR(glm::distance(gc().listShelves[1]->transform()->position(), Vector3(9.0f, -0.153f, 6.0f)), 0.0f,
                    1e-3f);
        EXPECT_EQ(gc().listShelves[0]->listRack[0]->dataRack->goodsType, GoodsType::Capybara);
        // Reloading two fixtures must not count them again; a sum that grew at each start would
        // read 4 here.
        EXPECT_EQ(data().dataControlerShelves.sumIndexShelves, 2);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The first run's 300 plus 2.5 + 3 + 4.5 makes 310. The list must be emptied once credited, or the
// second restart would add another 10.
TEST_F(StoreScene, UnpaidGoodsAreCreditedOnceAtTheNextStart) {
    Start();
    for (float price : {2.5f, 3.0f, 4.5f}) data().AddDataProductPurchased(GoodsType::Bone, price);
    Restart();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 310.0f);
    EXPECT_TRUE(Stored<ListDataProductPurchased>("SaveProductPurchased").dataProducts.empty());
    Restart();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 310.0f);
}

TEST_F(StoreScene, OnlyWaitingRewardCratesReturnAndTheStoredListIsKept) {
    Start();
    // The two records differ in their second value, 0 and 1, and one crate is expected back from
    // the pair.
    data().AddDataBoxReward({1, 0, {-9.8f, -0.2f, -5.0f}});
    data().AddDataBoxReward({2, 1, {-9.6f, -0.2f, -6.0f}});
    Restart();
    int crates = 0;
    // Crates are recognised by the start of their root object's name, and inactive ones are left
    // out of the count.
    for (auto* go : engine::SceneManager::GetActiveScene()->GetRootGameObjects())
        if (go->name().rfind("BoxReward", 0) == 0 && go->activeSelf()) ++crates;
    EXPECT_EQ(crates, 1);
    // A crate saved now must not wipe the ones already listed.
    data().AddDataBoxReward({3, 1, {-9.7f, -0.2f, -4.5f}});
    // Three records although one crate stands in the scene: the stored list is added to, not
    // rebuilt from the crates that were spawned.
    EXPECT_EQ(Stored<ListDataBoxReward>("SaveDataBoxReward").dataBoxRewards.size(), 3u);
}

// Covers two kinds of damage. The box list is valid JSON with one unusable record, so its good box
// still loads; the garbage text is cut off midway, so nothing of it loads. In both cases the whole
// original text must be kept under another key.
TEST_F(StoreScene, UnusableStoredTextIsKeptAsideAndTheRestLoads) {
    Start();
    // A box naming a template that does not exist, next to a good one.
    auto boxes = Stored<DataControllerBox>("SaveDataBox");
    // A copy, since the list holds shared pointers: changing the first record in place would spoil
    // the good box too.
    auto bad = std::make_shared<DataBox>(*boxes.dataBoxes[0]);
    bad->index = 99;
    bad->indexGoods = 5000;
    boxes.dataBoxes.push_back(bad);
    const std::string boxText = engine::JsonUtility::ToJson(boxes);
    PlayerPrefs::SetString("SaveDataBox", boxText);
    PlayerPrefs::SetString("SaveDataGarbage", "{\"dataGarbages\": [ {\"idGarbage\": 0, ");
    PlayerPrefs::Save();
    // Only errors raised by the coming restart should count at the end.
    errors.clear();

    Restart();
    EXPECT_EQ(gc().listBox.size(), 1u);
    EXPECT_EQ(gc().listShelves.size(), 2u) << "a broken list elsewhere does not touch the fixtures";
    EXPECT_TRUE(gc().listGarbage.empty());
    // Exactly one copy is expected, and the assertion also protects the [0] on the next line.
    ASSERT_EQ(AsideKeys("SaveDataBox").size(), 1u);
    EXPECT_EQ(PlayerPrefs::GetString(AsideKeys("SaveDataBox")[0], ""), boxText);
    ASSERT_EQ(AsideKeys("SaveDataGarbage").size(), 1u);
    EXPECT_EQ(PlayerPrefs::GetString(AsideKeys("SaveDataGarbage")[0], ""), "{\"dataGarbages\": [ {\"idGarbage\": 0, ");
    // At least one error for each of the two damaged texts.
    EXPECT_GE(errors.size(), 2u);
}

TEST_F(StoreScene, AFixtureRecordShortOfRacksGetsEmptyOnes) {
    Start();
    auto shelves = Stored<DataControlerShelves>("SaveDataShelves");
    // Leaves one record for a fixture that has two racks.
    shelves.dataShelves[1]->dataRacks.resize(1);
    PlayerPrefs::SetString("SaveDataShelves", engine::JsonUtility::ToJson(shelves));
    PlayerPrefs::Save();
    Restart();
    Shelves* second = gc().listShelves[1].Get();
    ASSERT_EQ(second->dataShelves->dataRacks.size(), 2u);
    // Compares the pointers, not the contents: the rack must work on the very record its fixture
    // holds, or later changes to the rack would not reach the fixture's data.
    EXPECT_EQ(second->listRack[1]->dataRack, second->dataShelves->dataRacks[1]);
    EXPECT_TRUE(second->listRack[1]->IsEmpty());
}

} // namespace
