// The mediation adapter and the second network behind it: load retries, the app-open path with its
// consent step, removed ads, the fallback formats and the threads the callbacks come on.
#include "AdsTestSupport.h"

#include "engine/PlayerPrefs.h"
#include "game/services/AdInspectorDebug.h"

#include <mutex>
#include <thread>

using namespace ads_test;
using sdk::MediationFormat;

namespace {

class Mediation : public AdsTest {
protected:
    // Scripts the answers to successive load requests, one entry each, with true for an ad and
    // false for none.
    static sdk::MediationAdScript Fills(std::vector<bool> fills, double loadSeconds = 0.1) {
        sdk::MediationAdScript s;
        s.fills = std::move(fills);
        s.loadSeconds = loadSeconds;
        return s;
    }
    static sdk::MediationAdScript NoFill() {
        sdk::MediationAdScript s;
        // A probability of 0 makes a load fail however often it is repeated, so no list of answers
        // is needed.
        s.fillProbability = 0;
        s.loadSeconds = 0.1;
        return s;
    }
    static bool Ready(MediationFormat f, const std::string& unit) { return sdk::MediationAds::IsAdReady(f, unit); }
};

// Notes when a format's load answers come (on whichever thread they arrive).
struct AnswerLog {
    std::mutex mutex;
    std::vector<std::pair<bool, double>> answers; // filled?, when

