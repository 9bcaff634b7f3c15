// The day clock: its speed, the end at 21:00, the new day and resuming a saved day.
#include "GameSceneSupport.h"

#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>

using namespace gametest;

namespace {

// Checks the day clock through the running game scene, apart from one plain test of the time
// formatting. A test writes saved state first if it needs any, loads the scene with LoadAndStart,
// opens the store when the clock has to leave six o'clock, then steps simulated time and reads the
// day object, the store and the on-screen text. Saved state has to be in place before loading for
// the scene to pick it up. Table tests clear the saved preferences and restart the harness after
// each case, so that one case's day does not leak into the next.
class DayClock : public ::testing::Test, public GameSceneTest {
protected:
    // SetStatusStore takes no argument, so the new status has to be written to the field before
    // the call.
    void OpenStore() {
        gc().statusStore = 1;
        gc().SetStatusStore();
    }
};

// Leftover seconds are dropped, not rounded: 21659 is 06:00 plus 59 seconds and still reads 06:00,
// while 21660 turns to 06:01.
TEST(DayClockText, HoursAndMinutesOfTheDay) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{21600.0f, "06:00"}, {21659.0f, "06:00"}, {21660.0f, "06:01"}, {48600.0f, "13:30"},
                 {75600.0f, "21:00"}, {0.0f, "00:00"}};
    for (const Case& c : cases) EXPECT_EQ(InforNewDay::GetTimeOfDayString(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(InforNewDay::GetTimeOfDay(21, 0), 75600.0f);
}

TEST_F(DayClock, AFreshGameWaitsAtSixUntilTheStoreOpens) {
    LoadAndStart();
    h.Seconds(10.0);
    EXPECT_FALSE(day().isNewDay);
    EXPECT_EQ(day().currentTime, 21600.0f);
    EXPECT_EQ(day().txtTimeCurrent->text(), "06:00 AM");
    OpenStore();
    h.Seconds(1.0);
    // The open day spans 75600 - 21600 = 54000 clock seconds in 180 real ones, which makes 300 per
    // second.
    EXPECT_NEAR(day().currentTime, 21600.0f + 300.0f, 1.0f);
}

TEST_F(DayClock, ADayLastsThreeMinutesOrOneAndAHalfUnderTheSpeedBoost) {
    struct Case {
        bool boost;
        double seconds;
    } cases[] = {{false, 180.0}, {true, 90.0}};
    for (const Case& c : cases) {
        LoadAndStart();
        OpenStore();
        if (c.boost) gc().OnClickX2Speed();
        // Stops half a second short of the end: 179.5 s at 300 gives 75450, and 89.5 s at the
        // boosted 600 gives 75300. The next full second carries both past 75600.
        h.Seconds(c.seconds - 0.5);
        EXPECT_TRUE(day().isNewDay) << c.seconds;
        EXPECT_LT(day().currentTime, 75600.0f) << c.seconds;
        h.Seconds(1.0);
        EXPECT_FALSE(day().isNewDay) << c.seconds;
        EXPECT_GE(day().currentTime, 75600.0f) << c.seconds;
        EXPECT_EQ(day().txtTimeCurrent->text(), "21:00 PM");
        EXPECT_TRUE(StripShown());
        EXPECT_EQ(ShownLine(), InforNewDay::kLineDayOver);
        float stopped = day().currentTime;
        h.Seconds(2.0);
        EXPECT_EQ(day().currentTime, stopped); // stays over until the new day
        engine::PlayerPrefs::DeleteAll();
        h.Restart();
    }
}

TEST_F(DayClock, AfternoonShowsPm) {
    SaveDay(0, InforNewDay::GetTimeOfDay(13, 30));
    LoadAndStart();
    EXPECT_TRUE(day().isNewDay) << "a saved clock past 06:00 runs at once";
    EXPECT_EQ(day().txtTimeCurrent->text().substr(0, 5), "13:30");
    EXPECT_EQ(day().txtTimeCurrent->text().substr(5), " PM");
}

// The saved clock alone decides whether the day runs after loading. Exactly 21600 counts as not
// yet opened, and 21660 as a day in progress, even though the store status is 0 in both cases.
TEST_F(DayClock, ASavedClockAtSixStaysStoppedOneMinuteLaterItRuns) {
    struct Case {
        float saved;
        bool runs;
    } cases[] = {{21600.0f, false}, {21660.0f, true}};
    for (const Case& c : cases) {
        SaveDay(2, c.saved);
        LoadAndStart();
        h.Seconds(2.0);
        EXPECT_EQ(day().isNewDay, c.runs) << c.saved;
        EXPECT_EQ(day().currentTime > c.saved, c.runs) << c.saved;
        EXPECT_EQ(gc().statusStore, 0);
        engine::PlayerPrefs::DeleteAll();
        h.Restart();
    }
}

TEST_F(DayClock, ARestartResumesTheClockWhereItWas) {
    LoadAndStart();
    OpenStore();
    h.Seconds(30.0);
    float atQuit = day().currentTime;
    Restart();
    // Thirty seconds bring the clock to about 08:30. The tolerance of 10 allows for two default
    // steps of 5 clock seconds around the reload.
    EXPECT_NEAR(day().currentTime, atQuit, 10.0f);
    EXPECT_TRUE(day().isNewDay);
}

TEST_F(DayClock, DayOverWaitsForCustomersStillCarryingGoods) {
    LoadAndStart();
    auto* shopper = engine::GameObject::Create("Shopper")->AddComponent<NPC>();
    // The first value is what tells the two customers apart: 1 holds the day open, while the
    // browser's 0 does not, although he too is in the store.
    shopper->inventory.push_back({1, GoodsType::Null});
    gc().AddNPCInStore(shopper);
    auto* browser = engine::GameObject::Create("Browser")->AddComponent<NPC>();
    browser->inventory.push_back({0, GoodsType::Null});
    gc().AddNPCInStore(browser);
    OpenStore();
    // Ten clock seconds before closing, so half a second of play is enough to cross 21:00.
    day().currentTime = 75590.0f;
    h.Seconds(0.5);
    EXPECT_EQ(ShownLine(), InforNewDay::kLineStillShopping);
    // No time is stepped after this call, so the removal itself must switch the line.
    gc().RemoveNpcInStore(shopper);
    EXPECT_EQ(ShownLine(), InforNewDay::kLineDayOver);
    EXPECT_EQ(gc().listNPCInStore.size(), 1u);
}

TEST_F(DayClock, NewDayStartsTheNextDayStoppedAtSixAndIsOnDisk) {
    MarkTutorialComplete();
    LoadAndStart();
    OpenStore();
    gc().OnClickX2Speed();
    gc().OnClickX2CustomerNPC();
    gc().dataEndDay.income = 40.0f;
    h.Seconds(95.0); // the boosted day is over
    ASSERT_FALSE(day().isNewDay);
    hud().panelEndDay->dataEndDay.satisfiedCustomers = 6;

    day().ResetDay();
    EXPECT_EQ(day().indexNewDay, 1);
    // The index counts from zero, the label from one.
    EXPECT_EQ(day().txtNewDay->text(), "Day 2");
    EXPECT_EQ(day().currentTime, 21600.0f);
    EXPECT_FALSE(day().isNewDay);
    EXPECT_EQ(gc().statusStore, 0);
    EXPECT_EQ(gc().dataEndDay.income, 0.0f);
    EXPECT_FALSE(Shown(gc().npcMascot->gameObject()));
    EXPECT_FALSE(StripShown());
    h.Seconds(2.0);
    EXPECT_EQ(day().currentTime, 21600.0f);

    Crash(); // the day record's save flushed the new day's keys with it
    EXPECT_EQ(day().indexNewDay, 1);
    EXPECT_EQ(day().currentTime, 21600.0f);
    EXPECT_FALSE(day().isNewDay);
    EXPECT_EQ(gc().statusStore, 0);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveX2Speed", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveX2Customer", -1), 0);
    EXPECT_FLOAT_EQ(day().timeConfig, 5.0f);
    // The piles still on the floor keep their reduction of the cap.
    EXPECT_EQ(gc().numberNPCMax, 4 - int(gc().listGarbage.size()));
    EXPECT_EQ(gc().dataEndDay.income, 0.0f);
    EXPECT_EQ(day().txtTimeCurrent->text(), "06:00 AM");
}

