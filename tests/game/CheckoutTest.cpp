// The checkout counter: the queue, the goods laid out and scanned, the running bill, the cash
// handed over, the checkout view, the completion of a payment, the VIP guest's tip offer and
// the repair of a customer holding two slots.
#include "tests/game/AdsTestSupport.h"
#include "tests/game/CounterStore.h"
#include "tests/game/StoreSceneSupport.h"

#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/TextFormat.h"

#include <cmath>

namespace countertest {
namespace {

// The tests here run the real counter in a small store. A guest takes a slot, its goods are laid
// out and scanned one by one into the bill, it holds out cash or a card, and a completed payment
// books the money and frees the slot after a delay. Each test drives part of that path through
// clicks or direct calls and reads the result from the counter, the HUD and the game controller,
// with h advancing game time. Amounts are compared with a snapshot taken just before the payment,
// because the wallet and the day's figures carry over between guests.
class Checkout : public CounterStoreTest {};

// --- the bill -----------------------------------------------------------------------------------

TEST_F(Checkout, TheBillIsRoundedToCentsAtEveryItem) {
    // The two labels use different formats: the running total drops trailing zeros (12.50 reads
    // 12.5), while the price of the last item keeps two decimals (0.10).
    struct Case {
        std::vector<float> prices;
        float bill;
        const char* total;
        const char* lastPrice;
    };
    // In the second row 2.49 + 10.01 gives a bill of 12.50, and the price label ends on the item
    // scanned last, 10.01. The last row adds 0.1 nine times, so an error that grows with each
    // addition would show in the exact comparison.
    const Case cases[] = {
        {{0.10f, 0.20f, 0.30f}, 0.60f, "Total: 0.6$", "$ 0.30"},
        {{2.49f, 10.01f}, 12.50f, "Total: 12.5$", "$ 10.01"},
        {{2.49f}, 2.49f, "Total: 2.49$", "$ 2.49"},
        {{0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, 0.90f, "Total: 0.9$", "$ 0.10"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        NPC* npc = Customer(c.prices);
        // Slot 0 is handed out only if the previous guest has left, so this also proves that the
        // clean-up at the end of the case before it worked.
        ASSERT_EQ(Queue(npc), 0);
        counter().HitCheckOut();
        ScanAll();
        // Exactly the cents, not a float sum that drifted: 0.1 + 0.2 + 0.3 is 0.6000001 unrounded.
        EXPECT_EQ(counter().salesRevenue, c.bill);
        EXPECT_EQ(counter().txtSalesRevenue->text(), c.total);
        EXPECT_EQ(counter().txtNameGoods->text(), "Item");
        EXPECT_EQ(counter().txtPriceGoods->text(), c.lastPrice);
        EXPECT_TRUE(counter().isEndProduct);
        // There is one entry per unit, even for equal prices: the last case must end with nine
        // entries, not one.
        EXPECT_EQ(counter().productPurchased.size(), c.prices.size());
        // Pay and let it go, so the next case has the counter to itself.
        HoldOut(npc, false);
        // The tap on the held-out card comes before CompletePayment, which returns whether it
        // booked the payment.
        counter().ClickObject(npc->bankCard.Get());
        ASSERT_TRUE(counter().CompletePayment("Total: $0.00"));
        // Two seconds outlast the 1.5 s a paid guest still stands at the counter. Nobody waits
        // behind it, so the head slot ends up empty.
        h.Seconds(2.0);
        EXPECT_EQ(counter().listSlotsNPC[0].Get(), nullptr);
    }
}

TEST_F(Checkout, LayingOutShowsEachItemOnItsPlaceAndScanningSendsItToTheBag) {
    Start();
    NPC* npc = Customer({1.0f, 2.0f, 3.0f});
    Queue(npc);
    EXPECT_FLOAT_EQ(npc->transform()->eulerAngles().y, 200.0f);
    h.Seconds(0.4); // the 0.3 s move
    ASSERT_EQ(counter().listProduct.size(), 3u);
    // Item i must lie on place i, so the order of the goods is the order of the places. The small
    // tolerance absorbs rounding left by the move.
    for (std::size_t i = 0; i < 3; ++i) {
        GameObject* item = counter().listProduct[i].Get();
        EXPECT_LT(engine::Distance(item->transform()->position(), counter().listPointGoods[i]->transform()->position()), 1e-3f);
        EXPECT_TRUE(item->transform()->GetChild(0)->gameObject()->activeSelf()) << "shown again out of the hand";
        // A click finds an item through its collider, so the collider must be on once the item
        // lies there.
        EXPECT_TRUE(item->GetComponent<engine::BoxCollider>()->enabled());
        EXPECT_TRUE(item->GetComponent<Goods>()->outlinable->outline);
    }
    GameObject* first = counter().listProduct[0].Get();
    // The click counts the scan and switches the collider off in the same call, before the item
    // has moved. The repeated click on the same item must therefore leave idHitGoods at 1, or one
    // unit would be billed twice.
    counter().ClickObject(first);
    EXPECT_FALSE(first->GetComponent<engine::BoxCollider>()->enabled()) << "no second scan while it flies";
    counter().ClickObject(first);
    EXPECT_EQ(counter().idHitGoods, 1);
    h.Seconds(0.7); // the 0.6 s jump
    EXPECT_FALSE(first->activeSelf()) << "back to the pool";
    EXPECT_FALSE(first->GetComponent<Goods>()->outlinable->outline);
    // One of three items is scanned, so the bill is still open and the guest must not hold out
    // cash or a card yet.
    EXPECT_FALSE(counter().isEndProduct);
    EXPECT_EQ(HeldProp(npc), nullptr) << "no payment before the last item";
}

TEST_F(Checkout, AClickThroughTheCheckoutViewScansTheItemUnderThePointer) {
    Start();
    NPC* npc = Customer({4.25f});
    Queue(npc);
    counter().HitCheckOut();
    // The item takes 0.3 s to reach its place. Waiting 0.5 s means the point projected below is
    // where the item still lies when the button goes down.
    h.Seconds(0.5);
    engine::Camera* cam = gc().camMain.Get();
    // The rig cuts to the counter's view at once in this store.
    EXPECT_LT(engine::Distance(cam->transform()->position(), counter().camCheckOut->transform()->position()), 1e-3f);
    GameObject* item = counter().listProduct[0].Get();
    engine::Vector3 at = cam->WorldToScreenPoint(item->transform()->position());
    auto& input = engine::InputEvents::Get();
    // The projected point counts y up from the bottom edge, while the mouse position counts it
    // down from the top. On a screen 1080 high, a projected y of 300 becomes a mouse y of 780.
    input.MouseMove(at.x, float(engine::Screen::height()) - at.y);
    // Press and release fall in separate frames, so that a frame runs with the button down and
    // another after it is released.
    input.MouseButtonDown(0);
    h.Frames(1);
    input.MouseButtonUp(0);
    h.Frames(1);
    EXPECT_EQ(counter().idHitGoods, 1);
    EXPECT_EQ(counter().salesRevenue, 4.25f);
    EXPECT_NE(HeldProp(npc), nullptr) << "the last item scanned: the customer holds out cash or card";
}

TEST_F(Checkout, AScannedUnitWithoutItsCatalogueEntryIsPricedByItsType) {
    Start();
    NPC* npc = Customer({-1.0f, -1.0f}, 0, GoodsType::Bone); // no entry on the units
    Queue(npc);
    counter().HitCheckOut();
    ScanAll();
    EXPECT_EQ(counter().salesRevenue, 4.98f) << "the catalogue's bone at 2.49, twice";
    EXPECT_TRUE(Logged(warnings, "priced by its type"));
    EXPECT_TRUE(errors.empty());

    // A type the catalogue does not know scans at 0 with an error, and the counter goes on.
    NPC* other = Customer({-1.0f}, 0, GoodsType::Husky);
    // The first guest never paid, so its state is cleared by hand: the slot, the laid-out items,
    // the records, the bill and the scan count. Whatever stayed behind would be mixed into the
    // second guest's result.
    counter().LeaveCheckOut();
    counter().listSlotsNPC = {other, {}, {}, {}};
    counter().listProduct.clear();
    counter().productPurchased.clear();
    counter().salesRevenue = 0.0f;
    counter().idHitGoods = 0;
    // The guest was written straight into slot 0 and never walks up, so the laying out that
    // arrival would bring is called here for that slot.
    counter().ShowGoods(0);
    ScanAll();
    EXPECT_EQ(counter().salesRevenue, 0.0f);
    EXPECT_TRUE(Logged(errors, "has no catalogue entry"));
    EXPECT_TRUE(counter().isEndProduct);
}

TEST_F(Checkout, MoreItemsThanCounterPlacesAreAllLaidOutAndScannable) {
    Start();
    // Eleven items are two more than the nine places. The extra two must still be laid out and
    // scanned, otherwise the bill would stop short of 11.0 and the guest could never pay.
    std::vector<float> prices(11, 1.0f);
    NPC* npc = Customer(prices);
    Queue(npc);
    EXPECT_TRUE(Logged(warnings, "11 items for 9 counter places"));
    ASSERT_EQ(counter().listProduct.size(), 11u);
    counter().HitCheckOut();
    ScanAll();
    EXPECT_EQ(counter().salesRevenue, 11.0f);
    EXPECT_TRUE(counter().isEndProduct);
}

// --- the cash handed over -----------------------------------------------------------------------

TEST_F(Checkout, CashHandedIsTheBillOrFiftyOrAWholeAmountAboveTheBill) {
    // CashHanded takes its random numbers as arguments, which lets the borders be tested exactly:
    // r decides between the exact bill and a larger amount, and u is the draw used for bills of 50
    // and more.
    struct Case {
        float total;
        int r;
        float u;
        float handed;
    };
    // For a bill of 49.99, r = 29 hands over the exact sum and r = 30 already gives 50. A bill of
    // exactly 50 no longer counts as below fifty and takes u instead, with its fraction dropped:
    // 73.9 becomes 73 and 150.75 becomes 150. In the rows below 50, u has no effect.
    const Case cases[] = {
        {49.99f, 29, 0.0f, 49.99f}, // r < 30: exact
        {49.99f, 30, 0.0f, 50.0f},  {49.99f, 99, 0.0f, 50.0f}, {0.6f, 50, 0.0f, 50.0f},
        {50.0f, 30, 51.0f, 51.0f},  {50.0f, 30, 100.0f, 100.0f}, {50.0f, 70, 73.9f, 73.0f},
        {120.5f, 31, 150.75f, 150.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckOut::CashHanded(c.total, c.r, c.u), c.handed) << c.total << " r " << c.r << " u " << c.u;
}

TEST_F(Checkout, SettingUpTheCashGivesChangeAndColoursTheGivingAmount) {
    Start();
    // Over many seeded set-ups: the bill of 49.99 is handed exactly (change 0, green at once)
    // about 30 % of the time and as 50 (change 0.01, red) otherwise; 50.00 as 51..100.
    NPC* npc = Customer({49.99f});
    Queue(npc);
    counter().HitCheckOut();
    ScanAll();
    // The fixed seed makes the draws repeat on each run, so the count checked after the loop does
    // not vary by chance.
    engine::Random::InitState(7);
    int exact = 0;
    // Each call draws the cash anew from the same bill and sets the counted amount back to 0.
    // Nothing may add up from call to call, so the total stays 49.99 through all 1000 rounds.
    for (int i = 0; i < 1000; ++i) {
        counter().UpdateInforMoney();
        EXPECT_FLOAT_EQ(counter().moneyTotal, 49.99f);
        EXPECT_EQ(counter().moneyGiving, 0.0f);
        if (counter().moneyReceived == 49.99f) {
            ++exact;
            EXPECT_EQ(counter().moneyChange, 0.0f);
            // Green means that the cash counted out matches the change due. With 0 due and 0 given
            // this holds before the cashier touches anything.
            EXPECT_EQ(counter().txtGiving->color(), counter().colorGreen);
        } else {
            ASSERT_EQ(counter().moneyReceived, 50.0f);
            // The comparison is exact on purpose. In floats 50 - 49.99 is about 0.009998, not
            // 0.01f, so the change has to be rounded to cents to pass, and a later comparison with
            // the counted cash depends on that.
            EXPECT_EQ(counter().moneyChange, 0.01f);
            EXPECT_EQ(counter().txtGiving->color(), counter().colorRed);
            EXPECT_EQ(counter().txtChange->text(), "0.01");
        }
    }
    // A chance of 30 % over 1000 rounds gives about 300 exact payments. The band of 250 to 350
    // leaves room for the spread of the draws.
    EXPECT_NEAR(exact, 300, 50);
    EXPECT_EQ(counter().txtTotal->text(), "$49.99");

    // The cash is worked out from salesRevenue, so setting it here moves the same guest to a 50.00
    // bill without another round of scanning.
    counter().salesRevenue = 50.0f;
    // The amount handed over is used as the index, so the array needs 101 entries to hold 100. The
    // range assertions in the loop end the test before a stray amount could write outside it.
    int seen[101] = {};
    for (int i = 0; i < 2000; ++i) {
        counter().UpdateInforMoney();
        float got = counter().moneyReceived;
        // An amount of 50 is the bill paid exactly. The other draws must be whole amounts above
        // it, from 51 to 100.
        if (got == 50.0f) continue;
        ASSERT_EQ(got, std::floor(got)) << "a whole amount";
        ASSERT_GE(got, 51.0f);
        ASSERT_LE(got, 100.0f);
        seen[int(got)]++;
    }
    // Seeing 51 and 99 shows that the draw reaches both ends of the range. 100 is allowed but not
    // demanded.
    EXPECT_GT(seen[51], 0);
    EXPECT_GT(seen[99], 0);
}

// --- the checkout view --------------------------------------------------------------------------

TEST_F(Checkout, TheViewHidesThePlayerAndControlsAndLeavingBringsThemBack) {
    struct Case {
        int tutorialStep; // -1: tutorial complete
        bool shopBack;
    };
    // Steps 1 and 9 keep the shop button hidden after leaving, while 0 and 10 bring it back, so
    // the four steps pin both ends of that range. The stored step is set before Start in each
    // round, so the store comes up with it.
    for (Case c : {Case{-1, true}, Case{0, true}, Case{1, false}, Case{9, false}, Case{10, true}}) {
        SCOPED_TRACE(c.tutorialStep);
        SetStored(c.tutorialStep);
        Start();
        counter().HitCheckOut();
        EXPECT_TRUE(counter().isCheckOut);
        EXPECT_FALSE(CharacterControl::ins->gameObject()->activeSelf());
        EXPECT_TRUE(Shown(counter().camCheckOut.Get()));
        EXPECT_FALSE(Shown(hud().uiControll.Get()));
        EXPECT_FALSE(Shown(hud().btnShop));
        EXPECT_FALSE(Shown(hud().interactBtnADS.Get()));
        EXPECT_TRUE(Shown(hud().btnLeaveCheckOut));
        // Leaving goes through the HUD button rather than a direct call, which also proves that
        // the button is wired and can be clicked.
        ASSERT_TRUE(Click("HUD/BtnLeaveCheckOut"));
        EXPECT_FALSE(counter().isCheckOut);
        EXPECT_TRUE(CharacterControl::ins->gameObject()->activeSelf());
        EXPECT_FALSE(Shown(counter().camCheckOut.Get()));
        EXPECT_TRUE(Shown(hud().uiControll.Get()));
        EXPECT_FALSE(Shown(hud().btnLeaveCheckOut));
        EXPECT_EQ(Shown(hud().btnShop), c.shopBack);
        if (c.tutorialStep >= 0) {
            EXPECT_EQ(hud().tutorial->numberTut, c.tutorialStep) << "only step 14 advances";
        }
    }
}

TEST_F(Checkout, TutorialStepsAdvanceOnLeavingAtFourteenAndOnAPaymentAtThirteen) {
    SetStored(14);
    Start();
    counter().HitCheckOut();
    counter().LeaveCheckOut();
    EXPECT_EQ(hud().tutorial->numberTut, 15);

    // A second Start brings the store up again with step 13 stored. From here only the payment
    // moves the tutorial on; the view is not left.
    SetStored(13);
    Start();
    ServeUpToPayment({3.0f}, true);
    // With the change set to 0, the counted amount of 0 already matches it, so OK is accepted
    // without counting out any cash. Several tests below use this to skip the random change.
    counter().moneyChange = 0.0f;
    ASSERT_TRUE(Click("HUD/PanelCastPayment/Body/BtnOk"));
    EXPECT_EQ(hud().tutorial->numberTut, 14);
}

TEST_F(Checkout, TheHirePromptShowsFromTheSecondDayWhileNoCashierWorks) {
    struct Case {
        int day;
        bool cashierOnDuty;
        bool hiredBefore;
        bool shown;
    };
    // The first day shows no prompt, the second does, and a cashier on duty suppresses it even on
    // a later day. An earlier hire does not hide the prompt; it only changes the badge.
    const Case cases[] = {{0, false, false, false}, {1, false, false, true}, {1, false, true, true},
                          {3, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "day " << c.day << " on duty " << c.cashierOnDuty << " hired " << c.hiredBefore);
        SetStored();
        // These values are written after SetStored and before Start. The hire key is deleted
        // rather than left alone, because the case before may have set it.
        engine::PlayerPrefs::SetInt("SaveIndexNewDay", c.day);
        if (c.hiredBefore) engine::PlayerPrefs::SetInt("SaveFirstTimeHireCashier", 1);
        else engine::PlayerPrefs::DeleteKey("SaveFirstTimeHireCashier");
        Start();
        // The cashier's presence counts at the moment the view opens, so it is set before
        // HitCheckOut.
        gc().npcSalesperson->gameObject()->SetActive(c.cashierOnDuty);
        counter().HitCheckOut();
        EXPECT_EQ(Shown(hud().salePerson.Get()), c.shown);
        if (c.shown) {
            engine::Transform* badges = hud().btnHireCashier->transform();
            // The badges are found by child index, so their order under the button matters.
            // Exactly one of them shows: the free one until the first hire, the video one
            // afterwards.
            EXPECT_EQ(badges->GetChild(1)->gameObject()->activeSelf(), c.hiredBefore) << "the video badge";
            EXPECT_EQ(badges->GetChild(2)->gameObject()->activeSelf(), !c.hiredBefore) << "the free badge";
        }
        counter().LeaveCheckOut();
        EXPECT_FALSE(Shown(hud().salePerson.Get()));
    }
}

// --- completing a payment -----------------------------------------------------------------------

TEST_F(Checkout, APaymentBooksOnceAndTheQueueMovesUpAfterOneAndAHalfSeconds) {
    Start();
    NPC* second = nullptr;
    NPC* first = ServeUpToPayment({2.49f, 10.01f}, false);
    second = Customer({1.0f});
    // The second guest waits in slot 1. Its goods are not laid out until it reaches the head,
    // which is checked at the end.
    EXPECT_EQ(Queue(second), 1);
    const float money = gc().moneyCurrent;
    const float exp = gc().exp;
    // Two records belong to the first guest and one to the second.
    ASSERT_EQ(Unpaid(), 3u);

    // The keys enter 12.5 for a bill of 12.50: the trailing zero is not needed for the card panel
    // to accept the amount.
    for (const char* k : {"1", "2", ".", "5"}) ASSERT_TRUE(Click(KeyPath(k)));
    ASSERT_TRUE(Click("HUD/PanelBankCard/Body/BtnOk"));
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 12.5f);
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 12.5f);
    EXPECT_EQ(gc().dataEndDay.satisfiedCustomers, 1);
    EXPECT_FLOAT_EQ(gc().exp, exp + 4.0f);
    EXPECT_EQ(Unpaid(), 1u) << "the paid items left the unpaid list; the second customer's stays";
    EXPECT_EQ(counter().txtSalesRevenue->text(), "Total: $0.00");
    EXPECT_EQ(first->idQueuing, -1);
    EXPECT_FALSE(counter().isWait);
    EXPECT_FALSE(Shown(hud().panelBankCard));
    EXPECT_TRUE(Shown(hud().btnLeaveCheckOut));
    EXPECT_FALSE(Shown(first->bankCard.Get()));
    EXPECT_TRUE(Shown(counter().txtPaymentConnect));
    // The day's figures are already in the stored preferences here, before any game time has
    // passed since OK, so the booking does not depend on the guest leaving.
    EXPECT_NE(engine::PlayerPrefs::GetString("SaveDataEndDay").find("\"income\": 12.5"), std::string::npos);

    // 1.2 s is still inside the 1.5 s wait, and the 0.4 s added below makes 1.6 s, just past it.
    // The two checks hold the delay from both sides.
    h.Seconds(1.2);
    EXPECT_FALSE(first->isGoHome) << "still at the counter";
    EXPECT_FALSE(Shown(counter().txtPaymentConnect)) << "popped in and out";
    h.Seconds(0.4);
    EXPECT_TRUE(first->isGoHome);
    EXPECT_EQ(counter().listSlotsNPC[0].Get(), second);
    EXPECT_EQ(second->idQueuing, 0);
    EXPECT_TRUE(second->isGoPay) << "walking up to the head";
    // This leaves time for the walk to the head. One laid-out item means the first guest's two are
    // gone from the list, not joined by the new one.
    h.Seconds(3.0);
    EXPECT_EQ(counter().listProduct.size(), 1u) << "the second customer laid out on arrival";
    EXPECT_EQ(gc().dataEndDay.satisfiedCustomers, 1);
}

TEST_F(Checkout, TheVipGuestServedByThePlayerOffersATipAndHoldsTheHeadUntilAnswered) {
    Start();
    // The last argument makes this guest the VIP. The bill is 10.00 + 2.50 = 12.50, and the tip
    // offered later is three times that, 37.50.
    NPC* vip = ServeUpToPayment({10.0f, 2.5f}, true, 1);
    NPC* next = Customer({1.0f});
    Queue(next);
    counter().moneyChange = 0.0f;
    ASSERT_TRUE(Click("HUD/PanelCastPayment/Body/BtnOk"));
    // The offer comes about 1 s after the payment: not yet at 0.9 s, but there at 1.1 s. It has to
    // come before the 1.5 s at which the guest would otherwise leave the head.
    h.Seconds(0.9);
    EXPECT_FALSE(counter().isNpcVipTip);
    h.Seconds(0.2);
    EXPECT_TRUE(counter().isNpcVipTip);
    EXPECT_FALSE(Shown(hud().btnLeaveCheckOut));
    EXPECT_EQ(hud().panelNpcVipTip->txtTotalVip->text(), "$37.50");
    EXPECT_FLOAT_EQ(hud().panelNpcVipTip->totalMoney, 37.5f);
    GameObject* prop = HeldProp(vip);
    ASSERT_NE(prop, nullptr) << "it holds out cash or card again";
    EXPECT_FALSE(Shown(hud().panelNpcVipTip));
    // The guest holds out the same kind of prop as for paying, so the counter must tell the two
    // taps apart. While isNpcVipTip is set, the tap leads to the tip and cannot start a second
    // payment.
    counter().ClickObject(prop);
    EXPECT_TRUE(Shown(hud().panelNpcVipTip)) << "the tap opens the tip popup, not a payment";
    EXPECT_FALSE(Shown(hud().panelCastPayment));
    // Five seconds are far beyond the usual 1.5 s wait, so only the open offer can be keeping the
    // guest in slot 0.
    h.Seconds(5.0);
    EXPECT_EQ(counter().listSlotsNPC[0].Get(), vip) << "the guest waits for the answer";
    EXPECT_FALSE(vip->isGoHome);

    h.Seconds(0.5); // the popup's pop-in
    ASSERT_TRUE(Click("HUD/PanelNpcVipTip/Body/BtnNoThanks"));
    // The answer releases the queue in the same call: the guest goes home and the next one has the
    // head slot without a further wait.
    EXPECT_TRUE(vip->isGoHome);
    EXPECT_EQ(counter().listSlotsNPC[0].Get(), next);
    EXPECT_FALSE(counter().isNpcVipTip);
    EXPECT_TRUE(Shown(hud().btnLeaveCheckOut));
    EXPECT_FALSE(Shown(hud().panelNpcVipTip));
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 12.5f) << "no tip taken";
}

// Adds rewarded videos to the counter tests. The order is Start, MakeAds, TipOffered, a click on
// the video button and then WatchVideo; the video must be ready before the popup's button is used.
class VipTip : public Checkout {
protected:
    VipTip() {
        services_test::ResetServices();
        ads_test::ResetAdStandIns();
    }
    ~VipTip() override {
        sdk::Pump::Clear();
        MainThreadDispatcher::ClearQueue();
        ads_test::ResetAdStandIns();
        services_test::ResetServices();
    }
    // A services object whose rewarded video is watched to the end or closed early.
    void MakeAds(bool rewarded) {
        ads_test::StartAdServices(ads_test::RewardedScript(rewarded));
        // The video loads over a number of frames, so this polls for at most 600 of them instead
        // of relying on a fixed time. A failed assertion ends only this helper, not the test that
        // called it.
        for (int i = 0; i < 600 && !sdk::MediationAds::IsAdReady(sdk::MediationFormat::Rewarded, ads_test::RewardedUnit()); ++i)
            h.Frames(1);
        ASSERT_TRUE(sdk::MediationAds::IsAdReady(sdk::MediationFormat::Rewarded, ads_test::RewardedUnit()));
    }
    // The loop ends when the video is gone or after 900 frames. The extra 1.5 s then gives the
    // outcome time to reach the popup and the queue.
    void WatchVideo() {
        for (int i = 0; i < 900 && sdk::MediationAds::IsShowing(); ++i) h.Frames(1);
        ASSERT_FALSE(sdk::MediationAds::IsShowing());
        h.Seconds(1.5);
    }
    // The VIP guest has paid 20 and its tip popup is open.
    NPC* TipOffered() {
        NPC* vip = ServeUpToPayment({20.0f}, false, 1);
        // The amount is put in directly instead of being typed key by key. It must equal the bill
        // of 20, or the payment would not be accepted and no tip would follow.
        hud().panelBankCard->strResult = "20";
        hud().panelBankCard->OnClickBtnOk();
        // After 1.1 s the offer is out and the guest holds its prop again, so there is something
        // to tap. The half second after the tap lets the popup finish opening, so its buttons can
        // be clicked.
        h.Seconds(1.1);
        counter().ClickObject(HeldProp(vip));
        h.Seconds(0.5);
        return vip;
    }
};

TEST_F(VipTip, AWatchedVideoPaysThreeTimesTheBillToTheWalletOnly) {
    Start();
    MakeAds(true);
    NPC* vip = TipOffered();
    ASSERT_TRUE(Shown(hud().panelNpcVipTip));
    EXPECT_EQ(hud().panelNpcVipTip->txtTotalVip->text(), "$60");
    // Taken after the bill of 20 was booked, so the difference measured below is the tip alone: 3
    // x 20 = 60.
    const float money = gc().moneyCurrent;
    ASSERT_TRUE(Click("HUD/PanelNpcVipTip/Body/BtnVipAds"));
    WatchVideo();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 60.0f);
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 20.0f) << "a tip is no income of the day";
    EXPECT_TRUE(vip->isGoHome);
    EXPECT_FALSE(Shown(hud().panelNpcVipTip));
    EXPECT_EQ(counter().listSlotsNPC[0].Get(), nullptr);
}

