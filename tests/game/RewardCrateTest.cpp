// The reward crate in the store as it ships: a rewarded video opens it into three boxes of licensed
// products, saved with the crate's removal; anything short of a finished video leaves it waiting.
#include "AdsTestSupport.h"

#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "game/world/Box.h"
#include "game/world/BoxReward.h"
#include "game/world/DataControllerBox.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/ListDataBoxReward.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/PanelShop.h"
#include "scenes/Scenes.h"

#include <algorithm>
#include <set>

namespace ads_test {
namespace {

using namespace Tovanix;
using engine::Vector3;

// Runs the shipped store against scripted ads. A test opens the store, lets the day clock leave a
// crate, taps it and lets the video end, then compares the world's objects with the stored
// records. Box numbers tell new boxes from old: take LastBoxNumber() before the tap and pass it to
// the `After` helpers.
class RewardCrate : public AdsTest {
protected:
    RewardCrate() { scenes::RegisterAll(); }
    ~RewardCrate() override { scenes::RegisterAll(); }

    static sdk::MediationAdScript Video(double seconds = 0.2) {
        sdk::MediationAdScript s;
        s.showSeconds = seconds;
        return s;
    }

    // The store past its tutorial with the services of the loading scene; the rewarded video as
    // scripted, loaded when it fills.
    void Open(sdk::MediationAdScript rewarded = Video()) {
        // Must be set before ScriptAds(), which reads it; Reopen() and CrashAndReopen() later pass
        // it back in to get the same video.
        video_ = rewarded;
        ScriptAds();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        scenes::StartDirectly("FurlaneScene2");
        harness->Load("FurlaneScene2");
        Frames(2);
        // The result is ignored on purpose: a script that never fills lets the 1.5 s run out, and
        // the test goes on without a video.
        RunUntil([] { return AdsController::instance && AdsController::instance->IsRewardedVideoAvailable(); }, 1.5);
    }
    // An ordinary restart: saved data stays, but the ad scripts are reset, so Open() has to set
    // them up again.
    void Reopen() {
        Relaunch();
        ResetAdStandIns();
        Open(video_);
    }
    // Unlike Reopen(), the run ends in a crash. The statics and queued callbacks live outside the
    // harness, so they are cleared by hand; otherwise a callback from the dead run could reach the
    // new one.
    void CrashAndReopen() {
        harness->Crash();
        Config::ResetStatics();
        AdsController::ResetStatics();
        MainThreadDispatcher::ClearQueue();
        sdk::Pump::Clear();
        ResetAdStandIns();
        Open(video_);
    }

    // A new game on a fresh data directory.
    void NewGame() {
        // The old harness goes before the services are reset and the new one is made, so that two
        // never exist at once.
        harness.reset();
        services_test::ResetServices();
        ResetAdStandIns();
        harness = std::make_unique<engine::Harness>();
        engine::PlayerPrefs::SetInt(PopupGDPR::kConsentAnswerKey, PopupGDPR::kAgree);
    }
    // The day clock's 100 s run out with no crate listed.
    void RunDayClockToACrate() {
        // A millisecond short of the limit, so the single frame that follows carries the clock
        // over it.
        InforNewDay::ins->realTime = InforNewDay::kRewardCrateSeconds - 0.001f;
        Frames(1);
    }

