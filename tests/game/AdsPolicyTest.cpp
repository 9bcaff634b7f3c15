// The ads facade's policy: the interstitial gate, the cooldowns each kind of full-screen ad leaves,
// the ad-show events, and the rewarded completions.
#include "AdsTestSupport.h"

#include "engine/PlayerPrefs.h"

using namespace ads_test;
using services_test::At;
using sdk::MediationFormat;

namespace {

// Fixture for the policy tests. Two clocks run apart: the wall clock, which the cooldowns are
// measured on, stands still until a test moves it, while loading and showing advance with the
// frames. A test can therefore place a close at an exact wall time, however many frames the ad
// takes.
class AdsPolicy : public AdsTest {
protected:
    engine::DateTime Local() { return engine::WallClock::LocalNow(); }
    // The wall clock moves only when told to.
    void Advance(double seconds) { clock->Advance(seconds); }
    static engine::DateTime Earliest() { return AdsController::TimeShowInterstitial(); }

    // An ad on screen closes after its scripted time; run until it has.
    void RunUntilClosed() {
        // A timeout here fails the test but returns from this helper alone, so the caller's later
        // checks still run.
        ASSERT_TRUE(RunUntil([] { return !sdk::MediationAds::IsShowing(); }, 10.0));
        Frames(3); // the main-thread part, two frames after the SDK's event
    }
};

} // namespace

// Each case writes all four inputs of the gate, so nothing carries over from the case before. No
// frame runs here, so the gate can be open although no ad has loaded: it decides on policy alone,
// and having an ad is a separate condition.
TEST_F(AdsPolicy, TheInterstitialGate) {
    struct Case {
        const char* what;
        bool removeAds;
        // The gate opens when the player's level is at least this value. The level is fixed at 3
        // here, so 3 passes and 4 does not.
        int levelThreshold;
        bool activeInter;
        // Negative values put the earliest time in the past. The gate needs a present strictly
        // later than it, so -0.001 opens and 0.0 does not.
        double earliestFromNow; // seconds
        bool open;
    };
    const Case cases[] = {
        {"everything allows", false, 0, true, -0.001, true},
        {"earliest time is now: not strictly later", false, 0, true, 0.0, false},
        {"earliest time a moment ahead", false, 0, true, 0.001, false},
        {"ads removed", true, 0, true, -60, false},
        {"level threshold 3 (the fixed level)", false, 3, true, -60, true},
        {"level threshold 4", false, 4, true, -60, false},
        {"remote switch off", false, 0, false, -60, false},
    };
    AdsController* ads = MakeServices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::PlayerPrefs::SetInt(Config::REMOVE_AD, c.removeAds ? 1 : 0);
        AdsController::VALUE_CONFIG_INTER_LEVEL_SHOW = c.levelThreshold;
        Config::ACTIVE_INTER_ADS = c.activeInter;
        // The wall clock stands still between this line and the check, so an offset of 0.0 means
        // exactly now.
        AdsController::SetTimeShowInterstitial(Local().AddSeconds(c.earliestFromNow));
        EXPECT_EQ(ads->IsInterAdAvailable(), c.open);
    }
}