TEST_F(VipTip, AVideoClosedEarlyChangesNothingAndThePopupWaits) {
    Start();
    MakeAds(false);
    NPC* vip = TipOffered();
    const float money = gc().moneyCurrent;
    ASSERT_TRUE(Click("HUD/PanelNpcVipTip/Body/BtnVipAds"));
    WatchVideo();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money);
    EXPECT_TRUE(Shown(hud().panelNpcVipTip));
    EXPECT_EQ(counter().listSlotsNPC[0].Get(), vip);
    EXPECT_TRUE(counter().isNpcVipTip);
}

TEST_F(Checkout, TheVipGuestServedByTheCashierGetsNoTipOffer) {
    Start();
    NPC* vip = ServeUpToPayment({10.0f}, true, 1);
    // Set between reaching the payment and pressing OK, so that this payment counts as the
    // cashier's when it completes.
    counter().isSalePersonCheckOut = true;
    counter().moneyChange = 0.0f;
    ASSERT_TRUE(Click("HUD/PanelCastPayment/Body/BtnOk"));
    // 1.6 s passes both moments that matter: the one at about 1 s when the offer would appear and
    // the one at 1.5 s when the guest leaves.
    h.Seconds(1.6);
    EXPECT_FALSE(counter().isNpcVipTip);
    EXPECT_TRUE(vip->isGoHome);
    EXPECT_EQ(counter().listSlotsNPC[0].Get(), nullptr);
}

