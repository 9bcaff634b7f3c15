// The licences tab in the game scene: licence rows bought once for money at their level, and the
// store expansions bought strictly in order, each moving the side wall out with the customers'
// navigation following at once.
#include "ShopTestSupport.h"
#include "StoreSceneSupport.h"

#include "engine/PlayerPrefs.h"
#include "engine/nav/NavMesh.h"
#include "engine/ui/UiTest.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/BtnExpansion.h"
#include "game/world/Btn_Licenses.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/Licenses_Expansion_Store.h"
#include "game/world/PanelShop.h"
#include "game/world/Product_Pets_Furniture.h"
#include "game/world/SlotsItems.h"
#include "scenes/ShopBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Tovanix;
using engine::PlayerPrefs;

namespace {

// Height of the points inside the store; the two street points lie 0.05 lower, at -0.2.
constexpr float kFloor = -0.15f;
// The usual starting point of a walk. The store points share z 2 and differ only in x, so a wall
// that stands between two of them decides alone whether the walk succeeds.
const engine::Vector3 kInside{2.0f, kFloor, 2.0f};
// Behind the unexpanded side wall (x 14), inside the first expansion's (x 20).
const engine::Vector3 kFirstExpansionFloor{17.0f, kFloor, 2.0f};
// Behind the first expansion's wall.
const engine::Vector3 kSecondExpansionFloor{23.0f, kFloor, 2.0f};
// On the pavement before the door, and under the first house across it.
const engine::Vector3 kStreet{-10.0f, -0.2f, 2.0f};
const engine::Vector3 kInsideAHouse{-22.0f, -0.2f, -22.0f};

// Drives the tab in the real game scene. The helpers go through the singletons on each call, so
// after a restart or a crash they reach the newly loaded rows; a reference to a row taken before
// that must be fetched again.
class Licences : public gametest::RealStoreTest {
protected:
    // The tutorial done, so the store is the player's; `level` is the store level.
    void StartAt(int level) {
        // These keys have to be written before Start, which loads the scene that reads them. Hint
        // step 0 also matters to the purchases below: at that step a tap on the hint's row leaves
        // the hint where it is.
        PlayerPrefs::SetInt("Tutorials", 1);
        PlayerPrefs::SetInt("SaveNumberTut", 0);
        PlayerPrefs::SetInt("SaveLevel", level);
        Start();
    }
    // The tab sleeps until the window first shows it: reached through the panel.
    static Licenses_Expansion_Store& tab() { return *PanelShop::ins->licenses; }
    static GameController& gc() { return *GameController::ins; }
    // Licences count from 0 and expansions from 1, as their object names do: licence(2) is
    // License2 at position 2, expansion(1) is Expansion1 at position 0. expansion(0) would index
    // out of range.
    static Btn_Licenses& licence(int i) { return *tab().listBtnlicenses[std::size_t(i)]; }
    static BtnExpansion& expansion(int n) { return *tab().listBtnExpansions[std::size_t(n - 1)]; }
    // UpdateMoney adds to the balance, so it is zeroed first: SetMoney(600) gives 600 whatever the
    // start or an earlier pass left.
    static void SetMoney(float money) {
        gc().moneyCurrent = 0.0f;
        gc().UpdateMoney(money);
    }
    // The window on tab 1, as the HUD shows it; `expansions` switches to the second sub-tab.
    void OpenTab(bool expansions) {
        // Opening the page again also has the rows judged again, which tests rely on after they
        // change the level in memory. The ASSERT below leaves only this helper when it fails; the
        // calling test goes on.
        PanelShop::ins->objPanelShop->SetActive(true);
        PanelShop::ins->OnClickBtnPage(1);
        h.Frames(1);
        if (expansions) {
            ASSERT_TRUE(Click("BtnExpansion")) << engine::UiTest::lastRefusal();
            h.Frames(1);
        }
    }
    // Goes through the UI as a tap does, so it returns false for a button that is hidden or cannot
    // be pressed, and lastRefusal then tells why. Tests that need to get past this call the row's
    // own methods.
    static bool Click(const std::string& underPage) {
        return engine::UiTest::Click("HUD/PanelShop/Window/PageLicenses/" + underPage);
    }
    static std::string LicencePath(int i) { return "List/Content/License" + std::to_string(i) + "/BtnPurchase"; }
    static std::string ExpansionPath(int n) { return "Expansions/Content/Expansion" + std::to_string(n) + "/BtnPurchase"; }
    // A button that was never wired counts as not shown, so callers may pass the reference without
    // a null check.
    static bool Shown(const engine::Ref<engine::Button>& b) { return b && b->gameObject()->activeSelf(); }
    // A purchase button that is visible but greyed out is not an offer. Shown comes first because
    // it also guards the dereference after it.
    static bool OnOffer(BtnExpansion& row) { return Shown(row.btnPurchase) && row.btnPurchase->interactable(); }
    // A path that ends short of its goal can still be a found path, so only a complete one counts.
    // Without the status check a walk stopped by a wall could pass as walkable.
    static bool Walkable(const engine::Vector3& from, const engine::Vector3& to) {
        engine::NavMeshPath path;
        return engine::NavMesh::CalculatePath(from, to, path) && path.status == engine::NavMeshPathStatus::Complete;
    }
    // The index of the one wall set that is up, or -1 when none or several are. With sets 0 and 1
    // both active the count is 2 and the result -1, so expecting 1 also proves that set 0 was
    // taken down.
    static int StandingWallSet() {
        int standing = -1, count = 0;
        for (std::size_t i = 0; i < gc().listWall.size(); ++i)
            if (gc().listWall[i]->activeSelf()) {
                standing = int(i);
                ++count;
            }
        return count == 1 ? standing : -1;
    }
    // Returns null when no tile carries the type, so callers test the pointer before they read
    // isUnlock.
    static SlotsItems* Tile(GoodsType type) {
        for (auto& t : PanelShop::ins->product->listSlotsItems)
            if (t && t->goodsType == type) return t.Get();
        return nullptr;
    }
};

} // namespace

