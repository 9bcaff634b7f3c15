// The catalogue window: tiles made from the licence rows and locked by licence and tutorial, the
// cart with its 1 to 10 boxes per type, its total and 20 % coupon, and the purchase that queues
// one delivery per box.
#include "KillSupport.h"
#include "ShopTestSupport.h"

#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/UiTest.h"

using namespace shoptest;
using engine::PlayerPrefs;

namespace {

// Drives the shop window of a small test store mostly by clicking its buttons by canvas path, then
// reads the result back from tiles, cart rows, cart entries, the delivery queue and the stored
// preferences. A typical test seeds preferences, starts the game, sets the money, opens the shop,
// fills the cart and presses a button. That order matters, because tiles, cart and coupon take
// their state when they are shown or changed. Preferences outlive a restart of the harness, so
// tests that need a new game for each case wipe them at the end of the pass.
class ShopCart : public ShopTest {
protected:
    // Checks each part of the locked look and is not the negation of Unlocked. A tile with, say, a
    // dead price button but live plus and minus satisfies neither, so a half-applied lock fails
    // whichever helper a test uses.
    static bool Locked(SlotsItems* t) {
        return !t->isUnlock && !t->btnPrice->interactable() && !t->btnPlus->interactable() &&
               !t->btnMinus->interactable() && !t->txtPrice->gameObject()->activeSelf() &&
               t->txtLicenses->gameObject()->activeSelf() && t->txtLicenses->text() == "No Licenses";
    }
    static bool Unlocked(SlotsItems* t) {
        return t->isUnlock && t->btnPrice->interactable() && t->btnPlus->interactable() && t->btnMinus->interactable() &&
               t->txtPrice->gameObject()->activeSelf() && !t->txtLicenses->gameObject()->activeSelf();
    }
    // Reads the stored text, not the panel's memory, so comparing the two shows that a change was
    // really written. A failed parse marks the test as failed but does not stop it; the caller
    // then gets whatever the struct holds.
    static DataSaveGoodsInLicenses SavedLists() {
        DataSaveGoodsInLicenses saved;
        EXPECT_TRUE(engine::JsonUtility::FromJson(PlayerPrefs::GetString(PanelShop::kSaveKey), saved));
        return saved;
    }
    // The index is 0 for products, 1 for pets and 2 for furniture, and it is not range checked. A
    // failed ASSERT in a void helper leaves only that helper, so the calling test runs on after
    // the failure is recorded.
    void ShowCategory(int index) {
        const char* buttons[] = {"BtnProducts", "BtnPets", "BtnFurniture"};
        ASSERT_TRUE(Click(std::string("PanelShop/Window/PageShop/Categories/") + buttons[index]))
            << engine::UiTest::lastRefusal();
        Frames(1); // a page shown for the first time starts its tiles in the next frame
    }
    // `boxes` on the tile (through its plus button), then into the cart.
    void AddToCart(GoodsType type, int boxes) {
        ShowCategory(IsFixtureType(type) ? 2 : GameController::IsPet(type) ? 1 : 0);
        // Counts from 1 because a freshly shown tile already stands at one box: 3 boxes take two
        // presses of plus. The tile keeps its number after adding, so a second call on a tile that
        // is still showing presses plus from that number, not from one.
        for (int i = 1; i < boxes; ++i) ASSERT_TRUE(Click(TilePath(type) + "/BtnPlus")) << engine::UiTest::lastRefusal();
        ASSERT_TRUE(Click(TilePath(type) + "/BtnPrice")) << engine::UiTest::lastRefusal();
        Frames(1);
    }
    static int LastToast() { return UIInGame::ins->lastToastId; }
};

} // namespace

// --- tiles and licences -------------------------------------------------------------------