TEST_F(Checkout, LeavingMidPaymentClosesThePanelUnpaidAndThePaymentCanBeTakenLater) {
    Start();
    NPC* npc = ServeUpToPayment({3.0f}, true);
    // The change due is fixed at 2, and two taps on the 1 count out exactly that. The payment is
    // one press of OK away from being booked when the view is left.
    counter().moneyChange = 2.0f;
    ASSERT_TRUE(Click(CoinPath("1")));
    ASSERT_TRUE(Click(CoinPath("1")));
    const float money = gc().moneyCurrent;
    counter().LeaveCheckOut(); // as the arriving cashier does
    EXPECT_FALSE(Shown(hud().panelCastPayment));
    EXPECT_FALSE(Shown(counter().InforCashPayment.Get()));
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money);
    EXPECT_EQ(gc().dataEndDay.income, 0.0f);
    EXPECT_EQ(Unpaid(), 1u);
    EXPECT_EQ(counter().moneyGiving, 0.0f);
    EXPECT_TRUE(gc().listMoney.empty()) << "the counted cash went back";
    EXPECT_TRUE(npc->money->GetComponent<engine::BoxCollider>()->enabled()) << "the cash can be tapped again";
    // Nothing was booked, so no departure is pending: the guest must still hold the head after
    // twice the usual wait.
    h.Seconds(3.0);
    EXPECT_EQ(counter().listSlotsNPC[0].Get(), npc);

    // The same guest is served again without a new scan. The bill and the goods survived the
    // interruption, and the wallet rises by 3.00 once in total.
    counter().HitCheckOut();
    counter().ClickObject(npc->money.Get());
    h.Seconds(0.5);
    counter().moneyChange = 0.0f;
    ASSERT_TRUE(Click("HUD/PanelCastPayment/Body/BtnOk"));
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 3.0f);
    EXPECT_EQ(Unpaid(), 0u);
}

