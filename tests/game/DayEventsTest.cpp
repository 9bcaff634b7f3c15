// The day's timed events: garbage, the VIP guest, the boost buttons, the morning hire offer,
// the welcome-back offer and the sky.
#include "GameSceneSupport.h"

#include "engine/Light.h"
#include "engine/PlayerPrefs.h"
#include "engine/Renderer.h"

#include <gtest/gtest.h>

#include <set>

using namespace gametest;

namespace {

// Checks what the day sets off at given hours or on given days by placing the game at a chosen day
// and clock, stepping frames and looking at the scene. Most of the set-up goes through saved
// preferences, which must be written before LoadAndStart; a few tests instead change the live
// clock or call the event directly. A saved clock past six runs by itself, while a day at six
// needs OpenStore first. The frame-stepping helper gives up when the day ends, so a missed event
// shows as a failed check and not as an endless loop. Table tests wipe the preferences and restart
// the harness between cases.
class DayEvents : public ::testing::Test, public GameSceneTest {
protected:
    void OpenStore() {
        gc().statusStore = 1;
        gc().SetStatusStore();
    }
    // Runs the open clock until it reaches `clock` (at the default factor).
    void RunUntil(float clock) {
        while (day().currentTime < clock && day().isNewDay) h.Frames(1);
    }
    // Walks down from the scene's root objects and counts guests that are active together with all
    // their parents, so a VIP that exists but is hidden does not count.
    static int ActiveVipGuests() {
        int n = 0;
        for (auto* go : engine::SceneManager::GetActiveScene()->GetRootGameObjects())
            for (auto* npc : go->GetComponentsInChildren<NPC>())
                if (npc->gameObject()->activeInHierarchy() && npc->idNpcVip == 1) ++n;
        return n;
    }
};

// The hours are 8 * 3600 = 28800 and 16 * 3600 = 57600. Each is bracketed by 30 clock seconds, six
// default steps of 5, which pins the moment of arrival without depending on the exact frame.
TEST_F(DayEvents, GarbageComesAtEightAndAtFourOnceTheTutorialIsDone) {
    MarkTutorialComplete();
    LoadAndStart();
    OpenStore();
    RunUntil(28800.0f - 30.0f);
    EXPECT_EQ(gc().listGarbage.size(), 0u);
    RunUntil(28800.0f + 30.0f);
    EXPECT_EQ(gc().listGarbage.size(), 1u);
    RunUntil(57600.0f - 30.0f);
    EXPECT_EQ(gc().listGarbage.size(), 1u);
    RunUntil(57600.0f + 30.0f);
    EXPECT_EQ(gc().listGarbage.size(), 2u);
    // Running on to closing time shows that no third pile follows.
    RunUntil(75600.0f);
    EXPECT_EQ(gc().listGarbage.size(), 2u);
    // Each pile takes one from the customer cap of 4, so two piles leave 2.
    EXPECT_EQ(gc().numberNPCMax, 2);
    // Piles lie on the floor, inside the store's drawing area.
    for (auto& pile : gc().listGarbage) {
        engine::Vector3 p = pile->transform()->position();
        EXPECT_FLOAT_EQ(p.y, -0.1f);
        EXPECT_GE(p.x, -3.5f);
        EXPECT_LE(p.x, 5.0f);
        EXPECT_GE(p.z, -4.0f);
        EXPECT_LE(p.z, 4.5f);
    }
}

// Runs the whole day, so both garbage hours pass without a pile and the cap keeps its full 4.
TEST_F(DayEvents, NoGarbageWhileTheTutorialRuns) {
    LoadAndStart();
    OpenStore();
    RunUntil(75600.0f);
    EXPECT_EQ(gc().listGarbage.size(), 0u);
    EXPECT_EQ(gc().numberNPCMax, 4);
}

// Either condition is enough: money of 100 or less on any of the tried days, or an odd day index
// from 5 up. The rows sit on the edges: 100 brings the guest and 100.01 does not, index 3 is odd
// but too early, and index 6 is late enough but even.
TEST_F(DayEvents, VipGuestComesWithLittleMoneyOrOnOddDaysFromFive) {
    struct Case {
        float money;
        int dayIndex;
        bool comes;
    } cases[] = {
        {150.0f, 4, false}, {150.0f, 6, false}, {150.0f, 3, false}, {150.0f, 5, true},
        {150.0f, 7, true},  {100.0f, 2, true},  {50.0f, 0, true},   {100.01f, 0, false},
    };
    for (const Case& c : cases) {
        MarkTutorialComplete();
        engine::PlayerPrefs::SetFloat("SaveMoney", c.money);
        // Past every hour the draw can give.
        SaveDay(c.dayIndex, InforNewDay::GetTimeOfDay(18, 0) + 1.0f);
        LoadAndStart();
        // The clock already stands past the latest hour that can be drawn, so a few frames are
        // enough for the guest to appear if one is due.
        h.Frames(5);
        EXPECT_EQ(day().isVIPGuest, c.comes) << c.money << " on day index " << c.dayIndex;
        EXPECT_EQ(ActiveVipGuests(), c.comes ? 1 : 0) << c.money << " on day index " << c.dayIndex;
        engine::PlayerPrefs::DeleteAll();
        h.Restart();
    }
}

TEST_F(DayEvents, VipGuestWaitsForTheDrawnHourAndComesOnce) {
    MarkTutorialComplete();
    // Money of 50 makes a guest due on the very first day, which leaves the drawn hour as the one
    // thing to wait for.
    engine::PlayerPrefs::SetFloat("SaveMoney", 50.0f);
    LoadAndStart();
    OpenStore();
    // The draw is a whole hour, so 9 becomes 32400 on the clock.
    float hour = float(day().timeSpawnVIPGuest) * 3600.0f;
    RunUntil(hour - 30.0f);
    EXPECT_FALSE(day().isVIPGuest);
    RunUntil(hour + 30.0f);
    EXPECT_TRUE(day().isVIPGuest);
    EXPECT_EQ(ActiveVipGuests(), 1);
    // Once only: no second guest arrives for the rest of the day, whether or not the first left.
    int arrivals = 0;
    // Starts as true because the guest was just counted above. An arrival is a change from absent
    // to present, so the guest who is already there is not counted again, and one who leaves and
    // comes back would be.
    bool present = true;
    while (day().currentTime < 75600.0f && day().isNewDay) {
        h.Frames(1);
        bool now = ActiveVipGuests() > 0;
        if (now && !present) ++arrivals;
        present = now;
    }
    EXPECT_EQ(arrivals, 0);
}

// Each ResetDay draws a new hour. The set is sorted, so its ends are the smallest and largest
// draw, and a size of 9 proves that no hour between them was skipped. With nine equally likely
// hours, 200 draws miss one with a chance of well under one in a million.
TEST_F(DayEvents, VipHourIsDrawnFromNineToSeventeen) {
    LoadAndStart();
    std::set<int> hours;
    for (int i = 0; i < 200; ++i) {
        day().ResetDay();
        hours.insert(day().timeSpawnVIPGuest);
    }
    EXPECT_EQ(*hours.begin(), 9);
    EXPECT_EQ(*hours.rbegin(), 17); // the maximum of an integer range is never drawn
    EXPECT_EQ(hours.size(), 9u);
}

// The two buttons have different windows on day index 3: at 07:00 the speed button stands alone,
// at 10:00 both show, and at 12:30 just the customer button is left. Index 2 at the same hours
// shows neither.
TEST_F(DayEvents, BoostButtonsFromTheFourthDay) {
    struct Case {
        int dayIndex;
        float clock;
        bool speedShown;
        bool customerShown;
    } cases[] = {
        {2, InforNewDay::GetTimeOfDay(7, 0), false, false},   {2, InforNewDay::GetTimeOfDay(10, 0), false, false},
        {3, InforNewDay::GetTimeOfDay(7, 0), true, false},    {3, InforNewDay::GetTimeOfDay(10, 0), true, true},
        {3, InforNewDay::GetTimeOfDay(12, 30), false, true},
    };
    for (const Case& c : cases) {
        MarkTutorialComplete();
        SaveDay(c.dayIndex, c.clock);
        LoadAndStart();
        h.Frames(2);
        EXPECT_EQ(Shown(hud().btnX2Speed->gameObject()), c.speedShown) << c.dayIndex << " at " << c.clock;
        EXPECT_EQ(Shown(hud().btnCustomer->gameObject()), c.customerShown) << c.dayIndex << " at " << c.clock;
        engine::PlayerPrefs::DeleteAll();
        h.Restart();
    }
}

TEST_F(DayEvents, SpeedButtonOffersTheFreeFirstUseThenTheVideoAndHidesAtNoon) {
    MarkTutorialComplete();
    // Two minutes before noon leaves time to check both badges, at 5 clock seconds a frame, before
    // the button goes.
    SaveDay(3, InforNewDay::GetTimeOfDay(11, 58));
    LoadAndStart();
    h.Frames(1);
    engine::Transform* button = hud().btnX2Speed->transform();
    ASSERT_TRUE(Shown(button->gameObject()));
    EXPECT_FALSE(button->GetChild(1)->gameObject()->activeSelf()); // ad badge
    EXPECT_TRUE(button->GetChild(2)->gameObject()->activeSelf());  // free badge
    // Written while the game runs: one frame later the badges must have swapped, so the button has
    // to follow the stored value without a reload.
    engine::PlayerPrefs::SetInt("SaveFirstTimeX2Speed", 1);
    h.Frames(1);
    EXPECT_TRUE(button->GetChild(1)->gameObject()->activeSelf());
    EXPECT_FALSE(button->GetChild(2)->gameObject()->activeSelf());
    RunUntil(InforNewDay::GetTimeOfDay(12, 1));
    EXPECT_FALSE(Shown(button->gameObject()));
    // The test never presses the button, yet the flag is true here, so it cannot be read as proof
    // that the player took the boost.
    EXPECT_TRUE(day().isX2Speed);
}

// Six o'clock itself belongs to the window. The 07:00 edge is tried ten clock seconds early so
// that the step taken while starting does not push the clock out of it.
TEST_F(DayEvents, MorningHireOfferOnlyFromTheSecondDayBetweenSixAndSeven) {
    struct Case {
        int dayIndex;
        float clock;
        bool offered;
    } cases[] = {
        {1, InforNewDay::GetTimeOfDay(6, 0), true},
        {1, InforNewDay::GetTimeOfDay(7, 0) - 10.0f, true}, // the first frame moves the clock on 5 s
        {0, InforNewDay::GetTimeOfDay(6, 30), false},
        {1, InforNewDay::GetTimeOfDay(7, 30), false},
    };
    for (const Case& c : cases) {
        SaveDay(c.dayIndex, c.clock);
        LoadAndStart();
        OpenStore();
        EXPECT_EQ(Shown(hud().panelHireCashier->gameObject()), c.offered) << c.dayIndex << " at " << c.clock;
        engine::PlayerPrefs::DeleteAll();
        h.Restart();
    }
}

// An offer needs a gap of at least two calendar days; yesterday and today give none. Comparing
// days of the year alone would fail at New Year, where 31 December 2024 is day 366 and the next
// day is day 1.
TEST_F(DayEvents, WelcomeBackComparesCalendarDatesAcrossNewYear) {
    struct Case {
        int lastY, lastM, lastD;
        int nowY, nowM, nowD;
        bool offered;
    } cases[] = {
        {2024, 12, 31, 2025, 1, 1, false}, // yesterday, though its day of the year is larger
        {2024, 12, 30, 2025, 1, 1, true},
        {2024, 6, 15, 2024, 6, 15, false},
        {2024, 6, 14, 2024, 6, 15, false},
        {2024, 6, 13, 2024, 6, 15, true},
        {2023, 6, 15, 2024, 6, 15, true}, // the same day of another year
    };
    for (const Case& c : cases) {
        clock->Set(*engine::DateTime::FromCivil(c.lastY, c.lastM, c.lastD, 20, 0), 0);
        LoadAndStart();
        // This first start has no earlier visit to compare with. It records the date that the
        // second start then reads.
        EXPECT_EQ(hud().panelWelcomePack->openCount, 0);
        clock->Set(*engine::DateTime::FromCivil(c.nowY, c.nowM, c.nowD, 8, 0), 0);
        // Loads the scene again and keeps the preferences, unlike the clean-up at the end of the
        // loop, which deletes them first.
        Restart();
        EXPECT_EQ(hud().panelWelcomePack->openCount, c.offered ? 1 : 0)
            << c.lastY << "-" << c.lastM << "-" << c.lastD << " to " << c.nowY << "-" << c.nowM << "-" << c.nowD;
        // The stored day moves on to today whether or not the offer was made.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("StarterPack"), engine::WallClock::LocalNow().DayOfYear());
        engine::PlayerPrefs::DeleteAll();
        h.Restart();
    }
}

// A save may hold just the day of the year, without the full date. It is then taken as the most
// recent date with that number: on 1 January 2025, day 365 can only lie in 2024, which makes it 30
// December, two days ago, and earns the offer.
TEST_F(DayEvents, WelcomeBackFromADayOfTheYearAloneTakesTheLatestSuchDay) {
    struct Case {
        int storedDay;
        int nowY, nowM, nowD;
        bool offered;
    } cases[] = {
        {366, 2025, 1, 1, false}, // 31 December of leap 2024
        {365, 2025, 1, 1, true},  // 30 December of 2024
        {100, 2024, 4, 10, false}, // 10 April 2024 is day 101
        {99, 2024, 4, 10, true},
    };
    for (const Case& c : cases) {
        // StarterPackDate is left unset on purpose, since a full date would be available to
        // compare otherwise.
        engine::PlayerPrefs::SetInt("StarterPack", c.storedDay);
        clock->Set(*engine::DateTime::FromCivil(c.nowY, c.nowM, c.nowD, 8, 0), 0);
        LoadAndStart();
        EXPECT_EQ(hud().panelWelcomePack->openCount, c.offered ? 1 : 0) << c.storedDay;
        engine::PlayerPrefs::DeleteAll();
        h.Restart();
    }
}

TEST_F(DayEvents, FirstStartHasNoWelcomeBackAndAnUnreadableDateFallsBack) {
    LoadAndStart();
    EXPECT_EQ(hud().panelWelcomePack->openCount, 0);
    engine::PlayerPrefs::SetString("StarterPackDate", "yesterday");
    // Five days back is enough for the offer if the fallback is used. The result stays at 1 or
    // more only from 6 January on, so the harness date matters here.
    engine::PlayerPrefs::SetInt("StarterPack", engine::WallClock::LocalNow().DayOfYear() - 5);
    Restart();
    EXPECT_EQ(hud().panelWelcomePack->openCount, 1);
    // Falling back must leave a warning and not pass silently.
    EXPECT_FALSE(warnings.empty());
}

// Until 17:00 the sky value is the number of hours left to 21:00, and the sun is a tenth of it: at
// noon 21 - 12 = 9 and 0.9. At 17:00 both drop straight to 0 instead of fading on from 4, the
// pedestrian cooldown doubles from 3 to 6 and the city windows light up.
TEST_F(DayEvents, SkyFollowsTheHoursLeftAndLightsTheCityFromFive) {
    LoadAndStart();
    auto* window = engine::GameObject::Create("CityWindows")->AddComponent<engine::MeshRenderer>();
    // Added after loading so that the sky has a window of the test's own whose glow can be read
    // back.
    Sky::ins->materialCity.emplace_back(window);
    struct Case {
        float clock;
        float skyTime;
        float sun;
        float pedestrians;
        bool lit;
    } cases[] = {
        {21600.0f, 15.0f, 1.5f, 3.0f, false},
        {43200.0f, 9.0f, 0.9f, 3.0f, false},
        {61140.0f, 4.0167f, 0.40167f, 3.0f, false}, // 16:59
        {61200.0f, 0.0f, 0.0f, 6.0f, true},         // 17:00
        {75600.0f, 0.0f, 0.0f, 6.0f, true},
    };
    for (const Case& c : cases) {
        // Sets the clock and calls SetSky without stepping a frame, which keeps the clock at
        // exactly the value in the row.
        day().currentTime = c.clock;
        Sky::ins->SetSky();
        EXPECT_NEAR(Sky::ins->jDay, c.skyTime, 1e-3f) << c.clock;
        EXPECT_NEAR(Sky::ins->light->intensity(), c.sun, 1e-3f) << c.clock;
        EXPECT_EQ(gc().cooldownPedestrian, c.pedestrians) << c.clock;
        EXPECT_EQ(window->material.emission, c.lit) << c.clock;
        // The renderer is told the clock hour, or midnight once it is night.
        EXPECT_NEAR(engine::RenderSettings::timeOfDay(), c.lit ? 0.0f : c.clock / 3600.0f, 1e-3f) << c.clock;
    }
}

TEST_F(DayEvents, WaitingCustomersPromptTheCashierHireFromTheSecondDay) {
    MarkTutorialComplete();
    SaveDay(1, InforNewDay::GetTimeOfDay(10, 0));
    LoadAndStart();
    auto* waiting = engine::GameObject::Create("Waiting")->AddComponent<NPC>();
    // The first slot is left empty and the customer stands in the second, so the prompt must not
    // depend on the front slot being filled.
    CheckOut::ins->listSlotsNPC = {engine::Ref<NPC>(), engine::Ref<NPC>(waiting)};
    CheckOut::ins->isWait = true;
    // Switched off first, so that finding the button usable at the end shows that the prompt
    // turned it on.
    day().SetActiveBtnCashier(false);
    // The clock runs on from 10:00 without opening the store and gets to about 10:52, well inside
    // the day.
    h.Seconds(10.5);
    EXPECT_TRUE(StripShown());
    EXPECT_EQ(ShownLine(), InforNewDay::kLineCustomersWaiting);
    EXPECT_TRUE(day().btnHireCashier->interactable());
}

} // namespace