TEST_F(ShopCart, StarterLicencesUnlockTheirTilesOnTheFirstStartAndAfterARestart) {
    // The order of the passes matters: the second one reads what the first one stored. Checking
    // the same facts in both shows that the starter licences are granted on a new store and come
    // back from a used one.
    for (bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "restored start" : "first start");
        if (restarted)
            Restart();
        else
            LoadAndStart();
        EXPECT_EQ(shop().dataSaveGoodsInLicenses.listLicensesProduct, (std::vector<GoodsType>{GoodsType::Fish, GoodsType::Bone}));
        EXPECT_EQ(shop().dataSaveGoodsInLicenses.listLicensesPet, std::vector<GoodsType>{GoodsType::Capybara});
        EXPECT_EQ(SavedLists().listLicensesProduct, shop().listLicensesProduct);
        // The two dry racks are named by no licence row; they come from the furniture list of the
        // layout and must be open from the start, like the starter goods.
        for (GoodsType t : {GoodsType::Fish, GoodsType::Bone, GoodsType::Capybara, GoodsType::SingleDryRack, GoodsType::DoubleDryRack}) {
            ASSERT_NE(Tile(t), nullptr) << GoodsTypeName(t);
            EXPECT_TRUE(Unlocked(Tile(t))) << GoodsTypeName(t);
        }
        for (GoodsType t : {GoodsType::Tennis_Ball, GoodsType::Chicken_Pate, GoodsType::Rabbit}) {
            ASSERT_NE(Tile(t), nullptr) << GoodsTypeName(t);
            EXPECT_TRUE(Locked(Tile(t))) << GoodsTypeName(t);
        }
        // Every type of every licence row gets its tile, on the page of its kind.
        EXPECT_EQ(shop().listLicenses,
                  (std::vector<GoodsType>{GoodsType::Fish, GoodsType::Bone, GoodsType::Tennis_Ball, GoodsType::Chicken_Pate}));
        EXPECT_EQ(Tile(GoodsType::Capybara)->transform()->parent(), product().page_Pet.Get());
        EXPECT_EQ(Tile(GoodsType::SingleDryRack)->transform()->parent(), product().page_Furniture.Get());
    }
}

TEST_F(ShopCart, ALicensedTypeWithoutACatalogueRowIsLeftOutWithALogLine) {
    LoadAndStart();
    // The fourth licence row lists Rabbit and Panda, but the price catalogue has no Panda. The
    // missing type must cost only its own tile: Rabbit, from the same row, still gets exactly one.
    EXPECT_EQ(Tiles(GoodsType::Panda), 0);
    EXPECT_EQ(Tiles(GoodsType::Rabbit), 1);
    EXPECT_TRUE(Warned("no catalogue row for Panda"));
    // Owning its licence still works: the other goods unlock, the missing one is skipped.
    shop().licenses->listBtnlicenses[3]->Buy();
    EXPECT_TRUE(Unlocked(Tile(GoodsType::Rabbit)));
    EXPECT_EQ(shop().listLicensesProduct.size(), 2u);
    // Panda is recorded as owned although it has no tile, so the saved list mirrors the licence
    // row and not the tiles that could be made from it.
    EXPECT_EQ(shop().dataSaveGoodsInLicenses.listLicensesPet,
              (std::vector<GoodsType>{GoodsType::Capybara, GoodsType::Rabbit, GoodsType::Panda}));
}

TEST_F(ShopCart, ABoughtLicenceUnlocksItsTilesAtOnceAndStaysBought) {
    // The flag goes into the preferences before the game starts. The licence tab is closed during
    // the guided steps, so the click on it below needs a tutorial that is out of the way.
    MarkTutorialComplete();
    LoadAndStart();
    SetMoney(600.0f);
    OpenShop();
    ASSERT_TRUE(Click("PanelShop/Window/Tabs/BtnTab1")) << engine::UiTest::lastRefusal();
    Frames(1);
    // The object names count licence rows from zero: License2 is the third row, "Toys", at 500.
    // With 600 in hand that leaves 100, which is too little for License3 at 800, so one start
    // covers both the purchase and the refusal.
    ASSERT_TRUE(Click("PanelShop/Window/PageLicenses/List/Content/License2/BtnPurchase")) << engine::UiTest::lastRefusal();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 100.0f);
    EXPECT_TRUE(Unlocked(Tile(GoodsType::Tennis_Ball)));
    EXPECT_TRUE(Unlocked(Tile(GoodsType::Chicken_Pate)));
    EXPECT_EQ(SavedLists().listLicensesProduct,
              (std::vector<GoodsType>{GoodsType::Fish, GoodsType::Bone, GoodsType::Tennis_Ball, GoodsType::Chicken_Pate}));
    // The number at the end of the key is the same zero-based row as in the button's name. The
    // flag is stored apart from the saved type lists, which is what lets those lists be rebuilt
    // when they cannot be read.
    EXPECT_EQ(PlayerPrefs::GetInt("UnlockLicensesLicenses2"), 1);

    // Short of money for the next: the toast, nothing owned.
    ASSERT_TRUE(Click("PanelShop/Window/PageLicenses/List/Content/License3/BtnPurchase"));
    EXPECT_EQ(LastToast(), 5);
    EXPECT_TRUE(Locked(Tile(GoodsType::Rabbit)));
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 100.0f);

    Restart();
    EXPECT_TRUE(Unlocked(Tile(GoodsType::Tennis_Ball)));
    EXPECT_TRUE(Locked(Tile(GoodsType::Rabbit)));
}