    // Looks at active root objects, so a crate that is hidden or parented under something else is
    // not counted.
    static std::vector<BoxReward*> Crates() {
        std::vector<BoxReward*> out;
        for (auto* go : engine::SceneManager::GetActiveScene()->GetRootGameObjects())
            if (auto* c = go->GetComponent<BoxReward>(); c && go->activeInHierarchy()) out.push_back(c);
        return out;
    }
    // EXPECT rather than ASSERT, since a function that returns a value can't use ASSERT. Callers
    // must check for nullptr themselves; with several crates the test fails but still gets the
    // first.
    static BoxReward* OnlyCrate() {
        auto crates = Crates();
        EXPECT_EQ(crates.size(), 1u);
        return crates.empty() ? nullptr : crates.front();
    }
    // Reads the saved text, not the list in memory, so it shows what a restart would find. Text
    // that gives no record comes back as an empty list.
    static ListDataBoxReward StoredCrates() {
        auto list = engine::JsonUtility::FromJson<ListDataBoxReward>(engine::PlayerPrefs::GetString("SaveDataBoxReward"));
        return list ? *list : ListDataBoxReward{};
    }
    static DataControllerBox StoredBoxes() {
        auto list = engine::JsonUtility::FromJson<DataControllerBox>(engine::PlayerPrefs::GetString("SaveDataBox"));
        return list ? *list : DataControllerBox{};
    }
    // The stored boxes numbered above `after`.
    static std::vector<DataBox> StoredBoxesAfter(int after) {
        std::vector<DataBox> out;
        for (auto& b : StoredBoxes().dataBoxes)
            if (b && b->index > after) out.push_back(*b);
        return out;
    }
    // Box objects in the world numbered above `after`.
    static std::vector<Box*> BoxesAfter(int after) {
        // Skips references whose box is destroyed, boxes without data and inactive ones, and keeps
        // the order of `listBox`, which the drop test relies on.
        std::vector<Box*> out;
        for (auto& ref : GameController::ins->listBox)
            if (Box* b = ref.Get(); b && b->dataBox && b->dataBox->index > after && b->gameObject()->activeInHierarchy())
                out.push_back(b);
        return out;
    }
    // The highest number given out so far; the next box gets this plus one.
    static int LastBoxNumber() { return DataInGame::ins->dataControllerBox.sumIndexBox; }
    static bool Licensed(GoodsType type) {
        const auto& list = PanelShop::ins->listLicensesProduct;
        return std::find(list.begin(), list.end(), type) != list.end();
    }
    // Returns at once when nothing is showing, so call it after the tap. It waits for the video
    // alone: the boxes that drop later need extra frames.
    bool VideoOver() {
        return RunUntil([] { return !sdk::MediationAds::IsShowing(); }, 3.0);
    }