TEST_F(Checkout, ASecondOkBooksNothing) {
    Start();
    for (bool cash : {true, false}) {
        SCOPED_TRACE(cash ? "cash" : "card");
        ServeUpToPayment({5.0f}, cash);
        counter().moneyChange = 0.0f;
        const float money = gc().moneyCurrent;
        const int served = gc().dataEndDay.satisfiedCustomers;
        // The handlers are called directly because a closed panel's button cannot be clicked. The
        // card amount is filled in before each call, so that a refusal cannot come from an empty
        // entry.
        auto ok = [&] {
            if (cash) {
                hud().panelCastPayment->OnClickBtnOk();
            } else {
                hud().panelBankCard->strResult = "5";
                hud().panelBankCard->OnClickBtnOk();
            }
        };
        ok();
        ok(); // a stale second tap, as if the panel still stood
        EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 5.0f);
        EXPECT_EQ(gc().dataEndDay.satisfiedCustomers, served + 1);
        EXPECT_TRUE(Logged(warnings, "refused to book a payment"));
        EXPECT_FALSE(counter().CompletePayment("Total: $0"));
        // By now the paid guest has left the slot, which covers the case of an empty head and also
        // frees the counter for the next round.
        h.Seconds(2.0);
        ok(); // the head is gone: nothing to pay for
        EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 5.0f);
    }
}