// --- the rows as they start --------------------------------------------------------------

TEST_F(Licences, WithNoKeysTheStarterLicencesAreOwnedAndOnlyExpansionOneIsOfferedAtItsLevel) {
    StartAt(3);
    OpenTab(false);
    EXPECT_TRUE(tab().objLicenses->activeSelf());
    EXPECT_FALSE(tab().objExpanion->activeSelf());
    for (std::size_t i = 0; i < tab().listBtnlicenses.size(); ++i) {
        SCOPED_TRACE("licence " + std::to_string(i));
        // A row with indexLicenses 0 is a starter licence and owned without any saved key. The
        // others keep the locked face at every level and gain the purchase button as well once the
        // level is reached, here 3.
        Btn_Licenses& row = licence(int(i));
        const bool owned = row.indexLicenses == 0;
        EXPECT_EQ(Shown(row.btnOwned), owned);
        EXPECT_EQ(Shown(row.btnUnlock), !owned);
        EXPECT_EQ(Shown(row.btnPurchase), !owned && row.lv <= 3);
        EXPECT_EQ(row.txtPrice->text(), "$" + std::to_string(tab().listPriceLcenses[i]));
        EXPECT_EQ(row.txtLv->text(), "Shop lv" + std::to_string(tab().listtxtLvLcenses[i]));
    }
    // The row the licence hint points at is within reach once the store reaches level 2.
    EXPECT_EQ(licence(2).lv, 2);
    EXPECT_FALSE(Shown(licence(2).btnOwned));

    // Set 0 is the store as it starts and set n the one expansion n puts up, so three expansions
    // need four sets.
    ASSERT_EQ(tab().listBtnExpansions.size(), gc().listWall.size() - 1) << "one expansion per wall set beyond the first";
    struct Case {
        int level;
        bool firstOffered;
    };
    // Checks both sides of the threshold: with expansion 1 at level 3 the cases are levels 1, 2
    // and 3, and only the last may offer it.
    for (const Case c : {Case{1, false}, Case{tab().listTxtLv[0] - 1, false}, Case{tab().listTxtLv[0], true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        gc().levelStore = c.level;
        OpenTab(true);
        EXPECT_TRUE(tab().objExpanion->activeSelf());
        EXPECT_FALSE(tab().objLicenses->activeSelf());
        EXPECT_EQ(tab().NextExpansion(), 1);
        for (int n = 1; n <= int(tab().listBtnExpansions.size()); ++n) {
            SCOPED_TRACE("expansion " + std::to_string(n));
            BtnExpansion& row = expansion(n);
            EXPECT_EQ(row.index, n);
            EXPECT_EQ(OnOffer(row), n == 1 && c.firstOffered);
            EXPECT_FALSE(Shown(row.btnOwned));
            // Unlike a licence's, the locked face of an expansion cannot be pressed at any of
            // these levels, whether the level or the order holds the row back.
            if (!OnOffer(row)) {
                EXPECT_TRUE(Shown(row.btnUnlock));
                EXPECT_FALSE(row.btnUnlock->interactable());
            }
            EXPECT_EQ(row.txtPrice->text(), "$" + std::to_string(tab().listPrice[std::size_t(n - 1)]));
            EXPECT_EQ(row.txtLv->text(), "Shop lv" + std::to_string(tab().listTxtLv[std::size_t(n - 1)]));
        }
        // Tab 1 always opens on the licence list.
        PanelShop::ins->OnClickBtnPage(1);
        EXPECT_TRUE(tab().objLicenses->activeSelf());
        EXPECT_FALSE(tab().objExpanion->activeSelf());
    }
    EXPECT_EQ(StandingWallSet(), 0);
    for (auto& r : tab().listBtnExpansions) EXPECT_TRUE(r->hasWallSet) << r->index;
    // The search text "icence" leaves out the first letter so that it finds the word with a
    // capital or a small one.
    for (const std::string& e : errors) {
        EXPECT_EQ(e.find("expansion"), std::string::npos) << e;
        EXPECT_EQ(e.find("icence"), std::string::npos) << e;
    }
}

// --- licences ----------------------------------------------------------------------------

TEST_F(Licences, ALicenceOf500BoughtWith600LeavesOneHundredUnlocksItsTilesAndSurvivesAKill) {
    StartAt(2);
    SetMoney(600.0f);
    OpenTab(false);
    // A copy, not a reference: the row goes away with its scene at the crash, and the list is
    // needed again afterwards.
    const std::vector<GoodsType> goods = licence(2).listGoodsTypesProduct;
    ASSERT_EQ(licence(2).price, 500);
    // The tile must be locked beforehand, or finding it unlocked after the purchase would prove
    // nothing.
    ASSERT_TRUE(Tile(goods.front()) && !Tile(goods.front())->isUnlock);
    ASSERT_TRUE(Click(LicencePath(2))) << engine::UiTest::lastRefusal();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 100.0f);
    for (GoodsType t : goods) EXPECT_TRUE(Tile(t) && Tile(t)->isUnlock) << GoodsTypeName(t);
    EXPECT_TRUE(Shown(licence(2).btnOwned));
    EXPECT_FALSE(Shown(licence(2).btnPurchase)) << "an owned licence is not for sale again";

    // No frame runs between the tap and the kill, so the money and the licence must have reached
    // the disk within the purchase itself. The checks after it read the reloaded scene first, then
    // the row's face once the tab is open.
    Crash();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 100.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("UnlockLicensesLicenses2"), 1);
    for (GoodsType t : goods) EXPECT_TRUE(Tile(t) && Tile(t)->isUnlock) << GoodsTypeName(t);
    OpenTab(false);
    EXPECT_TRUE(Shown(licence(2).btnOwned));
    EXPECT_FALSE(Shown(licence(2).btnPurchase));
}

