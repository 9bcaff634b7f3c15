// The loading scene: when the game scene is let in, and what the start-up sequence sets going.
#include "AdsTestSupport.h"

#include "engine/Application.h"
#include "engine/DataPaths.h"
#include "engine/ui/UiTest.h"
#include "engine/PlayerPrefs.h"
#include "engine/RoutineScheduler.h"
#include "game/services/PopupGDPR.h"
#include "game/services/SplashScene.h"
#include "scenes/Scenes.h"

#include <fstream>

using namespace ads_test;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class LoadingScene : public AdsTest {
protected:
    LoadingScene() { scenes::RegisterAll(); }

    static bool InGameScene() {
        engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s && s->name() == SplashScene::kGameScene;
    }
    // The load reaches 90 % `seconds` after the loading scene starts (it begins a frame later).
    static void NinetyPercentAt(double seconds) {
        engine::SceneManager::SetSimulatedLoadSeconds(float(seconds - kFrame));
    }
    // A remote configuration server that answers at once with nothing: the copy runs within a few
    // frames and starts the app-open path.
    void RemoteAnswersAtOnce() {
        std::ofstream(engine::DataPaths::File(sdk::RemoteConfig::kDefaultFileName)) << "{}";
    }
    void AnswerConsentEarlier() {
        engine::PlayerPrefs::SetInt(PopupGDPR::kShowGDPRKey, 1);
    }
    // Runs until the game scene is in; its time from the loading scene's start (its first frame),
    // or nothing after `limit` seconds. Notes when the first-load flag came. The scene is built at
    // the start of the frame after the one that lets it in.
    std::optional<double> ActivationTime(double limit = 20.0) {
        flagAt.reset();
        const bool in = RunUntil([&] {
            if (!flagAt && Config::FIRST_LOAD_ADS_DONE) flagAt = Now() - kFrame;
            return InGameScene();
        }, limit);
        if (in) return Now() - kFrame;
        return std::nullopt;
    }
    std::optional<double> flagAt;
};

} // namespace

