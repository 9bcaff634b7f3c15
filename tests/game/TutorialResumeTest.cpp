// Quitting or killing the game during the tutorial and its hints: the step it comes back at, its
// panel and pointers 0.5 s later, the pet delivery of step 18, and stored steps that make no sense.
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "game/world/Box.h"
#include "game/world/DeliveryTime.h"
#include "game/world/InforNewDay.h"
#include "tests/game/TutorialTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tovanix;

// Checks where the tutorial picks up after the game is quit or killed. The first test pins the
// ResumeStep mapping on its own. The others wipe the stored preferences, write a step number,
// bring the store up again through RestartStore or CrashStore, and read back the live step, with
// panels and pointers where they matter. A resumed step is run again, so the counter normally ends
// one past the mapped value. Preferences and the clock outlive a loop round, so each round sets up
// again what it relies on.
class TutorialResume : public gametest::TutorialStoreTest {};

// An ordinary step falls back by one, so the step leading to it runs again and restores its panel:
// 7 gives 6. Ordering steps fall back to a shared anchor instead: 15 and 17 give 14, while 21, 25
// and 28 give 20. Steps 13 and 31 go forward, to 14 and 32.
TEST_F(TutorialResume, TheReplayStepFollowsTheTable) {
    struct Case {
        int saved, replay;
    };
    const std::vector<Case> cases = {{0, 0},   {1, 0},   {7, 6},   {12, 11}, {13, 14}, {15, 14}, {17, 14},
                                     {18, 18}, {19, 18}, {20, 19}, {21, 20}, {25, 20}, {28, 20}, {29, 28},
                                     {31, 32}, {30, 29}};
    for (const Case& c : cases) EXPECT_EQ(Tutorial::ResumeStep(c.saved), c.replay) << c.saved;
}