// The close handlers are called directly, with no ad on screen, to test the time arithmetic alone.
// An interstitial close overwrites the earliest time, even with a sooner one; rewarded and
// app-open closes can only move it later. Example: earliest 20, a rewarded close at 0 offers 5 and
// leaves 20, then an interstitial close at 3 sets 13.
TEST_F(AdsPolicy, EachFullScreenAdMovesTheEarliestInterstitialTimeByItsOwnRule) {
    // step: what happens at `at` seconds on the wall clock, then the earliest time expected.
    enum class Step { InterClosed, RewardedClosed, AppOpenClosed, SetEarliest };
    struct Case {
        const char* what;
        // Times count from the start of the case, not from the previous step.
        std::vector<std::pair<Step, double>> steps;
        double expected; // seconds from the start of the case
    };
    const Case cases[] = {
        {"an interstitial close: now + 10", {{Step::InterClosed, 30}}, 40},
        {"the interstitial close replaces a later time", {{Step::SetEarliest, 100}, {Step::InterClosed, 30}}, 40},
        {"a rewarded close keeps a later time", {{Step::SetEarliest, 20}, {Step::RewardedClosed, 0}}, 20},
        {"a rewarded close: now + 5", {{Step::RewardedClosed, 10}}, 15},
        {"then an interstitial close replaces it", {{Step::SetEarliest, 20}, {Step::RewardedClosed, 0}, {Step::InterClosed, 3}}, 13},
        {"an app-open close: the later of it and now + 1", {{Step::SetEarliest, 5}, {Step::AppOpenClosed, 2}}, 5},
        {"an app-open close past the earliest", {{Step::AppOpenClosed, 7}}, 8},
    };
    AdsController* ads = MakeServices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::DateTime start = Local();
        // Clears what the previous case left; a later time left standing would win over a rewarded
        // or app-open close.
        AdsController::SetTimeShowInterstitial(start);
        for (auto [step, at] : c.steps) {
            clock->Set(start.AddSeconds(at), 0);
            switch (step) {
            case Step::InterClosed: AdsController::CloseInterShow(); break;
            case Step::RewardedClosed: ads->CloseVideoRewarded(); break;
            case Step::AppOpenClosed: AdsController::CloseAOAShow(); break;
            case Step::SetEarliest: AdsController::SetTimeShowInterstitial(start.AddSeconds(at)); break;
            }
        }
        EXPECT_EQ(Earliest(), start.AddSeconds(c.expected));
        clock->Set(start, 0);
    }
    // Remote values change the cooldowns.
    AdsController::TIME_SHOWREWARD_NOT_SHOWINTERTITIAL = 25.0;
    // The value set above is what an interstitial close adds, so the result is now + 25 in place
    // of the table's now + 10.
    AdsController::CloseInterShow();
    EXPECT_EQ(Earliest(), Local().AddSeconds(25));
}

// The cooldown is applied twice: once when the ad starts, from t to t + 10, and again when it
// closes, at t + 30 to t + 40.
TEST_F(AdsPolicy, AnInterstitialShownAtTClosesTheGateUntilTPlusTenAndItsCloseMovesItOn) {
    AdsController* ads = ReadyServices();
    MakeAnalytics();
    Frames(3);
    Advance(1);
    const engine::DateTime t = Local();
    ASSERT_TRUE(ads->IsInterAdAvailable());
    std::vector<bool> calls;
    ads->ShowInterAd([&](bool shown) { calls.push_back(shown); }, "ShowInter");
    // The callback reports that the ad started, so callers must not take it as a sign that the
    // player is back in the game.
    EXPECT_EQ(calls, std::vector<bool>{true}); // it started; it has not closed
    EXPECT_TRUE(sdk::MediationAds::IsShowing());
    EXPECT_EQ(sdk::MediationAds::ShowingPlacement(), "ShowInter");
    // With this flag down, the next return from the background shows no app-open ad; the rewarded
    // test further down follows it through such a return.
    EXPECT_FALSE(Config::showInterOnPause);
    ASSERT_EQ(EventsNamed("interstitial_show").size(), 1u);
    EXPECT_EQ(EventsNamed("interstitial_show")[0].parameters, ShowParams("ShowInter"));

    // No frame has run since the show, so this t + 10 comes from the show call itself and not from
    // a later SDK event.
    clock->Set(t.AddSeconds(10), 0);
    EXPECT_FALSE(ads->IsInterAdAvailable());
    clock->Set(t.AddSeconds(10.001), 0);
    EXPECT_TRUE(ads->IsInterAdAvailable());
    // The flag is set some frames after the show call, so it has to be waited for.
    EXPECT_TRUE(RunUntil([] { return AdsController::interAdShowing.load(); }, 1.0));

    // The clock must move before the frames that close the ad, because the close adds its 10
    // seconds to the time it finds then.
    clock->Set(t.AddSeconds(30), 0);
    RunUntilClosed();
    EXPECT_EQ(Earliest(), t.AddSeconds(40));
    EXPECT_FALSE(AdsController::interAdShowing);
}

