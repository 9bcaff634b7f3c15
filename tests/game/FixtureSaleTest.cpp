// Selling the carried fixture in the store as it ships: half its import price, nothing for what was
// on it, and a fixture bought again later starts empty.
#include "StoreSceneSupport.h"

#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "game/people/NPC_Pet.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/DataControlerShelves.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/PanelSellShelves.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <algorithm>

namespace gametest {
namespace {

using namespace Tovanix;
using engine::Vector3;

constexpr int kCageTemplate = 4; // the pool's single cage

// The helpers keep the hand's bookkeeping: a standing fixture is in listShelves, a carried one is
// in shelvesHold and out of that list. A sale therefore runs StandCage, Lift, OpenSale and then a
// button of the panel.
class FixtureSale : public RealStoreTest {
protected:
    void Start() {
        // Set before the store starts, so that it opens with the tutorial already done.
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        RealStoreTest::Start();
    }
    // These look the singletons up on every call, because a restart builds the store anew and a
    // kept reference would point into the old one.
    static GameController& gc() { return *GameController::ins; }
    static CharacterControl& player() { return *CharacterControl::ins; }
    static PanelSellShelves& panel() { return *UIInGame::ins->panelSellShelves.Get(); }

    // Unpacked and stood in the back of the store, as the hand does it.
    static Shelves* StandCage(Vector3 at) {
        gc().SpawnShelves(kCageTemplate);
        // SpawnShelves leaves the new fixture in the player's hand, which is where it is picked up
        // from here.
        Shelves* cage = player().shelvesHold.Get();
        EXPECT_NE(cage, nullptr);
        // ASSERT cannot be used in a function that returns a value, so a failed spawn comes back
        // as null and the callers check for it.
        if (!cage) return nullptr;
        cage->transform()->SetPosition(at);
        // Saved after the move, so that the stored place is the new one.
        cage->SavePos_Rot();
        gc().listShelves.emplace_back(cage);
        player().ResetPlace();
        return cage;
    }
    // In the hand again, lifted off its place.
    static void Lift(Shelves* s) {
        player().shelvesHold = s;
        player().isShelvesHold = true;
        // Matches by address and does nothing if the fixture is not standing. The saved record is
        // left alone, so a carried fixture still counts as stored until it is sold.
        std::erase_if(gc().listShelves, [s](const auto& r) { return r.Get() == s; });
    }
    // A capybara out of its box into the cage's first rack, with one dropping.
    NPC_Pet* PetInto(Shelves* cage) {
        // The new box is the last in listBox, which is how the next line finds it.
        gc().SpawnBox(GameController::IdSpawnBox(GoodsType::Capybara), 0);
        Box* box = gc().listBox.back().Get();
        Rack* rack = cage->listRack[0].Get();
        EXPECT_TRUE(box->Place(rack));
        // Place only starts the unit's flight into the rack; this lets it land before the pet is
        // used.
        h.Seconds(1.0);
        engine::GameObject* unit = rack->listGoodsObj[0].Get();
        NPC_Pet* pet = unit ? unit->GetComponent<NPC_Pet>() : nullptr;
        EXPECT_NE(pet, nullptr);
        if (pet) {
            EXPECT_TRUE(pet->SpawnExcrement());
        }
        return pet;
    }
    static bool StoredHas(const Shelves* s) {
        // Reads the saved text and not the live list, so it tells what a restart would load.
        auto list = engine::JsonUtility::FromJson<DataControlerShelves>(engine::PlayerPrefs::GetString("SaveDataShelves"));
        if (!list) return false;
        // Records parsed from text are new objects, so they are matched by index and not by
        // address.
        return std::any_of(list->dataShelves.begin(), list->dataShelves.end(),
                           [s](const auto& d) { return d && d->index == s->dataShelves->index; });
    }
    static void OpenSale() {
        // Goes through the HUD's own handler, as a press would. A failed ASSERT here ends only
        // this helper, not the test that called it.
        UIInGame::ins->OnclickSellShelves();
        ASSERT_TRUE(panel().gameObject()->activeSelf());
    }
};

TEST_F(FixtureSale, ASoldCageGivesItsPetBackToThePoolUnpaid) {
    Start();
    Shelves* cage = StandCage({6.0f, -0.15f, 6.0f});
    ASSERT_NE(cage, nullptr);
    NPC_Pet* pet = PetInto(cage);
    ASSERT_NE(pet, nullptr);
    ASSERT_EQ(pet->listExcrement.size(), 1u);
    // Kept before the sale, so that the check afterwards does not depend on what the pet's list
    // holds by then.
    engine::GameObject* dropping = pet->listExcrement[0].Get();
    ASSERT_TRUE(dropping->activeInHierarchy());
    ASSERT_TRUE(StoredHas(cage));

    Lift(cage);
    const float before = gc().moneyCurrent;
    // Worked out before selling, while the cage is still the player's. An import price of 100
    // would add 50 to the wallet.
    const float price = cage->dataPriceMarket->importPrice * 0.5f;
    OpenSale();
    panel().OnClickSell();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, before + price) << "the fixture's half price, nothing for the pet";
    // Sold things are switched off and not destroyed, which is why these pointers can still be
    // read.
    EXPECT_FALSE(cage->gameObject()->activeSelf());
    EXPECT_FALSE(pet->gameObject()->activeSelf());
    EXPECT_FALSE(dropping->activeSelf());
    EXPECT_FALSE(player().isShelvesHold);
    EXPECT_FALSE(player().isClickUI);
    EXPECT_FALSE(StoredHas(cage));
    // The pet's unpaid record would credit it at the next start.
    EXPECT_TRUE(DataInGame::ins->dataProductPurchased.dataProducts.empty());
}

TEST_F(FixtureSale, AUnitStillFlyingInWhenTheCageIsSoldStopsInThePool) {
    Start();
    Shelves* cage = StandCage({6.0f, -0.15f, 6.0f});
    ASSERT_NE(cage, nullptr);
    gc().SpawnBox(GameController::IdSpawnBox(GoodsType::Capybara), 0);
    Box* box = gc().listBox.back().Get();
    Rack* rack = cage->listRack[0].Get();
    ASSERT_TRUE(box->Place(rack));
    h.Seconds(0.2); // on its way
    // The slot holds its unit from the start of the flight, not from the landing.
    engine::GameObject* unit = rack->listGoodsObj[0].Get();
    ASSERT_NE(unit, nullptr);
    Lift(cage);
    OpenSale();
    panel().OnClickSell();
    ASSERT_FALSE(unit->activeSelf());
    // Noted once the sale is done. The second that follows is as long as PetInto allows for a
    // whole flight, so a flight still running would show as a move.
    const Vector3 at = unit->transform()->position();
    h.Seconds(1.0);
    EXPECT_FALSE(unit->activeSelf());
    EXPECT_EQ(unit->transform()->position(), at) << "a pooled unit does not fly on to the sold cage";
}

TEST_F(FixtureSale, OnlyTheOfferedFixtureInTheHandIsSoldAndPaidFor) {
    struct Case {
        const char* what;
        bool exit;          // the exit button instead of sell
        bool otherInHand;   // the hand holds another fixture by the time of the sale
        bool sold;
    } cases[] = {
        {"sold", false, false, true},
        {"exit", true, false, false},
        {"another fixture in the hand", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        Shelves* offered = StandCage({6.0f, -0.15f, 6.0f});
        Shelves* other = StandCage({8.0f, -0.15f, 6.0f});
        ASSERT_TRUE(offered && other);
        Lift(offered);
        const float before = gc().moneyCurrent;
        OpenSale();
        // Done after the panel has opened, so the offer and the hand disagree. The first fixture
        // is then neither held nor standing, yet it must stay active and stored.
        if (c.otherInHand) Lift(other);
        if (c.exit) panel().OnClickExit();
        else panel().OnClickSell();

        EXPECT_FALSE(panel().gameObject()->activeSelf());
        EXPECT_FALSE(player().isClickUI);
        // Asks only whether money came in; the exact amount is checked in the test of the sold
        // pet.
        EXPECT_EQ(gc().moneyCurrent > before, c.sold);
        EXPECT_EQ(offered->gameObject()->activeSelf(), !c.sold);
        EXPECT_TRUE(other->gameObject()->activeSelf());
        EXPECT_EQ(StoredHas(offered), !c.sold);
        if (!c.sold) {
            EXPECT_TRUE(player().isShelvesHold) << "still carried";
            // A refused sale leaves the hand as it was at that moment, with the swapped fixture if
            // there was a swap.
            EXPECT_EQ(player().shelvesHold.Get(), c.otherInHand ? other : offered);
        }
        h.Restart();
    }
}

TEST_F(FixtureSale, ACageBoughtAgainAfterARestartStartsEmpty) {
    Start();
    Shelves* cage = StandCage({6.0f, -0.15f, 6.0f});
    ASSERT_NE(cage, nullptr);
    ASSERT_NE(PetInto(cage), nullptr);
    Lift(cage);
    OpenSale();
    panel().OnClickSell();

    Restart();
    const std::size_t standing = gc().listShelves.size();
    gc().SpawnShelves(kCageTemplate);
    Shelves* again = player().shelvesHold.Get();
    ASSERT_NE(again, nullptr);
    for (auto& r : again->listRack) {
        EXPECT_TRUE(r->IsEmpty());
        // The slot itself must be empty; a unit that is merely switched off would fail.
        for (auto& unit : r->listGoodsObj) EXPECT_FALSE(unit) << "no unit left in a slot";
        EXPECT_TRUE(std::all_of(r->listSlotGoods.begin(), r->listSlotGoods.end(),
                                [](GoodsType t) { return t == GoodsType::Null; }));
    }
    // One saved record per rack, so the loop below covers every rack of the cage.
    ASSERT_EQ(again->dataShelves->dataRacks.size(), again->listRack.size());
    for (auto& d : again->dataShelves->dataRacks) {
        EXPECT_EQ(d->goodsType, GoodsType::Null);
        EXPECT_EQ(d->quantityCurrent, 0);
    }
    EXPECT_EQ(gc().listShelves.size(), standing) << "the sold cage did not come back";
    // Only log lines that name shelves or fixtures count here. The search is case-sensitive, and
    // other lines are let through.
    for (const std::string& line : errors) {
        EXPECT_EQ(line.find("Shelves"), std::string::npos) << line;
        EXPECT_EQ(line.find("fixture"), std::string::npos) << line;
    }
}

} // namespace
} // namespace gametest