TEST_F(DayClock, NewDayExtrasBringTheGiftVisitorAndTheSuitcases) {
    SaveDay(1, 21600.0f);
    LoadAndStart();
    day().ResetDay(); // day index 2
    day().ActiveNPCGift();
    day().ActiveValiMoney();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IdGift"), 1);
    EXPECT_EQ(day().numberAppearNpcGift, 2);
    EXPECT_TRUE(Shown(gc().npcGift->gameObject()));
    EXPECT_EQ(gc().npcGift->skinCount, 1);
    EXPECT_TRUE(Shown(gc().valiMoney1->gameObject()));
    EXPECT_TRUE(Shown(gc().valiMoney2->gameObject()));
    // IdGift runs round 0 to 4, so the fourth further call wraps from 4 to 0. The appearance count
    // follows it: 3 for ids 2 to 4, and 2 for ids 0 and 1.
    for (int expected : {2, 3, 4, 0}) {
        day().ActiveNPCGift();
        EXPECT_EQ(engine::PlayerPrefs::GetInt("IdGift"), expected);
        EXPECT_EQ(day().numberAppearNpcGift, expected >= 2 ? 3 : 2);
    }
    EXPECT_EQ(gc().npcGift->skinCount, 1); // already out: not dressed again
}

} // namespace
