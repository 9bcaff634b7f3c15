// The hired cashier: its walk to the counter, its automatic checkout's timing and bill, and what
// happens around it (a player serving there, the VIP guest, goods taken off mid-run, a re-hire on
// its way home).
#include "engine/Time.h"
#include "tests/game/CounterStore.h"

namespace {

using namespace countertest;

class Cashier : public CounterStoreTest {
protected:
    NPCSalesperson& cashier() { return *gc().npcSalesperson; }

    // Hired and walked to its point behind the counter.
    void HireAndArrive() {
        // At 30 frames a second, 600 frames give the walk 20 seconds. The ASSERT leaves only this
        // helper, so a test carries on after a failed arrival with the failure recorded.
        gc().SpawnSalePerson();
        for (int i = 0; i < 600 && !cashier().isWorking; ++i) h.Frames(1);
        ASSERT_TRUE(cashier().isWorking) << "the cashier never reached the counter";
    }
};

TEST_F(Cashier, ScansFourItemsAQuarterSecondApartAndTakesTheBillOneAndAQuarterSecondsAfterTheLast) {
    Start();
    HireAndArrive();
    EXPECT_FALSE(Shown(cashier().cam.Get())) << "its camera is off at the counter";
    const float money = gc().moneyCurrent;
    NPC* npc = Customer({1.0f, 2.0f, 3.0f, 4.5f});
    ASSERT_EQ(Queue(npc), 0);
    const double laid = engine::Time::time();
    std::vector<double> scans;
    double booked = -1.0;
    for (int i = 0; i < 400 && booked < 0.0; ++i) {
        // The counter's scan number is compared across each single frame, so a rise dates the scan
        // to within one frame. The first income above zero marks the bill and ends the loop; 400
        // frames, over 13 seconds, are the limit if it never comes.
        const int before = counter().idHitGoods;
        h.Frames(1);
        if (counter().idHitGoods > before) scans.push_back(engine::Time::time() - laid);
        if (gc().dataEndDay.income > 0.0f) booked = engine::Time::time() - laid;
    }
    const double frame = 1.0 / 30.0;
    ASSERT_EQ(scans.size(), 4u);
    // The first scan comes 0.4 s after the goods are laid and each further one 0.25 s later: 0.4 +
    // 3 x 0.25 = 1.15. The bill follows 1.25 s after that, at about 2.4 s.
    const double expected[] = {0.4, 0.65, 0.9, 1.15};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(scans[i], expected[i], frame) << "scan " << i;
    EXPECT_NEAR(booked - scans.back(), 1.25, frame);
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 10.5f);
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 10.5f);
    EXPECT_EQ(Unpaid(), 0u);
    EXPECT_EQ(counter().txtSalesRevenue->text(), "Total: $0.00");
    EXPECT_FALSE(counter().isSalePersonCheckOut);

    // The next customer is served the same way: the run's mark was cleared.
    h.Seconds(2.0);
    NPC* next = Customer({2.0f});
    Queue(next);
    // One item needs about 0.4 + 1.25 = 1.65 s, so 3 seconds are enough, and income rises from
    // 10.5 to 12.5.
    h.Seconds(3.0);
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 12.5f);
}