TEST_F(ShopCart, AnUnreadableSavedListIsRebuiltFromTheOwnedLicences) {
    // Both values are seeded before the first start: a list that does not parse and the ownership
    // flag of the fourth row. The rebuilt pet list must therefore hold the starter Capybara plus
    // Rabbit and Panda, while the products stay at the two starters.
    PlayerPrefs::SetString(PanelShop::kSaveKey, "{ not json");
    PlayerPrefs::SetInt("UnlockLicensesPetLicenses3", 1);
    LoadAndStart();
    EXPECT_TRUE(Warned("cannot be read"));
    EXPECT_EQ(shop().listLicensesProduct, (std::vector<GoodsType>{GoodsType::Fish, GoodsType::Bone}));
    EXPECT_EQ(shop().dataSaveGoodsInLicenses.listLicensesPet,
              (std::vector<GoodsType>{GoodsType::Capybara, GoodsType::Rabbit, GoodsType::Panda}));
    EXPECT_TRUE(Unlocked(Tile(GoodsType::Rabbit)));
    // The rebuilt list must also replace the broken text in the store; otherwise the next start
    // would meet the same unreadable value.
    EXPECT_EQ(SavedLists().listLicensesPet, shop().dataSaveGoodsInLicenses.listLicensesPet);
}

TEST_F(ShopCart, TutorialStepsLockTheirTilesAndOtherStepsRestoreEachTilesOwnState) {
    struct Case {
        int step;
        GoodsType type;
        bool price, plusMinus;
    };
    // The cases run in this order within one game, so they also test the way back: SingleDryRack
    // loses plus and minus at step 20 and has them again at step 29. Chicken_Pate stays closed at
    // 0 and 28 because nobody bought its licence; leaving the guided steps must not open it.
    const Case cases[] = {
        // Steps 16 to 27: the listed tiles are out of reach, the guided ones keep only their price button.
        {16, GoodsType::DoubleDryRack, false, false},
        {27, GoodsType::DoubleDryRack, false, false},
        {20, GoodsType::Capybara, true, false},
        {20, GoodsType::SingleDryRack, true, false},
        {20, GoodsType::Fish, true, true},
        // Other steps: each tile as its licence leaves it, also an unlicensed one of the list.
        {0, GoodsType::DoubleDryRack, true, true},
        {30, GoodsType::Capybara, true, true},
        {0, GoodsType::Chicken_Pate, false, false},
        {28, GoodsType::Chicken_Pate, false, false},
        {29, GoodsType::SingleDryRack, true, true},
    };
    LoadAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GoodsTypeName(c.type)) + " at step " + std::to_string(c.step));
        // Hiding the window before the step changes makes the tiles go through being shown again,
        // which is when they take up their tutorial state.
        shop().objPanelShop->SetActive(false);
        tut().numberTut = c.step;
        OpenShop();
        product().OnClickBtnSelectGoodType(IsFixtureType(c.type) ? 2 : GameController::IsPet(c.type) ? 1 : 0);
        // The lock is applied a moment after a tile is shown. The wait inside OpenShop came before
        // this category was chosen, so the newly shown page needs its own.
        Seconds(0.2);
        SlotsItems* t = Tile(c.type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->btnPrice->interactable(), c.price);
        EXPECT_EQ(t->btnPlus->interactable(), c.plusMinus);
        EXPECT_EQ(t->btnMinus->interactable(), c.plusMinus);
    }
}