// --- the queue ----------------------------------------------------------------------------------

TEST_F(Checkout, TheQueueHandsOutSlotsInOrderAndLogsWhenFull) {
    Start();
    std::vector<NPC*> customers;
    for (int i = 0; i < 4; ++i) {
        customers.push_back(Customer({1.0f}));
        // IsCheckMaxSlotPay returns true while a slot is free, not when the queue is full. IdSlots
        // only looks up the first free slot and gives -1 if there is none; Target is what claims
        // it, stores it in idQueuing and returns the point to stand on.
        EXPECT_TRUE(counter().IsCheckMaxSlotPay());
        EXPECT_EQ(counter().IdSlots(), i);
        engine::Vector3 p = counter().Target(customers.back());
        EXPECT_EQ(customers.back()->idQueuing, i);
        EXPECT_LT(engine::Distance(p, counter().queuingPoint[std::size_t(i)]->transform()->position()), 1e-4f);
    }
    EXPECT_FALSE(counter().IsCheckMaxSlotPay());
    EXPECT_EQ(counter().IdSlots(), -1);
    // A fifth is refused a slot with a warning, not a crash; nothing is claimed.
    NPC* fifth = Customer({1.0f});
    counter().Target(fifth);
    EXPECT_EQ(fifth->idQueuing, -1);
    EXPECT_TRUE(Logged(warnings, "no free queue slot"));
    // One already queued asking again keeps its one slot.
    counter().listSlotsNPC[3] = nullptr;
    counter().Target(customers[1]);
    // Slot 3 was just emptied, yet the guest stays in slot 1, and slot 3 is still the free one
    // afterwards. Target must look for an existing slot before it claims a new one.
    EXPECT_EQ(customers[1]->idQueuing, 1);
    EXPECT_FALSE(CheckOut::IsRemoveDuplicates(counter().listSlotsNPC));
    EXPECT_EQ(counter().IdSlots(), 3);
}