TEST_F(LoadingScene, TheGameSceneComesInByTheFirstLoadRuleOrTheTenSecondRule) {
    struct Case {
        const char* what;
        double ninetyAt;
        std::optional<double> flagAt; // when the app-open ad loads; none: no ad ever loads
        bool removeAds;
        bool remoteAnswers;
        double expected;
    };
    const Case cases[] = {
        {"90 % at 1 s, first-load flag at 2 s", 1.0, 2.0, false, true, 5.0},
        {"90 % at 0.5 s, flag at 4 s: the 2 s delay starts at the flag", 0.5, 4.0, false, true, 6.0},
        {"90 % at 3 s, flag at 2 s: counting from 3 s", 3.0, 2.0, false, true, 7.0},
        {"flag at 7 s, 90 % at 1 s", 1.0, 7.0, false, true, 9.0},
        {"flag at 8.5 s: the 10 s rule comes first", 1.0, 8.5, false, true, 10.0},
        {"no ad ever loads: the first frame at 10 s with 90 %", 1.0, std::nullopt, false, true, 10.0},
        {"no ad and no remote answer", 1.0, std::nullopt, false, false, 10.0},
        {"no ad, 90 % only at 12 s: waits for 90 %", 12.0, std::nullopt, false, true, 12.0},
        {"ads removed, remote copy at once: the flag comes with the app-open path", 1.0, std::nullopt, true, true, 5.0},
        {"ads removed, offline: the 6 s wait starts the app-open path", 1.0, std::nullopt, true, false, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewProcess();
        AnswerConsentEarlier();
        if (c.removeAds) Config::SetRemoveAd();
        if (c.remoteAnswers) RemoteAnswersAtOnce();
        else std::filesystem::remove(engine::DataPaths::File(sdk::RemoteConfig::kDefaultFileName));
        NinetyPercentAt(c.ninetyAt);
        sdk::MediationAdScript noFill;
        noFill.fillProbability = 0.0;
        sdk::MediationAdScript appOpen;
        // The app-open request goes out this long after the start when the remote copy comes at once.
        constexpr double kAppOpenRequestAt = 0.283;
        if (c.flagAt) appOpen.loadSeconds = *c.flagAt - kAppOpenRequestAt;
        else appOpen = noFill;
        sdk::MediationAds::Script(sdk::MediationFormat::AppOpen, appOpen);
        if (!c.flagAt) {
            sdk::MediationAds::Script(sdk::MediationFormat::Interstitial, noFill);
            sdk::MediationAds::Script(sdk::MediationFormat::Rewarded, noFill);
            sdk::MediationAds::Script(sdk::MediationFormat::Banner, noFill);
        }

        harness->Load("Loading");
        const std::optional<double> at = ActivationTime();
        ASSERT_TRUE(at.has_value());
        EXPECT_NEAR(*at, c.expected, 0.05);
        if (c.flagAt) {
            ASSERT_TRUE(flagAt.has_value());
            EXPECT_NEAR(*flagAt, *c.flagAt, 0.05);
        }
        // What travels into the game scene.
        EXPECT_NE(AdsController::instance, nullptr);
        EXPECT_TRUE(MainThreadDispatcher::Exists());
        EXPECT_NE(AnalyticsManager::instance.load(), nullptr);
        EXPECT_EQ(harness->Find("LoadingCanvas"), nullptr);
    }
}

TEST_F(LoadingScene, TheActivationDelayStartsOnceWhateverFramesFollow) {
    AnswerConsentEarlier();
    NinetyPercentAt(0.5);
    harness->Load("Loading");
    auto* splash = harness->Get<SplashScene>("SplashScene");
    ASSERT_NE(splash, nullptr);
    Frames(3);
    Config::FIRST_LOAD_ADS_DONE = true; // the flag is there before 2 s were counted
    ASSERT_TRUE(RunUntil([&] { return splash->delayStarted(); }, 5.0));
    const std::size_t routines = harness->engine().routines().Count();
    Frames(60); // every one of these frames meets the rule again
    ASSERT_FALSE(InGameScene());
    EXPECT_LE(harness->engine().routines().Count(), routines);
    EXPECT_TRUE(RunUntil(InGameScene, 2.0));
}

TEST_F(LoadingScene, TheStartUpSequenceRunsInItsOrder) {
    AnswerConsentEarlier();
    harness->Load("Loading");
    AdsController* ads = AdsController::instance;
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    engine::GameObject* screen = engine::UiTest::FindAny("LoadingCanvas/LoadingScreen");
    engine::GameObject* reminders = engine::UiTest::FindAny("Services/Notification");
    ASSERT_TRUE(screen && reminders);
    EXPECT_FALSE(screen->activeSelf());

    Frames(1); // the first scene starts: no popup needed, so InitStart at once
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_EQ(sdk::MediationAds::sdkKey(), ConfigIdsAds::MediationSdkKey());
    EXPECT_EQ(sdk::MediationAds::LoadRequests(sdk::MediationFormat::Interstitial), 1);
    EXPECT_EQ(sdk::MediationAds::LoadRequests(sdk::MediationFormat::Rewarded), 1);
    EXPECT_FALSE(reminders->activeSelf());
    Frames(2);
    EXPECT_TRUE(reminders->activeSelf());
    Frames(1);
    EXPECT_FALSE(sdk::Notifications::Scheduled().empty());

    // Offline: the 6 s wait starts the app-open path, once.
    RunSeconds(5.8);
    EXPECT_FALSE(ads->startActiveLoadAOA);
    RunSeconds(0.3);
    EXPECT_TRUE(ads->startActiveLoadAOA);
    EXPECT_EQ(sdk::MobileAds::initializeCalls(), 1);
    ads->ActiveRemoteFetchDone(); // a late remote copy
    Frames(5);
    EXPECT_EQ(sdk::MobileAds::initializeCalls(), 1);
}

TEST_F(LoadingScene, WithoutAnyAdTheTenSecondWaitSetsTheFlagAndAsksAgain) {
    AnswerConsentEarlier();
    sdk::MediationAdScript noFill;
    noFill.fillProbability = 0.0;
    for (auto f : {sdk::MediationFormat::AppOpen, sdk::MediationFormat::Interstitial, sdk::MediationFormat::Rewarded})
        sdk::MediationAds::Script(f, noFill);
    NinetyPercentAt(1.0);
    harness->Load("Loading");
    RunSeconds(9.9);
    EXPECT_FALSE(Config::FIRST_LOAD_ADS_DONE);
    EXPECT_FALSE(AppOpenAdManager::Instance().showFirstOpen);
    const int interLoads = sdk::MediationAds::LoadRequests(sdk::MediationFormat::Interstitial);
    RunSeconds(0.2);
    EXPECT_TRUE(Config::FIRST_LOAD_ADS_DONE);
    EXPECT_TRUE(AppOpenAdManager::Instance().showFirstOpen);
    EXPECT_GT(sdk::MediationAds::LoadRequests(sdk::MediationFormat::Interstitial), interLoads);
}