TEST_F(Licences, AnOwnedLicenceTappedOrBoughtAgainChangesNothing) {
    StartAt(2);
    // Enough for three purchases at 500. After the first one 1000 is left, so a refusal further
    // down cannot come from a lack of money.
    SetMoney(1500.0f);
    OpenTab(false);
    ASSERT_TRUE(Click(LicencePath(2))) << engine::UiTest::lastRefusal();
    // Copies taken after the first purchase. A second one that went through would add its goods
    // again and show up here or in the saved text, even if the balance happened to stay the same.
    const auto products = PanelShop::ins->dataSaveGoodsInLicenses.listLicensesProduct;
    const auto pets = PanelShop::ins->dataSaveGoodsInLicenses.listLicensesPet;
    const std::string saved = PlayerPrefs::GetString(PanelShop::kSaveKey);
    const float money = gc().moneyCurrent;

    EXPECT_FALSE(Click(LicencePath(2))) << "the purchase button is gone from an owned row";
    // Each layer has to refuse by itself: the hidden button, the handler behind it, and Buy, which
    // the handler's checks do not protect when it is called directly.
    licence(2).OnClickPurchase(); // a tap that reaches it anyway
    EXPECT_FALSE(licence(2).Buy());
    // The starter rows are owned from the first start: the developer's unlock-all passes them too.
    EXPECT_FALSE(licence(0).Buy());
    EXPECT_FALSE(licence(1).Buy());
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money);
    EXPECT_EQ(PanelShop::ins->dataSaveGoodsInLicenses.listLicensesProduct, products);
    EXPECT_EQ(PanelShop::ins->dataSaveGoodsInLicenses.listLicensesPet, pets);
    EXPECT_EQ(PlayerPrefs::GetString(PanelShop::kSaveKey), saved);
}