TEST_F(AdsPolicy, AnInterstitialThatCannotShowChangesNothing) {
    struct Case {
        const char* what;
        bool popupBack;
        bool backAllowed;
        bool gateOpen;
        bool loaded;
        bool shows;
    };
    const Case cases[] = {
        {"gate closed", false, false, false, true, false},
        {"back popup not allowed", true, false, true, true, false},
        {"back popup allowed", true, true, true, true, true},
        {"gate open but nothing loaded", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewProcess();
        sdk::Analytics::Reset();
        if (!c.loaded) {
            sdk::MediationAdScript noFill;
            noFill.fillProbability = 0;
            sdk::MediationAds::Script(MediationFormat::Interstitial, noFill);
        }
        AdsController::AOA_FIRST_OPEN_ACTIVE = false;
        AdsController* ads = MakeServices();
        MakeAnalytics();
        // A plain wait, because ReadyServices expects a loaded interstitial and would fail the
        // case in which nothing loads.
        RunSeconds(1.5);
        Config::ENABLE_INTER_BACK_POPUP = c.backAllowed;
        Advance(1);
        if (!c.gateOpen) AdsController::SetTimeShowInterstitial(Local().AddSeconds(30));
        const engine::DateTime before = Earliest();
        int calls = 0;
        // A refused show does not call back at all, not even with false, so a caller that waits
        // for the callback would wait for ever.
        ads->ShowInterAd([&](bool) { ++calls; }, "ShowInter", c.popupBack);
        EXPECT_EQ(sdk::MediationAds::IsShowing(), c.shows);
        EXPECT_EQ(EventsNamed("interstitial_show").size(), c.shows ? 1u : 0u);
        EXPECT_EQ(calls, c.shows ? 1 : 0);
        // A show that succeeds moves the earliest time itself, so the comparison holds for
        // refusals alone.
        if (!c.shows) {
            EXPECT_EQ(Earliest(), before);
        }
    }
}

// A show must end in exactly one completion, whichever order the SDK reports reward and close in.
// The completions are collected in a list so that a second call would fail the comparison too.
TEST_F(AdsPolicy, RewardedCompletionsAndTheirEvents) {
    struct Case {
        const char* what;
        sdk::RewardTiming timing;
        bool viewerCloses;
        std::vector<bool> completions;
        bool rewardEvent;
    };
    const Case cases[] = {
        {"reward, then close", sdk::RewardTiming::RewardThenClose, false, {true}, true},
        {"close reported before the reward: the reward still counts", sdk::RewardTiming::CloseThenReward, false, {true}, true},
        {"closed without reward", sdk::RewardTiming::CloseWithoutReward, false, {false}, false},
        {"the viewer closes early", sdk::RewardTiming::RewardThenClose, true, {false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewProcess();
        sdk::Analytics::Reset();
        sdk::MediationAdScript script;
        script.rewardTiming = c.timing;
        sdk::MediationAds::Script(MediationFormat::Rewarded, script);
        AdsController* ads = ReadyServices();
        MakeAnalytics();
        Frames(3);
        std::vector<bool> completions;
        ads->ShowRewardedVideo([&](bool rewarded) { completions.push_back(rewarded); }, {}, "FreeMoney");
        ASSERT_TRUE(sdk::MediationAds::IsShowing());
        // This event marks the start of the video; rewarded_video_show, checked below, is sent
        // only when the reward was earned.
        ASSERT_EQ(EventsNamed("rv_show").size(), 1u);
        EXPECT_EQ(EventsNamed("rv_show")[0].parameters, ShowParams("FreeMoney"));
        EXPECT_TRUE(RunUntil([] { return AdsController::rewardAdShowing.load(); }, 1.0));
        // Closing by hand before the scripted end means the reward is never reached, although the
        // script would grant it.
        if (c.viewerCloses) sdk::MediationAds::CloseShowingAd();
        RunUntilClosed();
        // A close without a reward is not final at once, since the reward may still follow.
        // Running past that wait lets the false completion arrive and would also expose a late
        // second one.
        RunSeconds(1.2); // past the wait for a late reward
        EXPECT_EQ(completions, c.completions);
        const auto rewarded = EventsNamed("rewarded_video_show");
        ASSERT_EQ(rewarded.size(), c.rewardEvent ? 1u : 0u);
        if (c.rewardEvent) {
            EXPECT_EQ(rewarded[0].parameters, ShowParams("FreeMoney"));
        }
        EXPECT_FALSE(AdsController::rewardAdShowing);
        // The next one is on its way.
        EXPECT_TRUE(RunUntil([] { return sdk::MediationAds::IsAdReady(MediationFormat::Rewarded, RewardedUnit()); }, 2.0));
    }
}

TEST_F(AdsPolicy, RewardedVideosIgnoreRemovedAdsAndNothingHappensWithoutOne) {
    // Set before the services exist, so the ad stack starts up with ads already removed and
    // creates no banner.
    Config::SetRemoveAd();
    AdsController* ads = MakeServices();
    MakeAnalytics();
    ASSERT_TRUE(RunUntil([] { return sdk::MediationAds::IsAdReady(MediationFormat::Rewarded, RewardedUnit()); }, 3.0));
    EXPECT_FALSE(sdk::MediationAds::Banner(BannerUnit()).created);
    EXPECT_TRUE(ads->IsRewardedVideoAvailable());
    std::vector<bool> completions;
    ads->ShowRewardedVideo([&](bool r) { completions.push_back(r); }, {}, "X2Speed");
    RunUntilClosed();
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(EventsNamed("rewarded_video_show").size(), 1u);

    // Right after the show nothing is loaded yet: no call, no event.
    sdk::MediationAdScript noFill;
    noFill.fillProbability = 0;
    sdk::MediationAds::Script(MediationFormat::Rewarded, noFill);
    NewProcess();
    sdk::Analytics::Reset();
    sdk::MediationAds::Script(MediationFormat::Rewarded, noFill);
    ads = MakeServices();
    RunSeconds(1.0);
    EXPECT_FALSE(ads->IsRewardedVideoAvailable());
    int calls = 0;
    ads->ShowRewardedVideo([&](bool) { ++calls; }, {}, "Coupon");
    RunSeconds(1.0);
    // As with interstitials, a show with nothing loaded makes no completion call, not even false.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(EventsNamed("rv_show").empty());
}

TEST_F(AdsPolicy, ARewardedCloseWaitsForItsCooldownAndTheNextReturnShowsNoAppOpenAd) {
    AdsController* ads = ReadyServices();
    ads->ActiveRemoteFetchDone(); // the app-open path: it loads but the first-open window is off
    ASSERT_TRUE(RunUntil([] { return sdk::MediationAds::IsAdReady(MediationFormat::AppOpen, AppOpenUnit()); }, 3.0));
    Advance(1);
    const engine::DateTime t = Local();
    ads->ShowRewardedVideo([](bool) {}, {}, "HireCashier");
    RunUntilClosed();
    // The wall clock stood still during the video, so the close happened at t and the cooldown
    // gives t + 5.
    EXPECT_EQ(Earliest(), t.AddSeconds(5));

    // Back from the background after the video: nothing, and the flag is armed again.
    harness->engine().SetApplicationPaused(true);
    harness->engine().SetApplicationPaused(false);
    // Leaves an app-open ad time to appear. One was loaded beforehand, so its absence comes from
    // the flag and not from an empty slot.
    Frames(10);
    EXPECT_FALSE(sdk::MediationAds::IsShowing());
    EXPECT_TRUE(Config::showInterOnPause);
    // The next return shows the app-open ad.
    harness->engine().SetApplicationPaused(true);
    harness->engine().SetApplicationPaused(false);
    EXPECT_TRUE(RunUntil([] { return sdk::MediationAds::IsShowing(); }, 0.2));
    EXPECT_EQ(sdk::MediationAds::ShowingFormat(), MediationFormat::AppOpen);
    // Moved while the ad is up, so its close falls at t + 100; now + 1 is later than the t + 5
    // left by the video and wins.
    clock->Set(t.AddSeconds(100), 0);
    RunUntilClosed();
    EXPECT_EQ(Earliest(), t.AddSeconds(101));

    // The rate-us prompt skips the next return, too.
    ASSERT_TRUE(RunUntil([] { return sdk::MediationAds::IsAdReady(MediationFormat::AppOpen, AppOpenUnit()); }, 3.0));
    Config::ActiveShowPopupRate();
    // This return comes through focus rather than pause, and the skip has to hold on that path as
    // well.
    harness->engine().SetApplicationFocused(false);
    harness->engine().SetApplicationFocused(true);
    Frames(10);
    EXPECT_FALSE(sdk::MediationAds::IsShowing());
}

TEST_F(AdsPolicy, TheBannerFollowsTheGamesWishFromItsFirstLoadOnly) {
    sdk::MediationAdScript banner;
    banner.bannerRefreshSeconds = 1.0;
    banner.loadSeconds = 0.5;
    sdk::MediationAds::Script(MediationFormat::Banner, banner);
    AdsController* ads = MakeServices();
    MakeAnalytics();
    // The ad stack starts on the first frame; the banner needs another half second to load, so
    // both calls below come before it.
    Frames(1);
    ads->ShowBannerAd();
    // The last wish before the load counts: show followed by hide must leave the loaded banner
    // hidden.
    ads->HideBannerAd(); // before the first load
    ASSERT_TRUE(RunUntil([] { return sdk::MediationAds::Banner(BannerUnit()).loads >= 1; }, 3.0));
    Frames(3);
    sdk::MediationAds::BannerState b = sdk::MediationAds::Banner(BannerUnit());
    EXPECT_FALSE(b.visible);
    EXPECT_EQ(b.position, sdk::BannerPosition::BottomCenter);
    EXPECT_EQ(b.placement, "Banner");
    EXPECT_EQ(b.extras, (std::map<std::string, std::string>{{"adaptive_banner", "true"}}));
    EXPECT_EQ(b.background, engine::Vector4(0, 0, 0, 0));
    // Refreshes leave it hidden.
    RunSeconds(3.0);
    EXPECT_GE(sdk::MediationAds::Banner(BannerUnit()).loads, 3);
    EXPECT_FALSE(sdk::MediationAds::Banner(BannerUnit()).visible);

    // After the first load the calls take effect at once, with no frame in between.
    ads->ShowBannerAd();
    EXPECT_TRUE(sdk::MediationAds::Banner(BannerUnit()).visible);
    // A visible banner's refresh is a paid impression.
    const std::size_t paid = EventsNamed("ad_impression").size();
    // Longer than one refresh interval plus one load, 1.0 + 0.5 seconds, so at least one refresh
    // lands while the banner is visible.
    RunSeconds(1.6);
    EXPECT_GT(EventsNamed("ad_impression").size(), paid);
    EXPECT_EQ(EventsNamed("ad_impression").back().parameters[3], sdk::Parameter("ad_format", "BANNER"));
    ads->HideBannerAd();
    EXPECT_FALSE(sdk::MediationAds::Banner(BannerUnit()).visible);
}

// One paid impression is reported three ways: two analytics events with identical parameters, and
// attribution records. The parameter lists are compared in order, so reordering them in the sender
// breaks this test.
TEST_F(AdsPolicy, ARevenueEventCarriesTheImpressionsParameters) {
    // The country scripted here comes back as country_code in the events.
    sdk::MediationAds::ScriptInitialization(0.25, "VN");
    sdk::MediationAdScript inter;
    inter.revenue = 0.0375;
    inter.networkName = "BidderOne";
    sdk::MediationAds::Script(MediationFormat::Interstitial, inter);
    AdsController* ads = ReadyServices();
    MakeAnalytics();
    Frames(3);
    Advance(1);
    ads->ShowInterAd({}, "ShowInterEndLDay2");
    ASSERT_TRUE(RunUntil([] { return !EventsNamed("ad_impression").empty(); }, 1.0));
    const std::vector<sdk::Parameter> expected{
        {"ad_platform", MediationAdsController::kAdPlatform},
        {"ad_source", "BidderOne"},
        {"ad_unit_name", InterUnit()},
        {"ad_format", "INTER"},
        {"value", 0.0375},
        {"currency", "USD"},
        {"placement", "ShowInterEndLDay2"},
        {"country_code", "VN"},
    };
    ASSERT_EQ(EventsNamed("ad_impression").size(), 1u);
    EXPECT_EQ(EventsNamed("ad_impression")[0].parameters, expected);
    ASSERT_EQ(EventsNamed("ad_impression_vorta_max").size(), 1u);
    EXPECT_EQ(EventsNamed("ad_impression_vorta_max")[0].parameters, expected);
    std::vector<sdk::AdRevenueRecord> attribution;
    for (const auto& r : sdk::Attribution::Records())
        if (r.network == "BidderOne") attribution.push_back(r); // the banner pays too
    // The one impression is recorded twice, with the same amount under two mediation names and in
    // this order.
    EXPECT_EQ(attribution,
              (std::vector<sdk::AdRevenueRecord>{{"BidderOne", AnalyticsManager::kAttributionMediationGeneric, 0.0375, "USD"},
                                                 {"BidderOne", AnalyticsManager::kAttributionMediationThisBuild, 0.0375, "USD"}}));
}