TEST_F(ShopCart, TheGuidedCapybaraOrderWorksOnTheFirstStart) {
    LoadAndStart();
    tut().numberTut = 16;
    OpenShop();
    ShowCategory(1);
    Seconds(0.2);
    ASSERT_TRUE(Click(TilePath(GoodsType::Capybara) + "/BtnPrice")) << engine::UiTest::lastRefusal();
    EXPECT_EQ(tut().numberTut, 17);
    EXPECT_EQ(EntryQuantity(GoodsType::Capybara), 1);
    // With the price button off after one press, the guided order stays at a single Capybara.
    EXPECT_FALSE(Tile(GoodsType::Capybara)->btnPrice->interactable());
    // Its cart row has no plus or minus while the tutorial guides the order.
    Seconds(0.2);
    ASSERT_NE(CartRow(GoodsType::Capybara), nullptr);
    EXPECT_FALSE(CartRow(GoodsType::Capybara)->btnPlus->gameObject()->activeSelf());
    // Another tile's price button adds nothing meanwhile.
    ShowCategory(0);
    // The click is expected to land, so what keeps Fish out of the cart is the handling of the
    // press at this step, not an unreachable button.
    ASSERT_TRUE(Click(TilePath(GoodsType::Fish) + "/BtnPrice"));
    EXPECT_EQ(EntryQuantity(GoodsType::Fish), 0);
}

// --- the cart ----------------------------------------------------------------------------

TEST_F(ShopCart, TileQuantityIsOneToTenAndStartsAtOneEachTimeItIsShown) {
    struct Case {
        int plus, minus, expected;
    };
    // Each row starts from one box. {14, 0} would reach 15 and stops at 10; {3, 2} goes to 4 and
    // back to 2; {2, 6} goes to 3 and stops at 1, because minus on a tile does not go down to
    // zero.
    const Case cases[] = {{0, 0, 1}, {4, 0, 5}, {9, 0, 10}, {14, 0, 10}, {3, 2, 2}, {2, 6, 1}};
    MarkTutorialComplete();
    LoadAndStart();
    OpenShop();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.plus) + " plus, " + std::to_string(c.minus) + " minus");
        for (int i = 0; i < c.plus; ++i) ASSERT_TRUE(Click(TilePath(GoodsType::Fish) + "/BtnPlus"));
        for (int i = 0; i < c.minus; ++i) ASSERT_TRUE(Click(TilePath(GoodsType::Fish) + "/BtnMinus"));
        SlotsItems* t = Tile(GoodsType::Fish);
        EXPECT_EQ(t->quantity, c.expected);
        EXPECT_EQ(t->txtQuantity->text(), std::to_string(c.expected));
        EXPECT_EQ(t->txtPrice->text(), engine::MoneyText(12.5f * float(c.expected)));
        ASSERT_TRUE(Click(TilePath(GoodsType::Fish) + "/BtnPrice"));
        EXPECT_EQ(EntryQuantity(GoodsType::Fish), c.expected);
        EXPECT_EQ(t->quantity, c.expected) << "the tile keeps its quantity";
        // Without emptying the cart the next case would add to the old line: 5 boxes after the
        // first case's 1 would read 6.
        product().ClearData();
        Frames(1);
        // Shown again: back to one box.
        shop().objPanelShop->SetActive(false);
        OpenShop();
        EXPECT_EQ(t->quantity, 1);
    }
}

TEST_F(ShopCart, OneLinePerTypeHoldingOneToTenBoxes) {
    MarkTutorialComplete();
    LoadAndStart();
    OpenShop();
    AddToCart(GoodsType::Fish, 7);
    // The cart line already holds 7 and this adds at least 6 more, so the sum passes the limit.
    // The line must be capped at 10 and not refused or split in two; 10 x 12.5 gives the $125
    // below.
    AddToCart(GoodsType::Fish, 6);
    ASSERT_EQ(product().listWaitingBuyGoods.size(), 1u);
    ASSERT_EQ(product().inventoryShops.size(), 1u);
    BtnWaitingBuyGoods* row = CartRow(GoodsType::Fish);
    EXPECT_EQ(row->quantity, 10);
    EXPECT_EQ(EntryQuantity(GoodsType::Fish), 10);
    EXPECT_EQ(row->txtSumPrice->text(), "$125");
    EXPECT_EQ(row->txtNameItems->text(), "Fish");

    ASSERT_TRUE(Click(RowPath(GoodsType::Fish) + "/BtnPlus"));
    EXPECT_EQ(row->quantity, 10);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Click(RowPath(GoodsType::Fish) + "/BtnMinus"));
    EXPECT_EQ(row->quantity, 2);
    EXPECT_EQ(EntryQuantity(GoodsType::Fish), 2);
    ASSERT_TRUE(Click(RowPath(GoodsType::Fish) + "/BtnPlus"));
    EXPECT_EQ(EntryQuantity(GoodsType::Fish), 3);
    // From 3 boxes, the third press takes the last one. Unlike a tile, which stops at 1, a cart
    // line goes away at zero, and both the row list and the entry list must drop it.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Click(RowPath(GoodsType::Fish) + "/BtnMinus"));
    EXPECT_TRUE(product().listWaitingBuyGoods.empty());
    EXPECT_TRUE(product().inventoryShops.empty());
    // The lists are empty at once, but the row's object is looked up only after a frame has
    // passed, which gives its removal time to take effect.
    Frames(1);
    EXPECT_EQ(engine::UiTest::FindAny("HudCanvas/" + RowPath(GoodsType::Fish)), nullptr);
    EXPECT_EQ(product().txtTotalMonetBought->text(), "$0");
}

