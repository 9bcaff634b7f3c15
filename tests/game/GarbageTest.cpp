// Garbage piles: the sweep's 3 s, the customer cap it gives back, the tutorial step it moves
// on, who holds the player, and piles coming back out of the pool.
#include "tests/game/GameSceneSupport.h"
#include "tests/game/ServicesTestSupport.h"

#include "engine/PlayerPrefs.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/GameProgressEvents.h"
#include "game/world/DataInGame.h"
#include "game/world/Garbage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {
namespace {

// Fixture for sweeps in the running game scene. A test puts piles down through the controller,
// starts a sweep with the player's or the cleaner's call, moves game time on through h, and then
// reads the controller, the tutorial and the stored preferences. The destructor resets the
// services, so analytics set up by one test do not reach the next.
class Sweeping : public ::testing::Test, public GameSceneTest {
protected:
    ~Sweeping() override { services_test::ResetServices(); }

    // The analytics service up and sending, as after a normal start of a player who agreed.
    void StartAnalytics() {
        // The answer is stored before the manager is created, so it is already there when the
        // manager's first frame runs.
        engine::PlayerPrefs::SetInt(PopupGDPR::kConsentAnswerKey, PopupGDPR::kAgree);
        auto* manager = engine::GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
        // Polls one frame at a time, at most 30, and stops as soon as the service is up. A failed
        // ASSERT here leaves only this helper; the calling test goes on.
        for (int i = 0; i < 30 && !manager->analyticsInitialized; ++i) h.Frames(1);
        ASSERT_TRUE(manager->analyticsInitialized);
    }
    // Keeps the tutorial progress events in the order they were sent and drops the rest, so
    // unrelated events cannot upset a comparison. rfind from position 0 can only match at the
    // start of the name, which makes it a prefix test.
    static std::vector<std::string> TutorialEvents() {
        std::vector<std::string> names;
        for (const auto& e : sdk::Analytics::Events())
            if (e.name.rfind("checkpoint_Tut_", 0) == 0 || e.name == "Tut_passed") names.push_back(e.name);
        return names;
    }
};

// Compares the list's length before and after, because back() would otherwise hand over an older
// pile when nothing was spawned; the result is then null. The pointer is not owned, and the tests
// still read it after the pile has gone back to the pool.
Garbage* Pile(float x) {
    int before = int(GameSceneTest::gc().listGarbage.size());
    GameSceneTest::gc().SpawnGarbage(0, x, 0.0f, 1.0f);
    auto& list = GameSceneTest::gc().listGarbage;
    return int(list.size()) > before ? list.back().Get() : nullptr;
}

// Counts what was written to the preferences, not the live list, so a pile that is removed in the
// scene but kept in the save is noticed.
std::size_t StoredPiles() {
    DataControllerGarbage stored;
    engine::JsonUtility::FromJson(engine::PlayerPrefs::GetString("SaveDataGarbage", "{}"), stored);
    return stored.dataGarbages.size();
}

struct CapCase {
    const char* name;
    int piles;
    int capBefore;
    bool boost;
    int capAfter;
};

// Each finished pile adds one to numberNPCMax, stopping at 4, or at 8 under the boost. Two piles
// from 3 therefore give 4 and not 5, while two from 6 under the boost give 8.
TEST_F(Sweeping, EachPileGivesACustomerBackUpToTheCap) {
    const CapCase cases[] = {
        {"two piles at 2 give 4", 2, 2, false, 4},
        {"a pile at 4 leaves 4", 1, 4, false, 4},
        {"under the boost up to 8", 2, 6, true, 8},
        {"a pile at 8 under the boost leaves 8", 1, 8, true, 8},
        {"without the boost never past 4", 2, 3, false, 4},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        MarkTutorialComplete();
        LoadAndStart();
        std::vector<Garbage*> piles;
        for (int i = 0; i < c.piles; ++i) piles.push_back(Pile(float(i)));
        ASSERT_EQ(StoredPiles(), std::size_t(c.piles));
        // Set after the piles are down, so the sweep starts from the row's number whatever
        // happened to the cap before.
        gc().numberNPCMax = c.capBefore;
        gc().isX2Customer = c.boost;
        // One by the player, the other by the cleaner.
        for (std::size_t i = 0; i < piles.size(); ++i) {
            if (i == 0) piles[i]->CleanUp();
            else piles[i]->CleanUpNpc();
        }
        // 2.9 s falls just short of the three-second sweep and the further 0.2 s takes the total
        // to 3.1 s, so the two waits bracket its end. Both piles start in the same frame and so
        // finish together.
        h.Seconds(2.9);
        EXPECT_EQ(gc().listGarbage.size(), std::size_t(c.piles)) << "still sweeping";
        h.Seconds(0.2);
        EXPECT_EQ(gc().numberNPCMax, c.capAfter);
        EXPECT_TRUE(gc().listGarbage.empty());
        EXPECT_EQ(StoredPiles(), 0u);
        for (Garbage* g : piles) EXPECT_FALSE(g->gameObject()->activeSelf());
        h.Restart();
    }
}

TEST_F(Sweeping, TheSweepsStartMovesTutorialStep31On) {
    for (bool byPlayer : {true, false}) {
        SCOPED_TRACE(byPlayer ? "player" : "cleaner");
        engine::PlayerPrefs::SetInt("Tutorials", 1); // the garbage hint follows the tutorial proper
        // Stored before the load, so the start itself brings the tutorial to step 31; the
        // assertion below confirms it did.
        engine::PlayerPrefs::SetInt("SaveNumberTut", 31);
        LoadAndStart();
        ASSERT_EQ(tut().numberTut, 31);
        Garbage* pile = Pile(0.0f);
        if (byPlayer) pile->CleanUp();
        else pile->CleanUpNpc();
        EXPECT_EQ(tut().numberTut, 32) << "at the start, not the end";
        // On the disk at once: a kill now does not bring step 31 back.
        Crash();
        EXPECT_EQ(tut().numberTut, 32);
        h.Restart();
    }
}

TEST_F(Sweeping, TheSweepsTutorialStepSendsNoProgressEvent) {
    for (bool byPlayer : {true, false}) {
        SCOPED_TRACE(byPlayer ? "player" : "cleaner");
        services_test::ResetServices();
        LoadAndStart();
        StartAnalytics();
        h.Seconds(4.0); // what the start sends is sent
        tut().numberTut = 31; // reached in play
        // Taken once the start's events are out, so any difference later comes from the sweep.
        const std::vector<std::string> before = TutorialEvents();
        Garbage* pile = Pile(0.0f);
        if (byPlayer) pile->CleanUp();
        else pile->CleanUpNpc();
        ASSERT_EQ(tut().numberTut, 32);
        // Longer than a whole sweep, so an event sent at its end would show up as well as one sent
        // at its start.
        h.Seconds(3.5);
        EXPECT_EQ(TutorialEvents(), before) << "the sweep's step is not a progress step";
        // Not for want of a listener: a progress step's events arrive.
        GameProgressEvents::LogUserPassedTutorial(32);
        std::vector<std::string> after = before;
        after.insert(after.end(), {"checkpoint_Tut_32", "Tut_passed"});
        EXPECT_EQ(TutorialEvents(), after);
        h.Restart();
    }
}

struct LockCase {
    const char* name;
    bool otherHolds; // a pet close-up holds the player already
    bool byPlayer;
    bool heldDuring, heldAfter;
};

TEST_F(Sweeping, OnlyTheSweepThatHeldThePlayerLetsItGo) {
    const LockCase cases[] = {
        {"the player's sweep holds and lets go", false, true, true, false},
        {"the cleaner's sweep never holds", false, false, false, false},
        {"the cleaner's sweep leaves a close-up's hold", true, false, true, true},
        {"the player's sweep leaves a hold it did not take", true, true, true, true},
    };
    MarkTutorialComplete();
    LoadAndStart();
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one loaded scene, so the flag is overwritten each time; the last two rows
        // leave it true.
        gc().isLockPlayer = c.otherHolds;
        Garbage* pile = Pile(0.0f);
        ASSERT_NE(pile, nullptr);
        if (c.byPlayer) pile->CleanUp();
        else pile->CleanUpNpc();
        // One second is mid-sweep; with the 2.2 s below the total is 3.2 s, past the end.
        h.Seconds(1.0);
        EXPECT_EQ(gc().isLockPlayer, c.heldDuring);
        h.Seconds(2.2);
        EXPECT_FALSE(pile->gameObject()->activeSelf());
        EXPECT_EQ(gc().isLockPlayer, c.heldAfter);
    }
}