TEST_F(Licences, TheLockedFaceBuysNothingBelowOrAtTheRowsLevel) {
    for (int level : {1, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        StartAt(level);
        SetMoney(5000.0f);
        OpenTab(false);
        Btn_Licenses& row = licence(3);
        ASSERT_EQ(row.lv, 3);
        // From the row's level on the locked face can be pressed, so at level 3 a real tap could
        // land on it. That is why the test covers the level itself and not only the one below.
        EXPECT_EQ(row.btnUnlock->interactable(), level >= row.lv);
        row.btnUnlock->onClick().Invoke(); // as if it were reachable
        EXPECT_EQ(row.statusUnlock, 0);
        EXPECT_FALSE(PlayerPrefs::HasKey("UnlockLicensesPetLicenses3"));
        EXPECT_FLOAT_EQ(gc().moneyCurrent, 5000.0f);
        EXPECT_FALSE(Tile(row.listGoodsTypesProduct.front())->isUnlock);
        // A clean quit before the next pass. Nothing was bought, so the row is still locked then,
        // and StartAt and SetMoney overwrite the level and the balance.
        h.Restart();
    }
}

TEST_F(Licences, ShortOfMoneyTheToastAndTheOfferShowAndNothingIsBought) {
    struct Case {
        const char* what;
        bool expansionRow;
    };
    for (const Case c : {Case{"licence", false}, Case{"expansion", true}}) {
        SCOPED_TRACE(c.what);
        // Level 3 is enough for both rows, which leaves the money as the only reason to refuse.
        StartAt(3);
        const int price = c.expansionRow ? expansion(1).price : licence(2).price;
        // Half a unit short: for the licence at 500 this is 499.5. A check that rounded the
        // balance to a whole number could take it for 500 and sell.
        SetMoney(float(price) - 0.5f);
        OpenTab(c.expansionRow);
        // Cleared after the start so that only the tap below can set them.
        UIInGame::ins->isOutOfMoney = false;
        UIInGame::ins->lastToastId = -1;
        ASSERT_TRUE(Click(c.expansionRow ? ExpansionPath(1) : LicencePath(2))) << engine::UiTest::lastRefusal();
        EXPECT_EQ(UIInGame::ins->lastToastId, 5);
        EXPECT_TRUE(UIInGame::ins->isOutOfMoney);
        EXPECT_FLOAT_EQ(gc().moneyCurrent, float(price) - 0.5f);
        // Both keys are checked in both cases, so neither row may be saved as bought when the
        // other one is tapped.
        EXPECT_FALSE(PlayerPrefs::HasKey("UnlockExpansion1"));
        EXPECT_FALSE(PlayerPrefs::HasKey("UnlockLicensesLicenses2"));
        EXPECT_EQ(StandingWallSet(), 0);
        EXPECT_EQ(tab().NextExpansion(), 1);
        h.Restart();
    }
}

TEST_F(Licences, TheHintsRowJumpsToItsLastStepOnlyWhileTheHintRuns) {
    struct Case {
        int step;
        int after;   // the step after the tap
        bool closes; // the hint's closing panel comes up
    };
    // Past its end (37) the hint is over: the row's button only buys and nothing of the hint replays.
    for (const Case c : {Case{0, 0, false}, Case{1, 37, true}, Case{34, 37, true}, Case{36, 37, true}, Case{37, 37, false}}) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        StartAt(2);
        SetMoney(0.0f); // the jump comes before the money check
        OpenTab(false);
        Tutorial* tut = Tutorial::Current();
        ASSERT_NE(tut, nullptr);
        // Entry 20 is the closing panel read below, so the list must reach beyond it.
        ASSERT_GT(tut->listPanelTut.size(), 20u);
        // The closing panel waits while the day strip shows its start-of-day line.
        for (auto& line : InforNewDay::ins->listObjInfor)
            if (line) line->SetActive(false);
        // Set in the running tutorial, after the load. Any step tried from 1 to 36 goes straight
        // to 37 without passing those between, while 0 and 37 stay put.
        tut->numberTut = c.step;
        licence(2).OnClickPurchase();
        h.Frames(1);
        EXPECT_EQ(tut->numberTut, c.after);
        EXPECT_EQ(tut->listPanelTut[20]->activeSelf(), c.closes);
        // With no money the purchase fails even where the hint jumps, so the row is still unowned
        // when the next case starts.
        EXPECT_EQ(licence(2).statusUnlock, 0);
        h.Restart();
    }
}