TEST_F(Checkout, ACustomerHoldingTwoSlotsIsRepairedWithItsGoodsAndBillIntact) {
    Start();
    NPC* head = Customer({1.0f, 2.0f, 3.0f});
    NPC* other = Customer({5.0f});
    Queue(head);
    Queue(other);
    counter().listSlotsNPC[2] = head; // the fault: a second slot for the head
    counter().HitCheckOut();
    counter().ClickObject(counter().listProduct[0].Get());
    // The first item has finished its jump and is back in the pool, with 1.00 on the bill. This
    // half-scanned state is what the repair has to leave alone.
    h.Seconds(0.7);
    // IsRemoveDuplicates answers true when a guest holds more than one slot. It only reports: the
    // fault is still in the list after the call.
    ASSERT_TRUE(CheckOut::IsRemoveDuplicates(counter().listSlotsNPC));

    h.Seconds(2.0); // the check runs every 2 s
    EXPECT_FALSE(CheckOut::IsRemoveDuplicates(counter().listSlotsNPC));
    // The guest keeps its front slot and the extra one is emptied. The other guest does not move.
    EXPECT_EQ(counter().listSlotsNPC[0].Get(), head);
    EXPECT_EQ(counter().listSlotsNPC[1].Get(), other);
    EXPECT_EQ(counter().listSlotsNPC[2].Get(), nullptr);
    // Arriving at the head normally lays the goods out. This second arrival must not do it again,
    // or the scanned unit would reappear and could be billed twice.
    h.Seconds(2.0); // the head walks up to its point again and arrives
    EXPECT_FALSE(head->isGoPay);
    ASSERT_EQ(counter().listProduct.size(), 3u) << "neither cleared nor laid out twice";
    EXPECT_FALSE(counter().listProduct[0]->activeSelf()) << "the scanned unit stays in the pool";
    EXPECT_EQ(counter().salesRevenue, 1.0f);
    EXPECT_EQ(counter().idHitGoods, 1);

    // Two items are left to scan, so the bill goes from 1.00 to 1.00 + 2.00 + 3.00 = 6.00.
    ScanAll();
    EXPECT_EQ(counter().salesRevenue, 6.0f);
    EXPECT_EQ(counter().productPurchased.size(), 3u);
    HoldOut(head, false);
    counter().ClickObject(head->bankCard.Get());
    ASSERT_TRUE(counter().CompletePayment("Total: $0.00"));
    EXPECT_EQ(Unpaid(), 1u) << "the head's three records went once; the other's stays";
}

