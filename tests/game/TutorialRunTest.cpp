// The whole first play, from the first launch's loading screen to the end of the licence hint, by a
// scripted player who only taps the screen and aims: every step's trigger has to be reachable that
// way, store level 2 included, which only the day's trade brings.
#include "game/ui/TutorialAutoPlay.h"
#include "game/world/DeliveryTime.h"
#include "game/world/InforNewDay.h"
#include "tests/game/TutorialTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Tovanix;

constexpr double kTutorialSeconds = 900.0; // the tutorial proper, in game seconds
constexpr double kWholeSeconds = 5400.0;   // on through trade to level 2 and the licence hint
constexpr int kClosingPanel = 20;

class TutorialRun : public gametest::TutorialStoreTest {
protected:
    // Plays on until the script is done or stuck, at most `limit` seconds.
    TutorialAutoPlay* PlayTo(int stopAt, double limit) {
        auto* script = engine::GameObject::Create("TutorialAutoPlay")->AddComponent<TutorialAutoPlay>();
        script->stopAt = stopAt;
        for (double t = 0; t < limit && !script->finished && !script->stuck; t += 1.0) h.Seconds(1.0);
        return script;
    }

    // The steps of the progress events since the mark, each checked to come with its twin.
    std::vector<int> EventSteps() const {
        std::vector<int> steps;
        const auto events = TutorialEvents();
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i] == "passed") continue;
            steps.push_back(std::stoi(events[i]));
            EXPECT_TRUE(i + 1 < events.size() && events[i + 1] == "passed") << "step " << events[i] << " has no twin";
        }
        return steps;
    }
    static void ExpectInOrder(const std::vector<int>& steps) {
        for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i - 1], steps[i]) << "event " << i;
        // The hints' own moves (garbage 30 -> 31 -> 32, licence start 32 -> 33) send nothing.
        for (int quiet : {31, 32, 33})
            EXPECT_EQ(std::find(steps.begin(), steps.end(), quiet), steps.end()) << "an event for step " << quiet;
    }
    static bool Has(const std::vector<int>& steps, int s) { return std::find(steps.begin(), steps.end(), s) != steps.end(); }

    // The licence hint is over: the closing panel shows for its 7 s, then nothing is left.
    void ExpectTheHintClosed() {
        EXPECT_EQ(tut().numberTut, 37);
        EXPECT_GE(gc().levelStore, 2) << "the licence hint waits for store level 2";
        const auto shown = ShownPanels();
        EXPECT_NE(std::find(shown.begin(), shown.end(), kClosingPanel), shown.end()) << "no closing panel";
        h.Seconds(7.0);
        EXPECT_TRUE(ShownPanels().empty());
        EXPECT_FALSE(ArrowShown());
    }
};

TEST_F(TutorialRun, AFirstLaunchPlaysThroughTheTutorialAndTheLicenceHintByTapsAndAimAlone) {
    ASSERT_NO_FATAL_FAILURE(StartAtLoading());
    TutorialAutoPlay* script = PlayTo(37, kWholeSeconds);
    ASSERT_TRUE(script->finished) << "stopped at step " << script->lastStep;
    EXPECT_EQ(tut().tutComplete, 1);
    ExpectTheHintClosed();
    // The progress events came in the order of the steps (23 goes on to 27, 35 to 37).
    const std::vector<int> steps = EventSteps();
    ASSERT_FALSE(steps.empty());
    ExpectInOrder(steps);
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(steps.back(), 37);
    for (int s : {1, 5, 11, 13, 15, 19, 20, 27, 29, 30, 34, 35, 37}) EXPECT_TRUE(Has(steps, s)) << "no event for step " << s;
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(TutorialRun, AQuitAtSixteenAndAKillWhileThePetIsDueStillEndTheTutorialAndTheHint) {
    ASSERT_NO_FATAL_FAILURE(StartAtLoading());
    ASSERT_TRUE(PlayTo(16, kTutorialSeconds)->finished);
    RestartStore(0.0);
    EXPECT_EQ(tut().numberTut, 14) << "the order steps start over from the counter's end";
    ASSERT_TRUE(PlayTo(19, kTutorialSeconds)->finished);
    ASSERT_FALSE(DeliveryTime::ins->itemsPurchased.itemsPurchaseds.empty()) << "the pet is on its way";
    CrashStore(0.0);
    EXPECT_EQ(tut().numberTut, 18);
    MarkEvents();
    TutorialAutoPlay* script = PlayTo(30, kTutorialSeconds);
    ASSERT_TRUE(script->finished) << "stopped at step " << script->lastStep;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorials", 0), 1);
    script = PlayTo(37, kWholeSeconds);
    ASSERT_TRUE(script->finished) << "stopped at step " << script->lastStep;
    ExpectTheHintClosed();
    const std::vector<int> steps = EventSteps();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.front(), 19) << "the replayed step 18 waits for the pet again";
    ExpectInOrder(steps);
    EXPECT_EQ(steps.back(), 37);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(TutorialRun, TradeThatRunsIntoTheEveningEndsTheDayAndGoesOnToTheHintTheNextMorning) {
    ASSERT_NO_FATAL_FAILURE(StartAtLoading());
    ASSERT_TRUE(PlayTo(32, kTutorialSeconds)->finished);
    ASSERT_EQ(gc().levelStore, 1) << "the level would come before the evening";
    // The player left it until a quarter to nine in the evening.
    h.Restart();
    engine::PlayerPrefs::SetFloat("SaveTimeNewDay", InforNewDay::kEndOfDaySeconds - 900.0f);
    StartStore(0.0);
    const int day = InforNewDay::ins->indexNewDay;
    TutorialAutoPlay* script = PlayTo(37, kWholeSeconds);
    ASSERT_TRUE(script->finished) << "stopped at step " << script->lastStep;
    EXPECT_GT(InforNewDay::ins->indexNewDay, day) << "the day was ended and the next begun";
    ExpectTheHintClosed();
    const std::vector<int> steps = EventSteps();
    EXPECT_EQ(steps, (std::vector<int>{34, 35, 37}));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
