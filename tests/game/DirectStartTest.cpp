// A scene started on its own (--scene) gets the services the first scene would have made, so a
// rewarded video plays there as it does after the loading scene.
#include "AdsTestSupport.h"

#include "game/services/Notification.h"
#include "engine/ui/UiTest.h"
#include "scenes/Scenes.h"

namespace ads_test {
namespace {

class DirectStart : public AdsTest {
protected:
    DirectStart() { scenes::RegisterAll(); }
    ~DirectStart() override { scenes::RegisterAll(); } // the next test's store has no services of its own
};

TEST_F(DirectStart, TheStoreStartedDirectlyHasEveryServiceAndPlaysARewardedVideo) {
    engine::PlayerPrefs::SetInt("Tutorials", 1);
    scenes::StartDirectly("FurlaneScene2");
    harness->Load("FurlaneScene2");
    AdsController* ads = AdsController::instance;
    ASSERT_NE(ads, nullptr);
    EXPECT_NE(AnalyticsManager::instance.load(), nullptr);
    EXPECT_NE(engine::GameObject::Find("Services/MainThreadDispatcher"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return ads->IsRewardedVideoAvailable(); }, 10.0));
    EXPECT_TRUE(engine::GameObject::Find("Services/Notification")->activeSelf()) << "reminders are switched on";

    std::vector<bool> completions;
    ads->ShowRewardedVideo([&](bool rewarded) { completions.push_back(rewarded); }, {}, "InstantDelivery");
    ASSERT_TRUE(RunUntil([] { return !sdk::MediationAds::IsShowing(); }, 10.0));
    Frames(3);
    EXPECT_EQ(completions, std::vector<bool>{true});

    // A second build of the same scene (a restart of the day) makes no second set.
    harness->Load("FurlaneScene2");
    Frames(2);
    EXPECT_EQ(AdsController::instance, ads);
}

TEST_F(DirectStart, ABannerSaysSoWhileProgressCannotBeSaved) {
    scenes::StartDirectly("FurlaneScene2");
    harness->Load("FurlaneScene2");
    Frames(2);
    engine::GameObject* banner = engine::UiTest::FindAny("SaveStatusCanvas/SaveStatus");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->activeSelf());

    // The disk fills up: the next flush fails, and the line comes within half a second.
    engine::PlayerPrefs::SetPageLimitForTest(1);
    engine::PlayerPrefs::SetString("Filler", std::string(64 * 1024, 'x'));
    EXPECT_FALSE(engine::PlayerPrefs::Save());
    RunSeconds(0.6);
    EXPECT_TRUE(banner->activeSelf());

    // Room again: the next flush succeeds and the line goes.
    engine::PlayerPrefs::SetPageLimitForTest(0);
    EXPECT_TRUE(engine::PlayerPrefs::Save());
    RunSeconds(0.6);
    EXPECT_FALSE(banner->activeSelf());
}

} // namespace
} // namespace ads_test