TEST_F(Checkout, TheRepairKeyWorksOnlyInDeveloperBuilds) {
    Start();
    NPC* head = Customer({1.0f});
    Queue(head);
    counter().listSlotsNPC[2] = head;
    h.Seconds(0.5); // well before the 2 s check
    // The key is held for two frames and then released, so the press is seen before the periodic
    // check could make the repair by itself.
    engine::InputEvents::Get().KeyDown(engine::KeyCode::M);
    h.Frames(2);
    engine::InputEvents::Get().KeyUp(engine::KeyCode::M);
    h.Frames(1);
#ifdef PETSHOP_DEV_TOOLS
    EXPECT_FALSE(CheckOut::IsRemoveDuplicates(counter().listSlotsNPC));
#else
    EXPECT_TRUE(CheckOut::IsRemoveDuplicates(counter().listSlotsNPC)) << "a player's M does nothing";
#endif
}

// --- in the store as it ships -------------------------------------------------------------------

class CheckoutInStore : public gametest::RealStoreTest {
protected:
    // Taps the world at a point as the left mouse button would.
    void ClickAt(engine::Vector3 world) {
        // The game's own camera is preferred, and the engine's main camera is used when none is
        // set. The click must be projected with the camera that shows the counter.
        engine::Camera* cam = GameController::ins->camMain ? GameController::ins->camMain.Get() : engine::Camera::main();
        engine::Vector3 at = cam->WorldToScreenPoint(world);
        auto& input = engine::InputEvents::Get();
        input.MouseMove(at.x, float(engine::Screen::height()) - at.y);
        input.MouseButtonDown(0);
        h.Frames(1);
        input.MouseButtonUp(0);
        h.Frames(1);
    }
};