TEST_F(ShopCart, TotalAndCouponFollowTheCartAndTheMoneyItHadThen) {
    struct Case {
        float money;
        bool coupon;
    };
    // 2 x 12.5 + 3 x 10 + 1 x 90 = 145, 116 after the coupon.
    for (const Case c : {Case{116.0f, true}, Case{115.9f, false}, Case{1000.0f, true}}) {
        SCOPED_TRACE(c.money);
        MarkTutorialComplete();
        LoadAndStart();
        SetMoney(c.money);
        OpenShop();
        EXPECT_FALSE(product().btnCoupon->interactable()) << "an empty cart";
        AddToCart(GoodsType::Fish, 2);
        AddToCart(GoodsType::Bone, 3);
        AddToCart(GoodsType::SingleDryRack, 1);
        EXPECT_FLOAT_EQ(product().totalBuy, 145.0f);
        EXPECT_EQ(product().txtTotalMonetBought->text(), "$145");
        EXPECT_EQ(product().txtBeforeCoupon->text(), "$145");
        EXPECT_EQ(product().txtAfterCoupon->text(), "$116");
        // 116 is exactly the reduced total and is enough; 115.9 is just short. The limit is the
        // price after the coupon, not the full 145.
        EXPECT_EQ(product().btnCoupon->interactable(), c.coupon);
        // Money that changes later does not re-evaluate it until the cart changes.
        SetMoney(0.0f);
        EXPECT_EQ(product().btnCoupon->interactable(), c.coupon);
        ASSERT_TRUE(Click("PanelShop/Window/PageShop/Cart/BtnClear"));
        EXPECT_FLOAT_EQ(product().totalBuy, 0.0f);
        EXPECT_EQ(product().txtBeforeCoupon->text(), "$0");
        EXPECT_EQ(product().txtAfterCoupon->text(), "$0");
        EXPECT_FALSE(product().btnCoupon->interactable());
        // Wiping the preferences gives the next pass a new game. This is the harness's own
        // restart, which does not load the store; LoadAndStart at the top of the loop does that,
        // after the tutorial flag has been written again.
        PlayerPrefs::DeleteAll();
        h->Restart();
    }
}

TEST_F(ShopCart, TheGuidedStepsIgnorePlusMinusAndClear) {
    LoadAndStart();
    tut().numberTut = 0;
    OpenShop();
    AddToCart(GoodsType::Fish, 3);
    // The cart is filled at step 0, where the buttons work, and only then does the guided step
    // begin. Fish keeps live plus and minus buttons at step 20, so the presses below arrive and
    // must be ignored by their handlers.
    tut().numberTut = 20;
    Seconds(0.2);
    ASSERT_TRUE(Click(TilePath(GoodsType::Fish) + "/BtnPlus"));
    ASSERT_TRUE(Click(RowPath(GoodsType::Fish) + "/BtnMinus"));
    ASSERT_TRUE(Click("PanelShop/Window/PageShop/Cart/BtnClear"));
    EXPECT_EQ(Tile(GoodsType::Fish)->quantity, 3);
    EXPECT_EQ(EntryQuantity(GoodsType::Fish), 3);
}

// --- buying ------------------------------------------------------------------------------