    // The script as the test gave it, kept so that a reopened store plays the same video.
    sdk::MediationAdScript video_;

private:
    void ScriptAds() {
        AdsController::AOA_FIRST_OPEN_ACTIVE = false;
        sdk::MediationAds::ScriptInitialization(0.05);
        // Works on a copy, so `video_` keeps its own load time while the tests load in 0.05 s,
        // well within the wait in Open().
        sdk::MediationAdScript rewarded = video_;
        rewarded.loadSeconds = 0.05;
        sdk::MediationAds::Script(sdk::MediationFormat::Rewarded, rewarded);
    }
};

TEST_F(RewardCrate, TheDayClockLeavesAWaitingCrateByTheDeliveryArea) {
    Open();
    ASSERT_TRUE(Crates().empty());
    RunDayClockToACrate();
    BoxReward* crate = OnlyCrate();
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->boxVfx->activeInHierarchy()) << "its marker shows";
    EXPECT_TRUE(crate->m_Coll->enabled());
    EXPECT_EQ(crate->gameObject()->tag(), "BoxReward");
    EXPECT_EQ(crate->listPoint.size(), 3u);
    EXPECT_EQ(crate->dataBoxReward.idADS, 1);
    ASSERT_EQ(StoredCrates().dataBoxRewards.size(), 1u);
    // The marker floats: it is somewhere else half a bob later.
    const Vector3 was = crate->boxVfx->transform()->position();
    // The crate has just appeared, and the check expects the marker to have risen by more than
    // 0.03 by the middle of its bob.
    harness->Seconds(BoxReward::kMarkerBobSeconds * 0.5);
    EXPECT_GT(crate->boxVfx->transform()->position().y, was.y + 0.03f);
    for (const std::string& line : log.Lines(engine::LogLevel::Warning))
        EXPECT_EQ(line.find("BoxReward"), std::string::npos) << line;
}

// One way a tap on the crate can go. The defaults stand for a single tap that neither plays a
// video nor opens anything, and `opens` picks which half of the test's checks applies.
struct Outcome {
    const char* what;
    sdk::MediationAdScript video;
    bool tapAgainWhilePending = false;
    bool lateCompletion = false;
    double retapAfter = 0.0; // seconds after the first tap; 0: none
    bool opens = false;
    int videos = 0; // rewarded shows asked of the network
};

std::vector<Outcome> Outcomes() {
    sdk::MediationAdScript none;
    // Both the listed fill and the probability are off, so no later load attempt brings a video
    // either.
    none.fills = {false};
    none.fillProbability = 0.0;
    sdk::MediationAdScript closedEarly;
    closedEarly.showSeconds = 0.2;
    // The video is shown and closed but gives no reward, so it counts as a request while the crate
    // stays shut.
    closedEarly.rewardTiming = sdk::RewardTiming::CloseWithoutReward;
    sdk::MediationAdScript watched;
    watched.showSeconds = 0.2;
    sdk::MediationAdScript neverShows;
    neverShows.displayFails = true; // and no answer ever comes
    // In the last row the second tap comes half a second after the pending video has gone stale,
    // so it asks for another: two requests, though neither is displayed. A tap while the video is
    // still pending, as in the fourth row, adds none.
    return {
        {"no video ready", none, false, false, 0.0, false, 0},
        {"closed early", closedEarly, false, false, 0.0, false, 1},
        {"watched to the end", watched, false, false, 0.0, true, 1},
        {"tapped again while the video is out", watched, true, false, 0.0, true, 1},
        {"a second completion after it opened", watched, false, true, 0.0, true, 1},
        {"a video that never answered does not hold the crate", neverShows, false, false,
         BoxReward::kStaleVideoSeconds + 0.5, false, 2},
    };
}

TEST_F(RewardCrate, OnlyAFinishedVideoOpensTheCrateIntoThreeSavedBoxes) {
    for (const Outcome& c : Outcomes()) {
        SCOPED_TRACE(c.what);
        // Each row needs its own game: the request count, the box numbers and the stored crate
        // would otherwise carry over from the row before.
        NewGame();
        Open(c.video);
        RunDayClockToACrate();
        BoxReward* crate = OnlyCrate();
        ASSERT_NE(crate, nullptr);
        const int before = LastBoxNumber();
        const int crateId = crate->dataBoxReward.id;

        crate->OnClickBoxReward();
        if (c.tapAgainWhilePending) {
            // Three frames are about 0.05 s, well inside the 0.2 s video, so the second tap lands
            // while the first is pending.
            Frames(3);
            crate->OnClickBoxReward();
        }
        // An opened crate is destroyed after its last box, so from here on it is reached through a
        // reference that turns false, not through the raw pointer.
        engine::Ref<BoxReward> ref(crate);
        if (c.retapAfter > 0.0) {
            harness->Seconds(c.retapAfter);
            ASSERT_TRUE(ref);
            ref->OnClickBoxReward();
        }
        if (c.lateCompletion) {
            // Stops as soon as the crate has opened, while it still exists to drop the remaining
            // boxes. The second completion has to arrive in that short window.
            ASSERT_TRUE(RunUntil([&] { return !ref || ref->opened(); }, 3.0));
            ASSERT_TRUE(ref);
            ref->OnVideoCompleted(true);
        }
        VideoOver();
        // The condition is never true, so this simply lets 1.2 s pass.
        RunUntil([] { return false; }, 1.2); // past the close and the late-reward grace
        Frames(10);                           // past the release

        EXPECT_EQ(sdk::MediationAds::ShowRequests(sdk::MediationFormat::Rewarded), c.videos);
        EXPECT_FALSE(CharacterControl::ins->goodshold) << "the hand stays empty";
        auto boxes = BoxesAfter(before);
        auto stored = StoredBoxesAfter(before);
        if (!c.opens) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(stored.empty());
            ASSERT_TRUE(ref) << "the crate still waits";
            EXPECT_TRUE(ref->boxVfx->activeInHierarchy());
            EXPECT_TRUE(ref->m_Coll->enabled());
            EXPECT_EQ(ref->dataBoxReward.idADS, 1);
            ASSERT_EQ(StoredCrates().dataBoxRewards.size(), 1u);
            // The same id shows that the old crate is still waiting and was not replaced by a new
            // one.
            EXPECT_EQ(StoredCrates().dataBoxRewards[0].id, crateId);
            continue;
        }
        EXPECT_FALSE(ref) << "nothing is left of an opened crate";
        EXPECT_TRUE(Crates().empty());
        EXPECT_TRUE(StoredCrates().dataBoxRewards.empty());
        // The list in memory must be empty too, or the next save would write the crate back.
        EXPECT_TRUE(DataInGame::ins->listDataBoxReward.dataBoxRewards.empty());
        ASSERT_EQ(boxes.size(), 3u) << "three boxes, however often it was tapped or completed";
        ASSERT_EQ(stored.size(), 3u);
        std::set<int> numbers;
        for (const DataBox& d : stored) {
            numbers.insert(d.index);
            EXPECT_TRUE(Licensed(d.goodsType)) << GoodsTypeName(d.goodsType);
            EXPECT_EQ(d.indexBoxRW, 0) << "ordinary boxes, not ad boxes";
            EXPECT_EQ(d.indexGoods, GameController::IdSpawnBox(d.goodsType));
        }
        // With `before` at 7 the numbers must be 8, 9 and 10; a set also exposes a number used
        // twice.
        EXPECT_EQ(numbers, (std::set<int>{before + 1, before + 2, before + 3}));
        for (Box* b : boxes) {
            EXPECT_EQ(b->transform()->parent(), GameController::ins->transform()) << "in the world, as delivered boxes";
            EXPECT_FALSE(b->vfxBox && b->vfxBox->activeSelf());
            EXPECT_GT(b->dataBox->quantityMax, 0);
        }
    }
}