TEST_F(Sweeping, ASecondSweepOfAPileAlreadyBeingSweptChangesNothing) {
    MarkTutorialComplete();
    LoadAndStart();
    Garbage* pile = Pile(0.0f);
    pile->CleanUp();
    h.Seconds(2.0);
    // The cleaner arriving late, and the player pressing again, restart nothing.
    pile->CleanUpNpc();
    pile->CleanUp();
    // 2.0 s and 1.1 s make 3.1 s since the first call. Had a later call restarted the timer, the
    // pile would still be there until 5 s.
    h.Seconds(1.1);
    EXPECT_FALSE(pile->gameObject()->activeSelf());
    EXPECT_FALSE(gc().isLockPlayer);
    EXPECT_EQ(gc().numberNPCMax, GameController::kCustomerCap);
    // A pile back in the pool cannot be swept.
    pile->CleanUpNpc();
    EXPECT_FALSE(pile->isCleanUp);
}

TEST_F(Sweeping, APileTakenBackMidSweepComesOutOfThePoolAsANewOne) {
    MarkTutorialComplete();
    LoadAndStart();
    Garbage* pile = Pile(0.0f);
    pile->gameObject()->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto oldRecord = pile->dataGarbage;
    pile->CleanUp();
    h.Seconds(1.0);
    pile->GetComponent<engine::Collider>()->SetEnabled(false);
    // Switching the object off at 1 s cuts the sweep short, so its normal ending, which would free
    // the player, never comes.
    pile->gameObject()->SetActive(false);
    EXPECT_FALSE(gc().isLockPlayer) << "a sweep that cannot end must not keep the player";
    // Removed by hand because the cut sweep did not do it; otherwise the reused object would stand
    // in the list twice.
    std::erase_if(gc().listGarbage, [pile](const auto& g) { return g.Get() == pile; });

    Garbage* again = Pile(2.0f);
    ASSERT_EQ(again, pile) << "the pool hands the same object out";
    EXPECT_FALSE(again->isCleanUp);
    EXPECT_FALSE(again->isClick);
    EXPECT_EQ(again->timeCleanUp, 0.0f);
    EXPECT_TRUE(again->GetComponent<engine::Collider>()->enabled());
    EXPECT_NE(again->dataGarbage, oldRecord);
    // Had the old timer carried on from 1 s, the pile would have vanished within this wait.
    h.Seconds(3.5);
    EXPECT_TRUE(again->gameObject()->activeSelf()) << "nothing of the old sweep carries on";
    again->CleanUp();
    EXPECT_TRUE(gc().isLockPlayer);
    h.Seconds(3.1);
    EXPECT_FALSE(again->gameObject()->activeSelf());
}

} // namespace
} // namespace gametest