TEST_F(ShopCart, BuyingQueuesEveryBoxInCartOrderAndPaysTheExactTotal) {
    MarkTutorialComplete();
    LoadAndStart();
    SetMoney(47.5f); // 3 x 12.5 + 10
    OpenShop();
    AddToCart(GoodsType::Fish, 3);
    AddToCart(GoodsType::Bone, 1);
    const float costsBefore = gc().dataEndDay.supplyCosts;
    ASSERT_TRUE(Click("PanelShop/Window/PageShop/Cart/BtnBuy")) << engine::UiTest::lastRefusal();
    // Money equal to the total must be enough, and nothing may be left over.
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 0.0f);
    EXPECT_EQ(Queue(), (std::vector<GoodsType>{GoodsType::Fish, GoodsType::Fish, GoodsType::Fish, GoodsType::Bone}));
    // The time and energy come from the catalogue rows: 60 seconds for Fish at index 0 and energy
    // 2 for Bone, which is the last of the four orders at index 3.
    EXPECT_FLOAT_EQ(delivery().itemsPurchased.itemsPurchaseds[0].timeDelivery, 60.0f);
    EXPECT_EQ(delivery().itemsPurchased.itemsPurchaseds[3].energy, 2);
    EXPECT_FLOAT_EQ(gc().dataEndDay.supplyCosts, costsBefore + 47.5f);
    EXPECT_TRUE(product().listWaitingBuyGoods.empty());
    EXPECT_EQ(product().txtTotalMonetBought->text(), "$0");
    // Saved at once: a crash right after keeps the whole order and the day's costs.
    Crash();
    EXPECT_EQ(Queue().size(), 4u);
    EXPECT_FLOAT_EQ(gc().dataEndDay.supplyCosts, costsBefore + 47.5f);
}

// The money and the boxes bought reach the disk together at any moment a kill can strike, and a
// bigger cart hands the queue to the store no more often than a single box.
TEST_F(ShopCart, AKillAtAnyMomentOfAPurchaseKeepsTheMoneyAndTheOrdersTogether) {
    struct Run {
        int moments = 0;
        bool killed = false;
        float costsBefore = 0.0f;
    };
    // A new game buys 3 fish and `bones` bones, killed at the `at`-th unflushed write of the
    // delivery queue (never with 0).
    auto buy = [this](int bones, int at) {
        // The old harness is released first because a plain assignment would build the new one
        // while the old one still existed.
        h.reset();
        h = std::make_unique<engine::Harness>();
        MarkTutorialComplete();
        LoadAndStart();
        SetMoney(500.0f);
        OpenShop();
        AddToCart(GoodsType::Fish, 3);
        AddToCart(GoodsType::Bone, bones);
        Run run;
        run.costsBefore = gc().dataEndDay.supplyCosts;
        delivery().onUnflushedWrite = [this, &run, at] {
            // The count is raised before it is compared, so the first write is moment 1 and an
            // `at` of 0 matches none. After the kill the callback simply returns and the purchase
            // runs to its end in memory; what was kept shows only after Crash.
            if (++run.moments != at) return;
            run.killed = true;
            gametest::KillPrefs(h->dataDir());
        };
        EXPECT_TRUE(Click("PanelShop/Window/PageShop/Cart/BtnBuy")) << engine::UiTest::lastRefusal();
        // The callback holds a reference to the local `run`, so it has to be removed before this
        // function returns.
        delivery().onUnflushedWrite = nullptr;
        return run;
    };
    // A purchase without a kill counts the moments first, so the loop below covers each of them
    // even if their number changes.
    const int moments = buy(1, 0).moments;
    ASSERT_GE(moments, 1);
    EXPECT_EQ(buy(10, 0).moments, moments) << "the queue is handed over once, however many boxes";
    for (int at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        const Run run = buy(2, at);
        ASSERT_TRUE(run.killed);
        Crash();
        // Either outcome is accepted, but the three values must agree on it. For 3 fish and 2
        // bones the total is 57.5: the store holds 442.5, five orders and the added costs, or 500,
        // no orders and the old costs.
        const bool bought = !Queue().empty();
        const float total = 3 * 12.5f + 2 * 10.0f;
        EXPECT_FLOAT_EQ(gc().moneyCurrent, bought ? 500.0f - total : 500.0f);
        EXPECT_EQ(Queue().size(), bought ? 5u : 0u);
        EXPECT_FLOAT_EQ(gc().dataEndDay.supplyCosts, run.costsBefore + (bought ? total : 0.0f));
    }
}