TEST_F(RewardCrate, TheBoxesDropAtTheThreePointsOneAfterAnother) {
    Open();
    RunDayClockToACrate();
    BoxReward* crate = OnlyCrate();
    ASSERT_NE(crate, nullptr);
    std::vector<Vector3> points;
    // Copied before the tap, because the crate and its points are gone once all boxes are out.
    for (auto& p : crate->listPoint) points.push_back(p->transform()->position());
    const int before = LastBoxNumber();
    crate->OnClickBoxReward();
    engine::Ref<BoxReward> ref(crate);
    ASSERT_TRUE(RunUntil([&] { return !BoxesAfter(before).empty(); }, 3.0));
    // The frame of the reward: one box out, all three on record already.
    EXPECT_EQ(BoxesAfter(before).size(), 1u);
    // The records come before the objects: all three boxes are stored and the crate is struck off
    // while two have yet to drop, so a kill in between loses nothing and pays nothing twice.
    EXPECT_EQ(StoredBoxesAfter(before).size(), 3u);
    EXPECT_TRUE(StoredCrates().dataBoxRewards.empty());
    ASSERT_TRUE(ref);
    // The crate is hidden and can't be aimed at any more, but it has to stay alive to drop the
    // other two boxes.
    EXPECT_FALSE(ref->boxVfx->activeInHierarchy());
    EXPECT_FALSE(ref->m_Coll->enabled());
    for (auto& look : ref->listBoxEmpty) EXPECT_FALSE(look->activeSelf());
    Frames(3); // 0.05 s
    EXPECT_EQ(BoxesAfter(before).size(), 2u);
    Frames(3);
    auto boxes = BoxesAfter(before);
    ASSERT_EQ(boxes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Box* b = boxes[std::size_t(i)];
        EXPECT_EQ(b->dataBox->index, before + 1 + i);
        // Compares the position in the box's record, which pairs box number `before + 1 + i` with
        // point `i`.
        EXPECT_LT(glm::distance(b->dataBox->pos, points[std::size_t(i)]), 0.05f) << "box " << i;
    }
}

TEST_F(RewardCrate, AKillRightAfterTheRewardBringsBackTheBoxesNotTheCrate) {
    Open();
    RunDayClockToACrate();
    BoxReward* crate = OnlyCrate();
    ASSERT_NE(crate, nullptr);
    const int before = LastBoxNumber();
    crate->OnClickBoxReward();
    // The very frame the reward lands, before the other two boxes have dropped.
    ASSERT_TRUE(RunUntil([&] { return !BoxesAfter(before).empty(); }, 3.0));
    // Two boxes existed as records only when the run died, so finding three afterwards shows they
    // were rebuilt from storage.
    CrashAndReopen();
    EXPECT_TRUE(Crates().empty());
    EXPECT_TRUE(StoredCrates().dataBoxRewards.empty());
    EXPECT_EQ(BoxesAfter(before).size(), 3u);
    // The counter must have been saved with the boxes, or the next box would be given a number
    // already in use.
    EXPECT_EQ(LastBoxNumber(), before + 3);

    // And they stay: a clean restart changes nothing.
    Reopen();
    EXPECT_TRUE(Crates().empty());
    EXPECT_EQ(BoxesAfter(before).size(), 3u);
}