TEST_F(CheckoutInStore, ACashSaleAndACardSaleGoThroughTheCountersViewAndItsPanels) {
    engine::PlayerPrefs::SetInt("Tutorials", 1);
    Start();
    CheckOut& c = *CheckOut::ins;
    GameController& gc = *GameController::ins;
    // The shipped scene must offer the four slots and nine places that the tests above rely on in
    // their small store.
    ASSERT_EQ(c.queuingPoint.size(), 4u);
    ASSERT_GE(c.listPointGoods.size(), 9u);
    const float start = gc.moneyCurrent;
    float paid = 0.0f;
    for (bool cash : {true, false}) {
        SCOPED_TRACE(cash ? "cash" : "card");
        NPC* npc = MakeCustomer(cash ? "CashCustomer" : "CardCustomer", {2.49f, 0.51f});
        // Target claims the slot, and the guest is set on its point directly instead of walking
        // there. ShowGoods is therefore called by hand.
        npc->transform()->SetPosition(c.Target(npc));
        c.ShowGoods(0);
        c.HitCheckOut();
        h.Seconds(2.5); // the view's blend
        // The loop runs over a copy, so changes that scanning makes to the counter's own list
        // cannot disturb it. The 0.7 s after each click outlasts the 0.6 s jump to the bag.
        for (auto& item : std::vector<engine::Ref<GameObject>>(c.listProduct)) {
            ClickAt(item->transform()->position() + engine::Vector3(0.0f, 0.05f, 0.0f));
            h.Seconds(0.7);
        }
        ASSERT_TRUE(c.isEndProduct) << "both items scanned by clicks";
        EXPECT_EQ(c.salesRevenue, 3.0f);
        // The test decides which prop is held out, so that each round takes the intended way of
        // paying.
        AnimNPC::ActiveMoney(npc->money.Get(), cash);
        AnimNPC::ActiveMoney(npc->bankCard.Get(), !cash);
        ClickAt((cash ? npc->money : npc->bankCard)->transform()->position());
        h.Seconds(0.5);
        if (cash) {
            ASSERT_TRUE(engine::UiTest::FindAny("HUD/PanelCastPayment")->activeSelf());
            // Replaces the random amount handed over: 5.00 for a bill of 3.00 leaves 2.00 of
            // change, which the two taps on the 1 note count out exactly.
            c.moneyReceived = 5.0f;
            c.moneyChange = 2.0f;
            ASSERT_TRUE(engine::UiTest::Click("HUD/PanelCastPayment/Body/BtnMoney_1")) << engine::UiTest::lastRefusal();
            ASSERT_TRUE(engine::UiTest::Click("HUD/PanelCastPayment/Body/BtnMoney_1"));
            ASSERT_TRUE(engine::UiTest::Click("HUD/PanelCastPayment/Body/BtnOk"));
        } else {
            ASSERT_TRUE(engine::UiTest::FindAny("HUD/PanelBankCard")->activeSelf());
            for (const char* k : {"3", ".", "0", "0"})
                ASSERT_TRUE(engine::UiTest::Click(std::string("HUD/PanelBankCard/Body/Key_") + k)) << engine::UiTest::lastRefusal();
            ASSERT_TRUE(engine::UiTest::Click("HUD/PanelBankCard/Body/BtnOk"));
        }
        paid += 3.0f;
        EXPECT_FLOAT_EQ(gc.moneyCurrent, start + paid);
        ASSERT_TRUE(engine::UiTest::Click("HUD/BtnLeaveCheckOut")) << engine::UiTest::lastRefusal();
        // The view is left before the 1.5 s have passed, so this also shows that leaving does not
        // stop the paid guest from going home. The slot is then free for the card round.
        h.Seconds(2.0);
        EXPECT_TRUE(npc->isGoHome);
    }
    EXPECT_EQ(gc.dataEndDay.satisfiedCustomers, 2);
    EXPECT_TRUE(DataInGame::ins->dataProductPurchased.dataProducts.empty());
    // Only errors that mention CheckOut fail the test; errors from other parts of the store are
    // let through.
    for (const std::string& e : errors) EXPECT_EQ(e.find("CheckOut"), std::string::npos) << e;
}

} // namespace
} // namespace countertest