// --- expansions --------------------------------------------------------------------------

TEST_F(Licences, ExpansionsAreBoughtStrictlyInOrderEachMovingTheWallOut) {
    // Level and money are ample for every row, so only the order can make one refuse.
    StartAt(20);
    SetMoney(100000.0f);
    OpenTab(true);
    const int rows = int(tab().listBtnExpansions.size());
    ASSERT_GE(rows, 2);
    for (int next = 1; next <= rows; ++next) {
        SCOPED_TRACE("next " + std::to_string(next));
        // Every other row refuses, whichever way it is reached.
        for (int n = 1; n <= rows; ++n) {
            // With three rows and next at 2, row 1 refuses because it is owned and row 3 because
            // it comes too early. Each is tried by tap, by handler and by Buy, and set 1 must stay
            // up throughout.
            if (n == next) continue;
            const float money = gc().moneyCurrent;
            EXPECT_FALSE(OnOffer(expansion(n))) << n;
            EXPECT_FALSE(Click(ExpansionPath(n))) << n;
            expansion(n).OnClickPurchase();
            EXPECT_FALSE(expansion(n).Buy()) << n;
            EXPECT_FLOAT_EQ(gc().moneyCurrent, money);
            EXPECT_EQ(StandingWallSet(), next - 1);
        }
        EXPECT_TRUE(OnOffer(expansion(next)));
        const float money = gc().moneyCurrent;
        ASSERT_TRUE(Click(ExpansionPath(next))) << engine::UiTest::lastRefusal();
        EXPECT_FLOAT_EQ(gc().moneyCurrent, money - float(expansion(next).price));
        EXPECT_EQ(StandingWallSet(), next);
        // The next number runs one ahead of the walls: after expansion 2 its own key is 1,
        // UnlockNumvberExpansion is 3 and SaveExpansionStore is 2. The key's spelling is what
        // saves contain, so it must not be changed.
        EXPECT_EQ(PlayerPrefs::GetInt("UnlockExpansion" + std::to_string(next)), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("UnlockNumvberExpansion"), next + 1);
        EXPECT_EQ(PlayerPrefs::GetInt("SaveExpansionStore"), next);
        EXPECT_TRUE(Shown(expansion(next).btnOwned));
        EXPECT_FALSE(Shown(expansion(next).btnPurchase));
    }
    Restart();
    EXPECT_EQ(StandingWallSet(), rows);
    OpenTab(true);
    for (int n = 1; n <= rows; ++n) {
        EXPECT_TRUE(Shown(expansion(n).btnOwned)) << n;
        EXPECT_FALSE(OnOffer(expansion(n))) << n;
    }
}

TEST_F(Licences, TheNextExpansionWaitsForItsLevelAfterTheOneBefore) {
    StartAt(3);
    SetMoney(100000.0f);
    OpenTab(true);
    // Expansion 2 must ask more than the current level, or the refusal below would not be the
    // level's doing.
    ASSERT_LT(gc().levelStore, expansion(2).lv);
    ASSERT_TRUE(Click(ExpansionPath(1))) << engine::UiTest::lastRefusal();
    EXPECT_FALSE(OnOffer(expansion(2))) << "expansion 2 asks a higher level";
    expansion(2).OnClickPurchase();
    EXPECT_EQ(StandingWallSet(), 1);
    // Raising the level does not refresh the rows by itself; opening the tab does. Expansion 3
    // stays closed afterwards because expansion 2 is offered but not yet bought.
    gc().levelStore = expansion(2).lv;
    OpenTab(true);
    EXPECT_TRUE(OnOffer(expansion(2)));
    EXPECT_FALSE(OnOffer(expansion(3)));
}

