// The whole first play, from a fresh save to the end of the tutorial proper, by a scripted player
// who only taps the screen and aims: every step's trigger has to be reachable that way.
#include "game/ui/TutorialAutoPlay.h"
#include "game/world/DeliveryTime.h"
#include "tests/game/TutorialTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Tovanix;

class TutorialRun : public gametest::TutorialStoreTest {
protected:
    // Plays on until the script is done or stuck, at most `limit` seconds.
    TutorialAutoPlay* PlayTo(int stopAt, double limit) {
        auto* script = engine::GameObject::Create("TutorialAutoPlay")->AddComponent<TutorialAutoPlay>();
        script->stopAt = stopAt;
        for (double t = 0; t < limit && !script->finished && !script->stuck; t += 1.0) h.Seconds(1.0);
        return script;
    }
};

TEST_F(TutorialRun, AFirstRunPlaysThroughToTheEndOfTheTutorialByTapsAndAimAlone) {
    StartStore(0.0);
    TutorialAutoPlay* script = PlayTo(30, 900.0);
    ASSERT_TRUE(script->finished) << "stopped at step " << script->lastStep;
    EXPECT_EQ(tut().numberTut, 30);
    EXPECT_EQ(tut().tutComplete, 1);
    // The progress events came in the order of the steps (23 goes on to 27).
    std::vector<int> steps;
    for (const std::string& e : TutorialEvents())
        if (e != "passed") steps.push_back(std::stoi(e));
    ASSERT_FALSE(steps.empty());
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i - 1], steps[i]) << "event " << i;
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(steps.back(), 30);
    for (int s : {1, 5, 11, 13, 15, 19, 20, 27, 29, 30}) {
        EXPECT_NE(std::find(steps.begin(), steps.end(), s), steps.end()) << "no event for step " << s;
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(TutorialRun, AQuitAtSixteenAndAKillWhileThePetIsDueStillEndTheTutorial) {
    StartStore(0.0);
    ASSERT_TRUE(PlayTo(16, 600.0)->finished);
    RestartStore(0.0);
    EXPECT_EQ(tut().numberTut, 14) << "the order steps start over from the counter's end";
    ASSERT_TRUE(PlayTo(19, 600.0)->finished);
    ASSERT_FALSE(DeliveryTime::ins->itemsPurchased.itemsPurchaseds.empty()) << "the pet is on its way";
    CrashStore(0.0);
    EXPECT_EQ(tut().numberTut, 18);
    MarkEvents();
    TutorialAutoPlay* script = PlayTo(30, 900.0);
    ASSERT_TRUE(script->finished) << "stopped at step " << script->lastStep;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorials", 0), 1);
    const auto events = TutorialEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "19") << "the replayed step 18 waits for the pet again";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