TEST_F(RewardCrate, ACrateWaitingAtARestartComesBackAndOpens) {
    Open();
    RunDayClockToACrate();
    BoxReward* crate = OnlyCrate();
    ASSERT_NE(crate, nullptr);
    // Taken by value, since reopening destroys this crate; the pointer has to be fetched again
    // afterwards.
    const Vector3 at = crate->transform()->position();
    Reopen();
    crate = OnlyCrate();
    ASSERT_NE(crate, nullptr);
    EXPECT_LT(glm::distance(crate->transform()->position(), at), 0.001f);
    EXPECT_TRUE(crate->boxVfx->activeInHierarchy());
    EXPECT_TRUE(crate->m_Coll->enabled());
    EXPECT_EQ(crate->dataBoxReward.idADS, 1);

    const int before = LastBoxNumber();
    crate->OnClickBoxReward();
    VideoOver();
    // Ten frames cover the two later drops, about three frames apart, and the crate's removal.
    Frames(10);
    EXPECT_EQ(BoxesAfter(before).size(), 3u);
    EXPECT_TRUE(Crates().empty());
    Reopen();
    EXPECT_TRUE(Crates().empty()) << "an opened crate is not rebuilt";
    EXPECT_EQ(BoxesAfter(before).size(), 3u);
}

TEST_F(RewardCrate, WithoutALicensedProductTheVideoReleasesNoBoxAndSaysSo) {
    Open();
    RunDayClockToACrate();
    BoxReward* crate = OnlyCrate();
    ASSERT_NE(crate, nullptr);
    // Emptied after the crate has appeared and before the tap, so the products are evidently
    // chosen on opening, not when the crate is placed.
    PanelShop::ins->listLicensesProduct.clear();
    const int before = LastBoxNumber();
    crate->OnClickBoxReward();
    VideoOver();
    Frames(10);
    EXPECT_TRUE(BoxesAfter(before).empty());
    EXPECT_TRUE(StoredBoxesAfter(before).empty());
    EXPECT_EQ(LastBoxNumber(), before) << "no box number is used up";
    // One message for each of the three boxes that could not be filled.
    EXPECT_EQ(log.Count("no licensed product"), 3);
}

TEST_F(RewardCrate, AimedItLightsUpAndThePickUpPlaysTheVideo) {
    Open();
    RunDayClockToACrate();
    BoxReward* crate = OnlyCrate();
    ASSERT_NE(crate, nullptr);
    // Moved to where the player looks, a little down from eye height.
    CharacterControl* player = CharacterControl::ins;
    AimController* aim = player->aimControl.Get();
    // Tilts the view down, and the zero look axis keeps input from turning it further while it
    // eases into place.
    aim->currentRotation = engine::Vector2(30.0f, aim->currentRotation.y);
    aim->LookAxis = engine::Vector2(0.0f);
    harness->Seconds(1.0); // the view eases there
    engine::Transform* eye = aim->animPoint ? aim->animPoint.Get() : aim->transform();
    const Vector3 from = eye->position(), dir = eye->forward();
    // The step below divides by `dir.y`: a level view would give no floor point, and an upward one
    // a point behind the player.
    ASSERT_LT(dir.y, -0.1f);
    const float floor = player->transform()->position().y;
    // Distance along the view to a height of 0.35 above the floor. With the eye 1.55 above it and
    // `dir.y` at -0.5, that is (0.35 - 1.55) / -0.5 = 2.4.
    const float t = (floor + 0.35f - from.y) / dir.y;
    Vector3 spot = from + dir * t;
    // The crate stands on the floor beneath that point, so the view meets its body rather than its
    // base.
    crate->transform()->SetPosition({spot.x, floor, spot.z});
    // The aim needs frames to notice the crate in its new place before it can be the pick-up
    // target.
    Frames(2);
    ASSERT_EQ(player->goodsPickUp.Get(), crate->gameObject());
    for (auto& r : crate->outlinablesBox) EXPECT_TRUE(r->outline);

    player->PickUp();
    EXPECT_TRUE(sdk::MediationAds::IsShowing());
    EXPECT_EQ(sdk::MediationAds::ShowingPlacement(), "FreeProduct");
    // Stays true while the video is out, which is what makes further taps do nothing.
    EXPECT_TRUE(crate->videoPending());
    VideoOver();
    Frames(10);
    EXPECT_TRUE(Crates().empty());
}

} // namespace
} // namespace ads_test