TEST_F(ShopCart, TenBoxesAreTenOrders) {
    MarkTutorialComplete();
    LoadAndStart();
    SetMoney(1000.0f);
    OpenShop();
    AddToCart(GoodsType::Bone, 10);
    ASSERT_TRUE(Click("PanelShop/Window/PageShop/Cart/BtnBuy"));
    EXPECT_EQ(Queue(), std::vector<GoodsType>(10, GoodsType::Bone));
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 900.0f);
}

TEST_F(ShopCart, OnlyAPurchaseThatGoesThroughMovesTheTutorialOn) {
    struct Case {
        const char* what;
        float money;
        bool fillCart;
        bool bought;
    };
    const Case cases[] = {
        {"bought", 100.0f, true, true},
        {"short of money", 10.0f, true, false},
        {"empty cart", 100.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndStart();
        SetMoney(c.money);
        OpenShop();
        if (c.fillCart) AddToCart(GoodsType::Fish, 2);
        // The step is set after the cart is filled, because at step 17 the Fish tile's price
        // button adds nothing.
        tut().numberTut = 17;
        // An id left from an earlier toast would look like a new one. With -1 in place, the empty
        // cart can be seen to show no toast at all, while the lack of money shows toast 5.
        UIInGame::ins->lastToastId = -1;
        ASSERT_TRUE(Click("PanelShop/Window/PageShop/Cart/BtnBuy"));
        EXPECT_EQ(tut().numberTut, c.bought ? 18 : 17);
        EXPECT_EQ(Queue().size(), c.bought ? 2u : 0u);
        EXPECT_FLOAT_EQ(gc().moneyCurrent, c.bought ? c.money - 25.0f : c.money);
        EXPECT_EQ(LastToast(), c.fillCart && !c.bought ? 5 : -1);
        EXPECT_EQ(product().listWaitingBuyGoods.size(), c.fillCart && !c.bought ? 1u : 0u) << "a refused cart stays";
        PlayerPrefs::DeleteAll();
        h->Restart();
    }
}

TEST_F(ShopCart, TheCouponBuysAtEightyPercentAfterAWatchedVideoOnly) {
    for (bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "watched" : "closed early");
        MarkTutorialComplete();
        LoadAndStart();
        // Needs the loaded game, since it runs frames until the rewarded video is ready.
        MakeAds(rewarded);
        SetMoney(200.0f);
        OpenShop();
        AddToCart(GoodsType::Fish, 2);
        AddToCart(GoodsType::Bone, 3); // 55, 44 after the coupon
        const float costsBefore = gc().dataEndDay.supplyCosts;
        ASSERT_TRUE(Click("PanelShop/Window/PageShop/Cart/BtnCoupon")) << engine::UiTest::lastRefusal();
        ASSERT_TRUE(sdk::MediationAds::IsShowing());
        EXPECT_EQ(sdk::MediationAds::ShowingPlacement(), "Coupon");
        WatchVideo();
        if (rewarded) {
            // 2 x 12.5 + 3 x 10 = 55, and 80 % of that is 44, so 200 becomes 156. The money drops
            // by the reduced price while the day's costs grow by the full one.
            EXPECT_FLOAT_EQ(gc().moneyCurrent, 156.0f);
            EXPECT_EQ(Queue().size(), 5u);
            EXPECT_FLOAT_EQ(gc().dataEndDay.supplyCosts, costsBefore + 55.0f) << "the day counts the full price";
            EXPECT_TRUE(product().listWaitingBuyGoods.empty());
        } else {
            EXPECT_FLOAT_EQ(gc().moneyCurrent, 200.0f);
            EXPECT_TRUE(Queue().empty());
            EXPECT_EQ(product().listWaitingBuyGoods.size(), 2u);
        }
        PlayerPrefs::DeleteAll();
        h->Restart();
        // The fixture resets the ad services only when it is built and torn down, so the second
        // pass would otherwise start with the first pass's script.
        ResetAds();
    }
}

TEST_F(ShopCart, TheCouponShortOfMoneyShowsNoVideo) {
    MarkTutorialComplete();
    LoadAndStart();
    MakeAds(true);
    SetMoney(100.0f);
    OpenShop();
    AddToCart(GoodsType::Fish, 10); // 125, 100 after the coupon
    ASSERT_TRUE(product().btnCoupon->interactable());
    // The coupon button was judged when the cart last changed, with exactly the 100 it needs, and
    // stays live when the money drops. The press itself must therefore check the money again,
    // before a video is shown.
    SetMoney(99.0f);
    ASSERT_TRUE(Click("PanelShop/Window/PageShop/Cart/BtnCoupon"));
    EXPECT_FALSE(sdk::MediationAds::IsShowing());
    EXPECT_EQ(LastToast(), 5);
    EXPECT_TRUE(Queue().empty());
}