TEST_F(Licences, CustomersCanWalkOntoTheNewFloorAtOnceAndAfterARestart) {
    StartAt(3);
    SetMoney(100000.0f);
    h.Seconds(1.0); // the player stands inside: the street's houses are hidden
    ASSERT_FALSE(gc().listHouse.front()->activeSelf());
    OpenTab(true);
    ASSERT_TRUE(engine::NavMeshWorld::Get().isBaked());
    // A walk that must work, to x 10 on this side of the wall at x 14. It shows that the
    // navigation answers at all, so the failure that follows can be put down to the wall.
    EXPECT_TRUE(Walkable(kInside, {10.0f, kFloor, 2.0f}));
    EXPECT_FALSE(Walkable(kInside, kFirstExpansionFloor)) << "the unexpanded store's wall stands in the way";
    // No frame may be run between this tap and the walks after it: the wall has to move in the
    // navigation within the purchase, not at some later update.
    ASSERT_TRUE(Click(ExpansionPath(1))) << engine::UiTest::lastRefusal();
    EXPECT_TRUE(Walkable(kInside, kFirstExpansionFloor)) << "in the same frame as the purchase";
    EXPECT_TRUE(Walkable(kStreet, kFirstExpansionFloor)) << "from the street through the door";
    EXPECT_FALSE(Walkable(kInside, kSecondExpansionFloor));
    EXPECT_FALSE(Walkable(kStreet, kInsideAHouse)) << "a hidden house still stands in the navigation";
    // Nothing is bought again in these passes, so the wall set and the walkable floor have to come
    // back from the saved expansion alone.
    for (bool crashed : {false, true}) {
        SCOPED_TRACE(crashed ? "after a kill" : "after a restart");
        if (crashed)
            Crash();
        else
            Restart();
        EXPECT_EQ(StandingWallSet(), 1);
        EXPECT_TRUE(Walkable(kInside, kFirstExpansionFloor));
        EXPECT_FALSE(Walkable(kInside, kSecondExpansionFloor));
    }
}

TEST_F(Licences, AKillRightAfterBuyingAnExpansionKeepsTheExpansionAndItsPayment) {
    StartAt(3);
    SetMoney(2000.0f);
    OpenTab(true);
    // Kept as a number because the row it comes from does not outlive the crash.
    const int price = expansion(1).price;
    ASSERT_TRUE(Click(ExpansionPath(1))) << engine::UiTest::lastRefusal();
    Crash();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 2000.0f - float(price));
    EXPECT_EQ(StandingWallSet(), 1);
    EXPECT_EQ(tab().NextExpansion(), 2);
    OpenTab(true);
    EXPECT_TRUE(Shown(expansion(1).btnOwned));
    EXPECT_FALSE(OnOffer(expansion(1)));
    EXPECT_FALSE(OnOffer(expansion(2))) << "level 3 is below expansion 2's";
}

TEST_F(Licences, TheDevelopersUnlockAllLandsEveryExpansionOnItsOwnFlush) {
    StartAt(1);
    // Buy keeps the order but not the level: level 1 is below every row's, and each still
    // succeeds. The list therefore has to be walked from expansion 1 upwards, as a row bought
    // before its turn returns false.
    for (auto& r : tab().listBtnExpansions) EXPECT_TRUE(r->Buy()) << r->index; // the tab never shown
    const int rows = int(tab().listBtnExpansions.size());
    Crash();
    // Read before the tab wakes and squares its number with the walls.
    EXPECT_EQ(PlayerPrefs::GetInt("UnlockNumvberExpansion"), rows + 1);
    EXPECT_EQ(PlayerPrefs::GetInt("SaveExpansionStore"), rows);
    for (int n = 1; n <= rows; ++n) EXPECT_EQ(PlayerPrefs::GetInt("UnlockExpansion" + std::to_string(n)), 1) << n;
    EXPECT_EQ(StandingWallSet(), rows);
    EXPECT_TRUE(Walkable(kInside, kSecondExpansionFloor));
}

