// The day's play timers: the reward crate and ad boxes every 100 s, the interstitial notice
// every 120 s.
#include "GameSceneSupport.h"

#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "game/services/AdsController.h"
#include "game/services/Config.h"

#include <gtest/gtest.h>

using namespace gametest;

namespace {

// Carries no data; it tags the crate template so that Crates() can pick its copies out of the
// scene's other root objects.
class CrateMark : public engine::Component {
    ENGINE_COMPONENT(CrateMark)
};

class DayRewards : public ::testing::Test, public GameSceneTest {
protected:
    // AdsController and Config keep static state that outlives a test, so it is reset here for
    // whichever test runs next.
    ~DayRewards() override {
        AdsController::ResetStatics();
        Config::ResetStatics();
    }

    // Goes after LoadAndStart in each test, because the template is hung on the loaded scene's
    // gc().
    void MakeCrateTemplate() {
        auto* crate = engine::GameObject::CreateTemplate("Crate");
        crate->AddComponent<CrateMark>();
        gc().boxRewardPref = crate;
    }
    // Looks at root objects only: a crate parented under another object, or an inactive one, is
    // not counted.
    static int Crates() {
        int n = 0;
        for (auto* go : engine::SceneManager::GetActiveScene()->GetRootGameObjects())
            if (go->GetComponent<CrateMark>() && go->activeInHierarchy()) ++n;
        return n;
    }
    static int AdBoxes() {
        int n = 0;
        // Adds up the flag values, so the sum is a number of ad boxes only while indexBoxRW is 0
        // or 1.
        for (auto& b : DataInGame::ins->dataControllerBox.dataBoxes) n += b->indexBoxRW;
        return n;
    }
    // The services object without its start-up: only the interstitial gate is wanted.
    static void MakeAdsGate() {
        auto* go = engine::GameObject::Create("Services");
        // The order matters: the component is disabled before the object becomes active, so
        // activation never finds it enabled.
        go->SetActive(false);
        go->AddComponent<AdsController>()->SetEnabled(false);
        go->SetActive(true);
        AdsController::SetTimeShowInterstitial(engine::WallClock::LocalNow().AddSeconds(-60.0));
    }
};

TEST_F(DayRewards, FirstACrateThenAdBoxesOfALicensedProductUpToTwo) {
    MarkTutorialComplete();
    LoadAndStart();
    MakeCrateTemplate();
    // 99 s and then 101 s of play bracket the 100 s tick from both sides.
    h.Seconds(99.0);
    EXPECT_EQ(Crates(), 0);
    h.Seconds(2.0);
    ASSERT_EQ(Crates(), 1);
    auto& crates = DataInGame::ins->listDataBoxReward.dataBoxRewards;
    ASSERT_EQ(crates.size(), 1u);
    EXPECT_EQ(crates[0].id, 1);
    EXPECT_EQ(crates[0].idADS, 1);
    EXPECT_GE(crates[0].pos.x, -10.0f);
    EXPECT_LE(crates[0].pos.x, -9.5f);
    EXPECT_FLOAT_EQ(crates[0].pos.y, -0.2f);
    EXPECT_GE(crates[0].pos.z, -6.5f);
    EXPECT_LE(crates[0].pos.z, -4.0f);
    // The crate must already be in the store when it appears, not only in memory.
    auto stored = engine::JsonUtility::FromJson<ListDataBoxReward>(engine::PlayerPrefs::GetString("SaveDataBoxReward"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->dataBoxRewards.size(), 1u);

    // With a crate listed, the next ticks drop ad boxes of the licensed product, two at most.
    for (int expected : {1, 2, 2}) {
        // Play stands at 101 s here, so the checks fall at 201, 301 and 401 s, each a second past
        // a tick. The repeated 2 proves the cap.
        h.Seconds(100.0);
        EXPECT_EQ(AdBoxes(), expected);
    }
    EXPECT_EQ(Crates(), 1);
    auto& boxes = DataInGame::ins->dataControllerBox.dataBoxes;
    // Fatal on a mismatch, since the loop below indexes both entries.
    ASSERT_EQ(boxes.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(boxes[std::size_t(i)]->index, i + 1);
        EXPECT_EQ(boxes[std::size_t(i)]->indexGoods, 1); // the Fish box template
        EXPECT_GE(boxes[std::size_t(i)]->pos.x, -8.8f);
        EXPECT_LE(boxes[std::size_t(i)]->pos.x, -7.8f);
        EXPECT_GE(boxes[std::size_t(i)]->pos.z, -6.0f);
        EXPECT_LE(boxes[std::size_t(i)]->pos.z, -3.0f);
    }
    EXPECT_EQ(gc().listBox.size(), 2u);
}

TEST_F(DayRewards, NoCratesDuringTheTutorial) {
    LoadAndStart();
    MakeCrateTemplate();
    // Long enough for the ticks at 100 and 200 s, so neither may drop a crate.
    h.Seconds(250.0);
    EXPECT_EQ(Crates(), 0);
    EXPECT_TRUE(DataInGame::ins->listDataBoxReward.dataBoxRewards.empty());
}

TEST_F(DayRewards, InterstitialNoticeEveryTwoMinutesFromTheSecondDayWhenOneMayShow) {
    // dayIndex counts from 0, so 1 is the second day. The last two cases each break one condition
    // of the first.
    struct Case {
        int dayIndex;
        bool adsRemoved;
        bool notice;
    } cases[] = {{1, false, true}, {0, false, false}, {1, true, false}};
    for (const Case& c : cases) {
        MarkTutorialComplete();
        // The day and the ad removal are stored before LoadAndStart so that the scene starts with
        // them.
        SaveDay(c.dayIndex, 21600.0f);
        if (c.adsRemoved) engine::PlayerPrefs::SetInt("remove_Ad", 1);
        LoadAndStart();
        MakeAdsGate();
        h.Seconds(119.0);
        EXPECT_FALSE(Shown(hud().objBreakTime.Get())) << c.dayIndex << c.adsRemoved;
        h.Seconds(2.0);
        EXPECT_EQ(Shown(hud().objBreakTime.Get()), c.notice) << c.dayIndex << c.adsRemoved;
        EXPECT_EQ(hud().isBreakTimeInter, c.notice) << c.dayIndex << c.adsRemoved;
        // Either way the next 120 s start now.
        EXPECT_LT(day().timeInter, 3.0f) << c.dayIndex << c.adsRemoved;
        // Clears the stored day and remove_Ad before the restart, so no case inherits them from
        // the one before.
        engine::PlayerPrefs::DeleteAll();
        h.Restart();
        AdsController::ResetStatics();
        Config::ResetStatics();
    }
}

} // namespace