namespace {

TEST_F(DayEvents, DirtyStoreNoticeFromTheSecondDayWhileGarbageLies) {
    MarkTutorialComplete();
    SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
    LoadAndStart();
    // Called directly, so the pile does not depend on the clock reaching one of the garbage hours.
    // From 09:00 the next of them is 16:00, which keeps the count at one.
    gc().CheckSpawnGarbage();
    ASSERT_EQ(gc().listGarbage.size(), 1u);
    EXPECT_TRUE(StripShown());
    // Either of two wordings may be shown, so both are accepted.
    EXPECT_TRUE(ShownLine() == InforNewDay::kLineDirtyStore || ShownLine() == InforNewDay::kLineDirtyStoreAlt);
    // The pile is hidden before the list is cleared, because it is reached through the list.
    gc().listGarbage.front()->gameObject()->SetActive(false);
    gc().listGarbage.clear();
    // With the list empty, the same reminder has to take the notice down again.
    day().DirtyStoreReminder();
    EXPECT_FALSE(StripShown());
}

// One hired worker is not enough to send the greeters away; with both the cashier and the cleaner
// hired they are gone. On day index 0 they are absent even with nobody hired.
TEST_F(DayEvents, GreetersStandFromTheSecondDayUnlessBothStaffWork) {
    struct Case {
        int dayIndex;
        bool cashier;
        bool cleaner;
        bool greeters;
    } cases[] = {{0, false, false, false}, {1, false, false, true}, {1, true, false, true}, {1, true, true, false}};
    for (const Case& c : cases) {
        SaveDay(c.dayIndex, 21600.0f);
        engine::PlayerPrefs::SetInt("SaveHireCashier", c.cashier ? 1 : 0);
        engine::PlayerPrefs::SetInt("SaveCleaningStaff", c.cleaner ? 1 : 0);
        LoadAndStart();
        h.Frames(1);
        EXPECT_EQ(Shown(gc().storeEmployee->gameObject()), c.greeters) << c.dayIndex << c.cashier << c.cleaner;
        engine::PlayerPrefs::DeleteAll();
        h.Restart();
    }
}

TEST_F(DayEvents, EndOfDayButtonOpensTheReportAndBlocksTheWorld) {
    LoadAndStart();
    gc().dataEndDay.income = 30.0f;
    // Moves the clock straight to closing time. One frame is enough to bring up the end-of-day
    // strip, although the store was never opened.
    day().currentTime = 75600.0f;
    h.Frames(1);
    ASSERT_TRUE(StripShown());
    day().OnClickEndDay();
    EXPECT_TRUE(CharacterControl::ins->isClickUI);
    EXPECT_TRUE(Shown(hud().panelEndDay->gameObject()));
    // The report must show the figures gathered by the game during the day, so opening it has to
    // hand them over to the panel.
    EXPECT_EQ(hud().panelEndDay->dataEndDay.income, 30.0f);
    EXPECT_FALSE(StripShown());
}

} // namespace