TEST_F(Licences, ANextNumberBehindTheStandingWallsOffersTheOneAfterThem) {
    // An older save that knows the walls but not the next number.
    PlayerPrefs::SetInt("SaveExpansionStore", 2);
    // Written before the start, with UnlockNumvberExpansion left out. Two expansions stand, so the
    // next number must come out as 3; a plain default of 1 would put expansion 1 on sale a second
    // time.
    PlayerPrefs::SetInt("UnlockExpansion1", 1);
    PlayerPrefs::SetInt("UnlockExpansion2", 1);
    StartAt(20);
    SetMoney(100000.0f);
    OpenTab(true);
    EXPECT_EQ(tab().NextExpansion(), 3);
    EXPECT_FALSE(OnOffer(expansion(1)));
    EXPECT_FALSE(OnOffer(expansion(2)));
    EXPECT_TRUE(OnOffer(expansion(3)));
    EXPECT_EQ(StandingWallSet(), 2);
}

// --- authored data -----------------------------------------------------------------------

namespace {

class ExpansionFile : public shoptest::ShopTest {
protected:
    // Each call overwrites the same file. The stream is a temporary and closes at the end of its
    // statement, so the text is on disk before the path is returned.
    std::filesystem::path Write(const std::string& text) {
        const std::filesystem::path file = H().dataDir() / "expansions.json";
        std::ofstream(file) << text;
        return file;
    }
    bool Errored(const std::string& part) const {
        return std::any_of(errorLines.begin(), errorLines.end(), [&](const std::string& e) { return e.find(part) != std::string::npos; });
    }
    // The hook captures nothing and finds the fixture through the pointer passed along with it. An
    // error is also at least a warning, so it lands in both lists, while a plain warning stays out
    // of errorLines.
    void SetUp() override {
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                auto* t = static_cast<ExpansionFile*>(self);
                if (level >= engine::LogLevel::Warning) t->warnings.emplace_back(m);
                if (level >= engine::LogLevel::Error) t->errorLines.emplace_back(m);
            },
            this);
    }
    std::vector<std::string> errorLines;
};

// Compares row by row in order. Passing both end iterators makes lists of different length unequal
// instead of reading past the shorter one.
bool SameRows(const std::vector<scenes::ShopExpansionRow>& a, const std::vector<scenes::ShopExpansionRow>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.price == y.price && x.level == y.level; });
}

} // namespace

TEST_F(ExpansionFile, TheAuthoredRowsRiseInPriceAndLevel) {
    const auto rows = scenes::LoadExpansionRows(scenes::ExpansionRowsPath());
    // The streamed front() is evaluated only when the check fails, which is when the list has an
    // entry.
    EXPECT_TRUE(errorLines.empty()) << errorLines.front();
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i].price, rows[i - 1].price);
        EXPECT_GT(rows[i].level, rows[i - 1].level);
    }
    EXPECT_GT(rows.front().level, 2) << "the licence hint's level offers no expansion";
}