// --- tabs and closing --------------------------------------------------------------------

TEST_F(ShopCart, TabsShowOnePageAndTheLicenceTabWaitsForTheTutorial) {
    MarkTutorialComplete();
    LoadAndStart();
    OpenShop();
    for (int id : {1, 3, 0}) {
        shop().OnClickBtnPage(id);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(shop().listPageObj[std::size_t(i)]->activeSelf(), i == id) << id << " " << i;
            EXPECT_EQ(shop().listBtnPageInShops[std::size_t(i)]->imgSelect->gameObject()->activeSelf(), i == id);
            // The selected tab stops catching pointer hits, and the others catch them again.
            // Ending the list with page 0 also checks the way back to the first page.
            EXPECT_EQ(shop().listBtnPageInShops[std::size_t(i)]->btn->image()->raycastTarget(), i != id);
        }
    }
    for (auto [step, open] : std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {30, false}, {31, true}}) {
        tut().numberTut = step;
        // The step is written directly into the tutorial, so the tab has to be told to look at it
        // again. It is closed from 1 to 30, with both ends tested from either side, and open at 0
        // and from 31.
        shop().EnableLicenses();
        EXPECT_EQ(shop().listBtnPageInShops[1]->btn->interactable(), open) << step;
    }
}

TEST_F(ShopCart, TheRewardsBadgeShowsWhileAFreeRewardCanBeClaimed) {
    MarkTutorialComplete();
    LoadAndStart();
    OpenShop();
    engine::Image* badge = shop().listBtnPageInShops[3]->imgInfor.Get();
    struct Case {
        bool money, energy, shown;
    };
    // The badge goes away only when both keys exist; one missing key is enough to show it. The
    // stored "x" is no time at all, so the presence of a key is what counts here.
    for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, true}, Case{true, true, false}}) {
        PlayerPrefs::DeleteKey("SaveTimeIAPReward0");
        PlayerPrefs::DeleteKey("SaveTimeIAPReward7");
        if (c.money) PlayerPrefs::SetString("SaveTimeIAPReward0", "x");
        if (c.energy) PlayerPrefs::SetString("SaveTimeIAPReward7", "x");
        Frames(1);
        EXPECT_EQ(badge->gameObject()->activeSelf(), c.shown) << c.money << c.energy;
    }
}

TEST_F(ShopCart, ExitClosesTheWindowKeepsTheCartAndMovesTheTutorialAtItsSteps) {
    for (int step : {0, 18, 28, 20}) {
        SCOPED_TRACE(step);
        LoadAndStart();
        OpenShop();
        if (step == 0) AddToCart(GoodsType::Fish, 2);
        // OpenShop only shows the panel. The camera and the hidden controls are set by hand to the
        // state of an open shop, so that the checks after the exit see a real change.
        gc().camShop->SetActive(true);
        UIInGame::ins->uiControll->SetActive(false);
        tut().numberTut = step;
        // The pet ordered at step 17 is still on its way (an empty queue would count as arrived).
        if (step == 18) DeliveryTime::ins->AddDataItemsPurchased(GoodsType::Fish, 600.0f, 5);
        ASSERT_TRUE(Click("PanelShop/Window/Tabs/BtnExit"));
        EXPECT_FALSE(shop().objPanelShop->activeSelf());
        EXPECT_FALSE(gc().camShop->activeSelf());
        EXPECT_TRUE(UIInGame::ins->uiControll->activeSelf());
        EXPECT_TRUE(UIInGame::ins->btnShop->gameObject()->activeSelf());
        // Leaving moves 18 to 19 and 28 to 29. Step 20 is guided as well but must stay, so closing
        // the window alone is no reason to advance.
        EXPECT_EQ(tut().numberTut, step == 18 || step == 28 ? step + 1 : step);
        if (step == 0) {
            EXPECT_EQ(EntryQuantity(GoodsType::Fish), 2) << "closing keeps the cart";
        }
        PlayerPrefs::DeleteAll();
        h->Restart();
    }
}