TEST_F(TutorialResume, ZeroPointFiveSecondsAfterAStartTheStepsPanelIsBack) {
    struct Case {
        int saved;
        int step;  // after the replay
        int panel; // shown then
        double settle;
        bool kill;
    };
    // Saved 24 maps to 20, and running step 20 moves on to 21 with panel 16. The settle time is
    // the half second after a start plus the replayed step's own delay: saved 5 replays step 4
    // (0.5 + 0.6 = 1.1), saved 20 replays step 19, which needs about 1.1 more.
    const std::vector<Case> cases = {
        {0, 1, 0, 0.6, false},  {1, 1, 0, 0.6, true},   {2, 2, 1, 0.6, false}, {5, 5, 4, 1.1, true},
        {9, 9, 8, 0.6, false},  {14, 15, 13, 0.6, true}, {16, 15, 13, 0.6, false}, {20, 20, 15, 1.7, true},
        {24, 21, 16, 0.6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("saved " + std::to_string(c.saved));
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("SaveNumberTut", c.saved);
        engine::PlayerPrefs::Save();
        if (c.kill) CrashStore(0.0);
        else RestartStore(0.0);
        h.Seconds(c.settle);
        EXPECT_EQ(tut().numberTut, c.step);
        EXPECT_EQ(ShownPanels(), std::vector<int>{c.panel});
        // Only these two replay a step that points at the first box, 4 and 19.
        if (c.saved == 5 || c.saved == 20) {
            EXPECT_TRUE(ArrowShown()) << "the arrow is back over the box";
        }
    }
}

TEST_F(TutorialResume, APetOrderedAtStep18ArrivesWhicheverWayTheGameWasLeft) {
    struct Case {
        const char* name;
        int saved;
        bool due;          // still on its way when the game starts again
        double awayHours;  // how long the game was closed
        int step;
        int panel;
    };
    const std::vector<Case> cases = {
        {"the box came before the quit", 19, false, 0.0, 20, 15},
        {"the box came while the game was closed", 18, true, 2.0, 20, 15},
        {"the box is still on its way", 18, true, 0.0, 19, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewound in each round, because the previous one may have left the clock at noon; the
        // order must be placed at ten.
        engine::WallClock::SetSource(
            std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0));
        engine::PlayerPrefs::DeleteAll();
        StartStore();
        if (c.due) DeliveryTime::ins->AddDataItemsPurchased(GoodsType::Capybara, 600.0f, 5);
        tut().numberTut = c.saved;
        engine::PlayerPrefs::SetInt("SaveNumberTut", c.saved);
        engine::PlayerPrefs::Save();
        // The clock moves before the restart, so the new session sees the time away. Only whole
        // hours count: 2.0 gives 12:00, and int() would drop a fraction.
        engine::WallClock::SetSource(std::make_shared<engine::FixedClock>(
            *engine::DateTime::FromCivil(2024, 6, 15, 10 + int(c.awayHours), 0), 0));
        // Long enough for the half-second start and step 19's delay of about 1.1 s, so a pet that
        // has arrived has already moved the step to 20.
        CrashStore(1.8);
        EXPECT_EQ(tut().numberTut, c.step);
        EXPECT_EQ(ShownPanels(), std::vector<int>{c.panel});
        EXPECT_EQ(tut().handTut_9->activeSelf(), c.step == 19) << "the speed-up hand only while it is due";
    }
}

TEST_F(TutorialResume, AStoredStepOutsideTheTableReadsAsTheStart) {
    struct Case {
        int stored;
        bool complete;
        int reads;
    };
    // Without the completion flag a bad step restarts at 0, which runs on to 1. With the flag set,
    // the fallback is 37, the end of the licence hint, so a finished tutorial does not begin
    // again.
    for (const Case& c : std::vector<Case>{{99, false, 1}, {-4, false, 1}, {38, true, 37}, {1000, true, 37}}) {
        SCOPED_TRACE(c.stored);
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("SaveNumberTut", c.stored);
        if (c.complete) engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::Save();
        std::vector<std::string> warnings;
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                if (level == engine::LogLevel::Warning) static_cast<std::vector<std::string>*>(self)->emplace_back(m);
            },
            &warnings);
        RestartStore();
        // The hook holds a pointer to this round's vector, so it has to go before the vector does.
        engine::Log::SetHook(nullptr, nullptr);
        EXPECT_EQ(tut().numberTut, c.reads);
        bool logged = false;
        for (const auto& w : warnings) logged |= w.find("stored step " + std::to_string(c.stored)) != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(TutorialResume, TheLicenceHintStartsOverAfterARestart) {
    for (int saved : {33, 34, 35}) {
        SCOPED_TRACE(saved);
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("SaveNumberTut", saved);
        engine::PlayerPrefs::SetInt("SaveLevel", 2);
        engine::PlayerPrefs::Save();
        RestartStore();
        // The morning's "open the store" line holds it back.
        InforNewDay* day = InforNewDay::ins;
        ASSERT_TRUE(day->listObjInfor[1]->activeSelf());
        EXPECT_EQ(tut().numberTut, 32);
        EXPECT_TRUE(ShownPanels().empty());
        // Hiding the line itself is enough to release the hint; no other call starts it, just the
        // next frame.
        day->listObjInfor[1]->SetActive(false);
        h.Frames(1);
        EXPECT_EQ(tut().numberTut, 33) << "from 32 the hint opens again";
        EXPECT_EQ(ShownPanels(), std::vector<int>{19});
        ASSERT_TRUE(ArrowShown());
        EXPECT_NEAR(ArrowAt().y, gc().shop->transform()->position().y + Tutorial::kOverShop, 1e-3f);
        // This hand comes on at step 34, so even a save at 35 must not bring it back.
        EXPECT_FALSE(tut().handTut_BuyLicenses->activeSelf());
    }
    // At store level 1 the hint waits at 32.
    engine::PlayerPrefs::DeleteAll();
    // SaveLevel was wiped and is not written again, which is what keeps this start at level 1.
    engine::PlayerPrefs::SetInt("Tutorials", 1);
    engine::PlayerPrefs::SetInt("SaveNumberTut", 34);
    engine::PlayerPrefs::Save();
    RestartStore();
    EXPECT_EQ(tut().numberTut, 32);
    h.Seconds(1.0);
    EXPECT_EQ(tut().numberTut, 32);
    EXPECT_TRUE(ShownPanels().empty());
}

} // namespace