TEST_F(ExpansionFile, AFileThatCannotBeUsedIsAnErrorAndTheBuiltInRowsStand) {
    struct Case {
        const char* text;
        const char* why;
    };
    // Each text breaks one rule and is paired with a part of the error it must cause. Where the
    // first row is good and the second lacks its level, the good row is dropped too: a file is
    // used whole or not at all.
    const Case cases[] = {
        {"{ \"expansions\": [ { \"price\": 100, ", "not valid JSON"},
        {"[ { \"price\": 100, \"level\": 2 } ]", "no \"expansions\" list"},
        {"{ \"expansions\": [] }", "the list is empty"},
        {"{ \"expansions\": [ 5 ] }", "expansion 1 is not an object"},
        {"{ \"expansions\": [ { \"price\": \"100\", \"level\": 2 } ] }", "\"price\" is missing"},
        {"{ \"expansions\": [ { \"price\": 100, \"level\": 2 }, { \"price\": 200 } ] }", "expansion 2: \"level\""},
        {"{ \"expansions\": [ { \"price\": 100.5, \"level\": 2 } ] }", "not a whole number"},
        {"{ \"expansions\": [ { \"price\": -1, \"level\": 2 } ] }", "a negative price"},
        {"{ \"expansions\": [ { \"price\": 100, \"level\": 0 } ] }", "a level below 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each case, so an error found below belongs to this text and not to the one
        // before.
        errorLines.clear();
        EXPECT_TRUE(SameRows(scenes::LoadExpansionRows(Write(c.text)), scenes::BuiltInExpansionRows()));
        EXPECT_TRUE(Errored(c.why)) << (errorLines.empty() ? "no error" : errorLines.front());
        EXPECT_TRUE(Errored("the built-in expansions stand"));
    }
    errorLines.clear();
    EXPECT_TRUE(SameRows(scenes::LoadExpansionRows(H().dataDir() / "missing.json"), scenes::BuiltInExpansionRows()));
    EXPECT_TRUE(Errored("cannot be opened"));

    errorLines.clear();
    // The level rises from 2 to 4 while the price falls from 10 to 5. The rows are used as
    // written, not replaced by the built-in ones.
    const auto rows = scenes::LoadExpansionRows(Write("{ \"expansions\": [ { \"price\": 10, \"level\": 2 }, { \"price\": 5, \"level\": 4 } ] }"));
    EXPECT_TRUE(SameRows(rows, {{10, 2}, {5, 4}})) << "a falling price is only a warning";
    EXPECT_TRUE(errorLines.empty());
    EXPECT_TRUE(Warned("asks less than the one before it"));
}

// An expansion row beyond the store's wall sets: an error at start, never on offer, never bought.
TEST_F(ExpansionFile, ARowWithoutAWallSetIsAnErrorAtStartAndCannotBeBought) {
    shoptest::ExtraBuilder() = [](engine::Scene&) {
        using engine::GameObject;
        // Nothing is awake yet: the singletons are not set.
        Licenses_Expansion_Store* t = GameObject::Find("HudCanvas/PanelShop")->GetComponent<PanelShop>()->licenses.Get();
        auto* hub = GameObject::Find("GameController")->GetComponent<GameController>();
        // Two sets serve one expansion: expansion 1 puts up set 1, while expansion 2 would need
        // set 2, which does not exist.
        for (int i = 0; i < 2; ++i) hub->listWall.emplace_back(GameObject::Create("Walls" + std::to_string(i)));
        for (int i = 0; i < 2; ++i) {
            auto* row = GameObject::Create("Expansion" + std::to_string(i + 1), t->gameObject()->transform())
                            ->AddComponent<BtnExpansion>();
            row->btnPurchase = engine::Ui::CreateButton("BtnPurchase", row->transform(), {0, 0}, {10, 10});
            row->btnUnlock = engine::Ui::CreateButton("BtnUnlock", row->transform(), {0, 0}, {10, 10});
            row->btnOwned = engine::Ui::CreateButton("BtnOwned", row->transform(), {0, 0}, {10, 10});
            t->listBtnExpansions.emplace_back(row);
            // Prices and levels are matched to rows by position, so each row adds one entry to
            // both lists before SetupRows reads them.
            t->listPrice.push_back(100);
            t->listTxtLv.push_back(1);
        }
        t->SetupRows();
        // As the game scene does once its walls stand.
        t->CheckWallSets(int(hub->listWall.size()));
    };
    MarkTutorialComplete();
    LoadAndStart();
    Licenses_Expansion_Store& t = *shop().licenses;
    EXPECT_TRUE(Errored("expansion 2 has no wall set"));
    EXPECT_FALSE(Errored("expansion 1 has no wall set"));
    SetMoney(1000.0f);
    // This test never opens the tab, so it has the rows judged by hand, here and again after the
    // purchase.
    t.CheckUnlock();
    ASSERT_TRUE(t.listBtnExpansions[0]->btnPurchase->interactable());
    t.listBtnExpansions[0]->OnClickPurchase();
    EXPECT_EQ(gc().indexExpansionStore, 1);
    // Expansion 2 is now next in order, its level 1 is reached and 900 covers its price of 100.
    // Only the missing wall set is left to refuse it.
    EXPECT_EQ(t.NextExpansion(), 2);
    t.CheckUnlock();
    BtnExpansion& row = *t.listBtnExpansions[1];
    EXPECT_FALSE(row.btnPurchase->interactable());
    row.OnClickPurchase();
    EXPECT_FALSE(row.Buy());
    EXPECT_EQ(gc().indexExpansionStore, 1);
    // 1000 less a single payment of 100: the refused row has taken nothing.
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 900.0f);
    EXPECT_FALSE(PlayerPrefs::HasKey("UnlockExpansion2"));
}