    void Listen(MediationFormat f) {
        auto& ev = sdk::MediationAds::Events(f);
        ev.OnAdLoadedEvent.Subscribe([this](std::string, sdk::MediationAdInfo) { Add(true); });
        ev.OnAdLoadFailedEvent.Subscribe([this](std::string, sdk::MediationErrorInfo) { Add(false); });
    }
    void Add(bool filled) {
        std::lock_guard lock(mutex);
        // Real time is recorded, so the measured gaps do not depend on the game's time scale.
        answers.emplace_back(filled, engine::Time::realtimeSinceStartupAsDouble());
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return answers.size();
    }
    // Seconds from each answer to the next, less the load time.
    std::vector<double> Gaps(double loadSeconds) {
        std::lock_guard lock(mutex);
        std::vector<double> gaps;
        // A retry's answer comes after the wait plus the load: answers at 0.1 and 2.2 s with a
        // load of 0.1 s mean a wait of 2 s. Fewer than two answers give no gaps.
        for (std::size_t i = 1; i < answers.size(); ++i) gaps.push_back(answers[i].second - answers[i - 1].second - loadSeconds);
        return gaps;
    }
};

void ExpectGaps(const std::vector<double>& gaps, const std::vector<double>& expected) {
    // Later gaps are ignored, but too few stop the comparison before it reads past the end. The
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GE(gaps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(gaps[i], expected[i], 0.06) << "gap " << i;
}

} // namespace

TEST_F(Mediation, LoadFailuresAreRetriedAfterAGrowingDelayThatASuccessResets) {
    struct Case {
        const char* what;
        MediationFormat format;
        std::vector<bool> fills;
        std::vector<double> gaps;
        double runSeconds;
    };
    // The wait doubles from 2 s and stays at 64 s once it gets there. The seven rewarded waits add
    // up to 190 s and eight loads take 0.8 s, so 195 s are enough to see them all.
    const Case cases[] = {
        {"interstitial: three failures, a success, a failure", MediationFormat::Interstitial,
         {false, false, false, true}, {2, 4, 8}, 16},
        {"rewarded: seven failures", MediationFormat::Rewarded,
         {false, false, false, false, false, false, false, false}, {2, 4, 8, 16, 32, 64, 64}, 195},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins as a fresh start, so a delay that has already grown does not carry
        // over.
        NewProcess();
        Config::FIRST_LOAD_ADS_DONE = true; // keeps the 10 s wait from asking again
        // Script and listener have to be in place before MakeServices, or the first load could be
        // missed.
        sdk::MediationAds::Script(c.format, Fills(c.fills));
        // Hides the fixture's own log inside this loop.
        AnswerLog log;
        log.Listen(c.format);
        MakeServices();
        RunSeconds(c.runSeconds);
        ExpectGaps(log.Gaps(0.1), c.gaps);
    }
    // After the success the next failure waits 2 s again: a show and its close reload at once.
    NewProcess();
    Config::FIRST_LOAD_ADS_DONE = true;
    // The first load fails, its retry succeeds, the reload after the show fails, and so does the
    // retry after that.
    sdk::MediationAds::Script(MediationFormat::Interstitial, Fills({false, true, false, false}));
    AnswerLog log;
    log.Listen(MediationFormat::Interstitial);
    AdsController* ads = MakeServices();
    ASSERT_TRUE(RunUntil([] { return Ready(MediationFormat::Interstitial, InterUnit()); }, 5.0));
    clock->Advance(1);
    ads->ShowInterAd({}, "ShowInter");
    ASSERT_TRUE(RunUntil([] { return !sdk::MediationAds::IsShowing(); }, 5.0));
    RunSeconds(3.0);
    // Those four answers fit into the 3 s only if the delay was reset; a wait of 4 s would leave
    // the last one out.
    ASSERT_EQ(log.Count(), 4u);
    // Gap 2 lies between the third and the fourth answer, the first wait after the success.
    EXPECT_NEAR(log.Gaps(0.1)[2], 2.0, 0.06);
}

TEST_F(Mediation, SdkCallbacksFromItsOwnThreadReachTheGameOnTheMainThread) {
    const std::thread::id main = std::this_thread::get_id();
    // Atomic because the handler sets it on the SDK's thread and the test reads it on the main
    // one.
    std::atomic<bool> rewardOffMain{false};
    sdk::MediationAds::Events(MediationFormat::Rewarded).OnAdReceivedRewardEvent.Subscribe(
        [&](std::string, sdk::MediationReward, sdk::MediationAdInfo) { rewardOffMain = std::this_thread::get_id() != main; });
    AdsController* ads = ReadyServices();
    // Keeps the thread of each completion, so that one comparison below checks both that it came
    // once and that it came on the main thread.
    std::vector<std::thread::id> completions;
    std::int64_t rewardFrame = 0;
    sdk::MediationAds::Events(MediationFormat::Rewarded).OnAdReceivedRewardEvent.Subscribe(
        [&](std::string, sdk::MediationReward, sdk::MediationAdInfo) { rewardFrame = engine::Time::frameCount(); });
    std::int64_t completionFrame = 0;
    ads->ShowRewardedVideo([&](bool) {
        completions.push_back(std::this_thread::get_id());
        completionFrame = engine::Time::frameCount();
    }, {}, "FreeEnergy");
    ASSERT_TRUE(RunUntil([&] { return !completions.empty(); }, 6.0));
    EXPECT_TRUE(rewardOffMain);
    EXPECT_EQ(completions, std::vector<std::thread::id>{main});
    // Pins the hand-over: the game hears of the reward two frames after the SDK's event, not
    // within it.
    EXPECT_EQ(completionFrame, rewardFrame + 2);
}

TEST_F(Mediation, TheFirstAppOpenAdShowsOnlyInsideItsWindow) {
    struct Case {
        const char* what;
        // Counted from the start of the process, unlike the script's load time below.
        double loadsAt; // seconds after the start
        bool firstOpenAllowed;
        bool shows;
    };
    const Case cases[] = {
        {"loaded at 4 s", 4.0, true, true},
        {"loaded at 4 s, the remote switch says no", 4.0, false, false},
        {"loaded at 11 s: the window closed at 10 s", 11.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewProcess();
        AdsController::AOA_FIRST_OPEN_ACTIVE = c.firstOpenAllowed;
        sdk::MediationAdScript appOpen;
        // The SDK counts as initialised 0.27 s after the start, so an ad due at 4 s gets a load
        // time of 3.73 s.
        appOpen.loadSeconds = c.loadsAt - 0.27; // counted from the SDK's initialisation
        sdk::MediationAds::Script(MediationFormat::AppOpen, appOpen);
        sdk::MediationAds::Script(MediationFormat::Interstitial, NoFill()); // nothing else sets the flag
        sdk::MediationAds::Script(MediationFormat::Rewarded, NoFill());
        AdsController* ads = MakeServices();
        Frames(1);
        ads->ActiveRemoteFetchDone(); // the remote copy came at once
        // Also accepts an ad that is already showing, since it may go from loaded to shown before
        // the condition is checked. The limit of 12 s leaves room for the load at 11 s.
        ASSERT_TRUE(RunUntil([] { return Ready(MediationFormat::AppOpen, AppOpenUnit()) || sdk::MediationAds::IsShowing(); }, 12.0));
        EXPECT_NEAR(Now(), c.loadsAt, 0.05);
        // Set in all three cases: an ad that loads too late or is not allowed still ends the first
        // load.
        EXPECT_TRUE(Config::FIRST_LOAD_ADS_DONE);
        // Where no ad should come, the full 0.2 s pass without one.
        EXPECT_EQ(RunUntil([] { return sdk::MediationAds::IsShowing(); }, 0.2), c.shows);
        if (!c.shows) continue;
        EXPECT_EQ(sdk::MediationAds::ShowingFormat(), MediationFormat::AppOpen);
        EXPECT_FALSE(Config::showInterOnPause);
        ASSERT_TRUE(RunUntil([] { return !sdk::MediationAds::IsShowing(); }, 5.0));
        // Loaded again after its close, and not shown.
        ASSERT_TRUE(RunUntil([] { return Ready(MediationFormat::AppOpen, AppOpenUnit()); }, 5.0));
        // A few more frames, so that a show that was merely delayed would still be seen.
        Frames(10);
        EXPECT_FALSE(sdk::MediationAds::IsShowing());
    }
}

TEST_F(Mediation, AnOfflineAppOpenAdDoesNotAskAgainEveryFrame) {
    sdk::MediationAds::Script(MediationFormat::AppOpen, NoFill());
    AnswerLog log;
    log.Listen(MediationFormat::AppOpen);
    AdsController* ads = MakeServices();
    Frames(1);
    ads->ActiveRemoteFetchDone();
    // The answers come about 0.1, 2.2, 6.3 and 14.4 s after the first request. If the wait doubles
    // again to 16 s, the next one falls well outside the 20 s.
    RunSeconds(20.0);
    // Answers after 0.1 s each, then waits of 2, 4 and 8 s: four in 20 s.
    EXPECT_EQ(log.Count(), 4u);
    // The count alone would not show uneven spacing, so the waits are compared as well.
    ExpectGaps(log.Gaps(0.1), {2, 4, 8});
}

TEST_F(Mediation, TheConsentStepHoldsTheGameUntilItsAnswerOrItsTimeLimit) {
    struct Case {
        const char* what;
        sdk::ConsentScript script;
        // Whether the ads SDK behind the consent step is started and an app-open ad requested once
        // the game goes on.
        bool appOpenPath;
        double heldFor; // real seconds at time scale 0, about
    };
    sdk::ConsentScript updateFails;
    updateFails.updateError = sdk::ConsentFormError{2, "offline"};
    sdk::ConsentScript formFails;
    formFails.formError = sdk::ConsentFormError{3, "form unavailable"};
    sdk::ConsentScript allows;
    sdk::ConsentScript refuses;
    refuses.canRequestAdsAfterForm = false;
    sdk::ConsentScript notRequired;
    notRequired.formRequired = false;
    sdk::ConsentScript silent;
    // Only the controller's own time limit can end this wait.
    silent.neverAnswer = true;
    const Case cases[] = {
        {"the update fails", updateFails, false, 0.03},
        {"the form fails", formFails, false, 1.0},
        {"the player's answer allows ads", allows, true, 1.0},
        {"the player's answer does not", refuses, false, 1.0},
        {"no form needed", notRequired, true, 0.05},
        {"the service never answers", silent, false, MediationAdsController::kConsentTimeoutSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewProcess();
        // The scripted answer and the switch that turns the consent step on are both set before
        // the services are made.
        sdk::ConsentInformation::Script(c.script);
        Config::ENABLE_GMA_FLAG_GDPR = true;
        AdsController* ads = MakeServices();
        Frames(1);
        const double start = Now();
        ads->ActiveRemoteFetchDone();
        // The hold is a time scale of 0, and it is in force as soon as the call returns.
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_FALSE(sdk::ConsentInformation::lastParameters().tagForUnderAgeOfConsent);
        // The game must resume in every case, even after an error or a refusal. The 40 s have to
        // stay above kConsentTimeoutSeconds, or the silent case would fail here.
        ASSERT_TRUE(RunUntil([] { return engine::Time::timeScale() == 1.0f; }, 40.0));
        // Now() has to run on real time here, as scaled time stands still during the hold.
        EXPECT_NEAR(Now() - start, c.heldFor, 0.1);
        RunSeconds(1.0);
        EXPECT_EQ(sdk::MobileAds::initialized(), c.appOpenPath);
        // Compares two yes-or-no values: a load was requested exactly when the case allows it.
        EXPECT_EQ(sdk::MediationAds::LoadRequests(MediationFormat::AppOpen) > 0, c.appOpenPath);
    }
}

TEST_F(Mediation, RemovedAdsLeaveOnlyTheRewardedVideo) {
    // Set before the services are made, so that they start up with ads already removed.
    Config::SetRemoveAd();
    AdsController* ads = MakeServices();
    ASSERT_TRUE(RunUntil([] { return Ready(MediationFormat::Rewarded, RewardedUnit()); }, 3.0));
    // Nobody even listens for these formats, so no answer could start a load.
    EXPECT_EQ(sdk::MediationAds::Events(MediationFormat::Interstitial).OnAdLoadedEvent.Count(), 0u);
    EXPECT_EQ(sdk::MediationAds::Events(MediationFormat::Banner).OnAdLoadedEvent.Count(), 0u);
    ads->ShowBannerAd();
    // The request for a banner is remembered, though no banner is created.
    EXPECT_TRUE(AdsController::isCallShowBanner);
    EXPECT_FALSE(sdk::MediationAds::Banner(BannerUnit()).created);
    EXPECT_FALSE(ads->IsInterAdAvailable());

    ads->ActiveRemoteFetchDone();
    // There is no app-open ad to wait for, so the first load counts as done within the call.
    EXPECT_TRUE(Config::FIRST_LOAD_ADS_DONE); // at once
    RunSeconds(2.0);
    // The second network is still started, and only its app-open ad is left out.
    EXPECT_TRUE(sdk::MobileAds::initialized());
    EXPECT_TRUE(AppOpenAdManager::inited);
    EXPECT_EQ(sdk::MediationAds::LoadRequests(MediationFormat::AppOpen), 0);
    // No app-open ad on a return either.
    harness->engine().SetApplicationPaused(true);
    harness->engine().SetApplicationPaused(false);
    Frames(10);
    EXPECT_FALSE(sdk::MediationAds::IsShowing());
}

TEST_F(Mediation, TheSecondNetworkStandsInWhenItHasUnitsAndIsSilentWithout) {
    // This build: no units, so nothing is ever ready there and the game's callback is not called.
    sdk::MediationAds::Script(MediationFormat::Rewarded, NoFill());
    AdsController* ads = MakeServices();
    Frames(1);
    ads->ActiveRemoteFetchDone();
    RunSeconds(1.0);
    ASSERT_TRUE(AppOpenAdManager::inited);
    EXPECT_FALSE(ads->IsRewardedVideoAvailable());
    int calls = 0;
    ads->ShowRewardedVideo([&](bool) { ++calls; }, {}, "NoTaxEndDay");
    EXPECT_FALSE(AppOpenAdManager::Instance().ShowInterstitialAd());
    RunSeconds(1.0);
    // The callback is not called with false either: without an ad the request just ends.
    EXPECT_EQ(calls, 0);

    // With a rewarded unit of its own it serves the video.
    NewProcess();
    // The events are counted further down, so those left from the first half have to go.
    sdk::Analytics::Reset();
    ConfigIdsAds::Ids ids = ConfigIdsAds::Defaults();
    ids.secondRewardedUnit = "second-network/rewarded";
    // The unit must be known before the services are made, as they read the identifiers from
    // there.
    ConfigIdsAds::Set(ids);
    // Mediation stays empty, so a video can come only from the second network.
    sdk::MediationAds::Script(MediationFormat::Rewarded, NoFill());
    sdk::MobileAds::ScriptShowSeconds(1.0);
    ads = MakeServices();
    MakeAnalytics();
    Frames(1);
    ads->ActiveRemoteFetchDone();
    ASSERT_TRUE(RunUntil([] { return AppOpenAdManager::Instance().IsRewardedReady(); }, 2.0));
    EXPECT_TRUE(ads->IsRewardedVideoAvailable());
    std::vector<bool> completions;
    ads->ShowRewardedVideo([&](bool r) { completions.push_back(r); }, {}, "FreeGift");
    ASSERT_TRUE(RunUntil([&] { return !completions.empty(); }, 3.0));
    // Leaves time for a second completion, which the exact comparison below would catch.
    RunSeconds(0.5);
    EXPECT_EQ(completions, std::vector<bool>{true});
    ASSERT_EQ(EventsNamed("rewarded_video_show").size(), 1u);
    EXPECT_EQ(EventsNamed("rewarded_video_show")[0].parameters, ShowParams("FreeGift"));
    // The flag must be cleared after the second network's video as well.
    EXPECT_FALSE(AdsController::rewardAdShowing);
}

TEST_F(Mediation, TheCollapsibleBannerBacksFillsWithTheMediationBannerAndRetriesItsEmptyUnit) {
    AdsController* ads = MakeServices();
    Frames(1);
    ads->ActiveRemoteFetchDone();
    RunSeconds(1.0);
    ASSERT_TRUE(AppOpenAdManager::inited);
    // The collapsible banner has no unit to fill it, so the mediation banner is shown in its
    // place, and the flag records that.
    ads->ShowBannerAdCollap();
    EXPECT_TRUE(ads->backFillBannerCollap);
    EXPECT_TRUE(sdk::MediationAds::Banner(BannerUnit()).visible);

    AppOpenAdManager::Instance().ShowBannerCollap(); // a request for the empty unit
    Frames(5);
    EXPECT_EQ(sdk::MobileAds::bannerLoads(), 1);
    EXPECT_EQ(AppOpenAdManager::_bannerView->lastExtras().at("collapsible"), "bottom");
    EXPECT_EQ(AppOpenAdManager::_bannerView->lastExtras().at("collapsible_request_id").size(), 36u);
    // The failed load is tried again after 5 s. The extra 0.1 s carries over, so a second run of 5
    // s is enough for the third load.
    RunSeconds(5.1);
    EXPECT_EQ(sdk::MobileAds::bannerLoads(), 2);
    RunSeconds(5.0);
    EXPECT_EQ(sdk::MobileAds::bannerLoads(), 3);

    ads->HideBannerAdCollap();
    EXPECT_FALSE(ads->backFillBannerCollap);
    EXPECT_FALSE(sdk::MediationAds::Banner(BannerUnit()).visible);
}

TEST_F(Mediation, TheAdInspectorLogsOnlyAnError) {
    auto* debug = engine::GameObject::Create("debug")->AddComponent<AdInspectorDebug>();
    debug->ActiveDebugInspector();
    // Gives the inspector's answer a few frames to arrive before the log is read.
    Frames(3);
    EXPECT_FALSE(log.Contains(AdInspectorDebug::kErrorPrefix));
    // From here on the inspector reports an error; the call itself is the same as before.
    sdk::MobileAds::ScriptInspectorError(sdk::MobileAdError{7, "inspector unavailable"});
    debug->ActiveDebugInspector();
    Frames(3);
    // The SDK's message must follow the prefix directly, at error level.
    EXPECT_TRUE(log.Contains(std::string(AdInspectorDebug::kErrorPrefix) + "inspector unavailable", engine::LogLevel::Error));
}