TEST_F(Cashier, ArrivingSendsThePlayerOutOfTheViewAndBooksTheBillOnce) {
    struct Case {
        const char* name;
        bool panelOpen; // the player had the cash panel open
    };
    for (const Case& c : {Case{"scanning", false}, Case{"cash panel open", true}}) {
        SCOPED_TRACE(c.name);
        // Each pass starts the store over, because both expect an income of exactly 7 and one
        // satisfied customer.
        SetStored();
        Start();
        // Read before the cashier is spawned, so the wallet check at the end would also notice if
        // spawning it cost anything.
        const float money = gc().moneyCurrent;
        NPC* npc = nullptr;
        if (c.panelOpen) {
            npc = ServeUpToPayment({3.0f, 4.0f}, true);
            ASSERT_TRUE(Shown(hud().panelCastPayment));
        } else {
            npc = Customer({3.0f, 4.0f});
            Queue(npc);
            counter().HitCheckOut();
            // The cashier takes over a half-finished bill. Counting the scanned item twice would
            // give 10 or 11 and losing it 4 or 3; only 3 + 4 = 7 is right.
            counter().ClickObject(counter().listProduct.front().Get()); // one of two scanned
        }
        ASSERT_TRUE(counter().isCheckOut);
        HireAndArrive();
        EXPECT_FALSE(counter().isCheckOut) << "the player is back in the store";
        EXPECT_TRUE(Shown(counter().characterControl->gameObject()));
        EXPECT_FALSE(Shown(hud().panelCastPayment));
        h.Seconds(4.0);
        EXPECT_FLOAT_EQ(gc().dataEndDay.income, 7.0f) << "booked once, every item once";
        EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 7.0f);
        EXPECT_EQ(gc().dataEndDay.satisfiedCustomers, 1);
        EXPECT_TRUE(npc->isGoHome);
    }
}

TEST_F(Cashier, TheVipGuestPaysTheBillAndGetsNoTipOffer) {
    Start();
    HireAndArrive();
    const float money = gc().moneyCurrent;
    NPC* vip = Customer({20.0f}, 1);
    Queue(vip);
    // Well past the 1.65 s a single item takes, so a tip offer would have had time to appear.
    h.Seconds(4.5);
    EXPECT_FALSE(counter().isNpcVipTip);
    EXPECT_FALSE(Shown(hud().panelNpcVipTip));
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 20.0f) << "no tip on top";
    EXPECT_TRUE(vip->isGoHome);
}

TEST_F(Cashier, GoodsTakenOffTheCounterMidRunStopTheScanAndTheNextGoodsStartAFreshRun) {
    Start();
    HireAndArrive();
    NPC* npc = Customer({1.0f, 1.0f, 1.0f, 1.0f});
    Queue(npc);
    // Scans fall at 0.4 and 0.65 s and the third is due at 0.9 s, so this stops between the second
    // and the third.
    h.Seconds(0.75); // two scanned
    ASSERT_EQ(counter().idHitGoods, 2);
    counter().listProduct.clear();
    // This runs to about 2.75 s, past the times of the two remaining scans and of the bill at 2.4
    // s, so a run that had not stopped would show.
    h.Seconds(2.0);
    EXPECT_EQ(counter().idHitGoods, 2) << "no scan past the goods that left";
    EXPECT_FALSE(counter().isSalePersonCheckOut) << "the cashier is free for the next goods";
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 0.0f);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Cashier, AtTheNewDayItWalksHomeAndHidesAndAHireOnTheWayPutsItBackToWork) {
    Start();
    HireAndArrive();
    cashier().TimeOut();
    // Must stay shorter than the walk home, as the second hire has to meet the cashier still on
    // its way; the two asserts make sure of it.
    h.Seconds(1.0);
    ASSERT_TRUE(cashier().isGoHome);
    ASSERT_TRUE(Shown(cashier().gameObject())) << "still walking";
    gc().SpawnSalePerson(); // hired again on the way
    EXPECT_FALSE(cashier().isGoHome);
    for (int i = 0; i < 600 && !cashier().isWorking; ++i) h.Frames(1);
    EXPECT_TRUE(cashier().isWorking) << "back at the counter";
    NPC* npc = Customer({5.0f});
    Queue(npc);
    h.Seconds(3.0);
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 5.0f);

    // Not hired again: home, hidden, at the point it came from.
    cashier().TimeOut();
    // Time enough for the whole walk. Once home it is hidden and isGoHome is cleared, so that flag
    // is true only during the walk.
    h.Seconds(8.0);
    EXPECT_FALSE(Shown(cashier().gameObject()));
    EXPECT_FALSE(cashier().isGoHome);
    EXPECT_NEAR(cashier().transform()->position().x, -7.0f, 1.0f);
}

} // namespace
