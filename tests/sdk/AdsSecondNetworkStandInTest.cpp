// The second ads SDK stand-in: its initialisation answers later, the app-state notifier follows the
// window's pause and focus, loads for an empty unit fail, and a shown ad opens, pays and closes.
#include "SdkTestSupport.h"

#include "sdk/MobileAds.h"

using sdk::AppState;
using sdk::MobileAds;

namespace {

// MobileAds is used through static calls, so it is reset on both sides of each test to keep
// scripts, handlers and ads from reaching the next one.
class SecondNetworkStandIn : public sdk_test::SdkTest {
protected:
    SecondNetworkStandIn() { MobileAds::Reset(); }
    ~SecondNetworkStandIn() override { MobileAds::Reset(); }
};

} // namespace

TEST_F(SecondNetworkStandIn, InitialisationAnswersLaterAndEveryCallerHearsIt) {
    MobileAds::ScriptInitializationFrames(3);
    int first = 0, second = 0;
    MobileAds::Initialize([&](sdk::InitializationStatus) { ++first; });
    // Asked while the first call is still waiting: both share one initialisation, and each
    // callback runs once.
    MobileAds::Initialize([&](sdk::InitializationStatus) { ++second; });
    EXPECT_FALSE(MobileAds::initialized());
    Frames(2);
    // Two of the three scripted frames have passed, so neither caller may have heard yet.
    EXPECT_EQ(first + second, 0);
    Frames(1);
    EXPECT_TRUE(MobileAds::initialized());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    int late = 0;
    MobileAds::Initialize([&](sdk::InitializationStatus) { ++late; });
    // Even when all is initialised, the answer does not come inside the call but one frame later.
    EXPECT_EQ(late, 0);
    Frames(1);
    EXPECT_EQ(late, 1);
}

TEST_F(SecondNetworkStandIn, TheAppStateFollowsPauseAndFocusOnceForEachChange) {
    // An empty callback is allowed: the caller need not listen for the answer.
    MobileAds::Initialize({});
    std::vector<AppState> states;
    MobileAds::AppStateChanged().Subscribe([&](AppState s) { states.push_back(s); });
    Frames(3);
    auto& e = harness.engine();
    e.SetApplicationPaused(true);
    e.SetApplicationFocused(false); // the same trip to the background
    EXPECT_TRUE(states.empty());    // never inside the engine's callback
    Frames(1);
    EXPECT_EQ(states, std::vector<AppState>{AppState::Background});
    e.SetApplicationPaused(false);
    Frames(1);
    // Foreground needs both the pause lifted and the focus back, so lifting the pause alone adds
    // nothing.
    EXPECT_EQ(states.size(), 1u); // still unfocused
    e.SetApplicationFocused(true);
    Frames(1);
    EXPECT_EQ(states, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
}

TEST_F(SecondNetworkStandIn, LoadsShowsAndTheInspector) {
    // Stays empty unless the callback brings an error, so the check below also proves that the
    // callback ran.
    std::optional<sdk::MobileAdError> emptyError;
    sdk::MobileAdPtr ad;
    MobileAds::Load(sdk::MobileAdKind::Rewarded, "", [&](sdk::MobileAdPtr a, std::optional<sdk::MobileAdError> e) {
        EXPECT_EQ(a, nullptr);
        emptyError = e;
    });
    // Keeps the ad beyond the callback, as the show below needs it.
    MobileAds::Load(sdk::MobileAdKind::Rewarded, "unit/1", [&](sdk::MobileAdPtr a, std::optional<sdk::MobileAdError>) { ad = a; });
    Frames(1);
    ASSERT_TRUE(emptyError.has_value());
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(ad->CanShowAd());

    MobileAds::ScriptShowSeconds(0.5);
    std::vector<std::string> heard;
    ad->OnAdFullScreenContentOpened.Subscribe([&] { heard.push_back("opened"); });
    ad->OnAdPaid.Subscribe([&](sdk::AdValue v) { heard.push_back("paid " + v.currencyCode); });
    ad->OnAdFullScreenContentClosed.Subscribe([&] { heard.push_back("closed"); });
    ad->Show([&](sdk::MobileReward) { heard.push_back("reward"); });
    // An ad is good for one show: it is used up at the call, before any frame has run.
    EXPECT_FALSE(ad->CanShowAd());
    // Slightly more than the scripted 0.5 s, so the reward and the close are both in.
    harness.Seconds(0.6);
    EXPECT_EQ(heard, (std::vector<std::string>{"opened", "paid USD", "reward", "closed"}));

    std::vector<std::optional<sdk::MobileAdError>> inspector;
    MobileAds::OpenAdInspector([&](std::optional<sdk::MobileAdError> e) { inspector.push_back(e); });
    // Scripted between two calls that are answered in the same frame. The first still reports no
    // error, so the outcome is fixed when the inspector is asked for and not when it answers.
    MobileAds::ScriptInspectorError(sdk::MobileAdError{5, "no"});
    MobileAds::OpenAdInspector([&](std::optional<sdk::MobileAdError> e) { inspector.push_back(e); });
    Frames(1);
    ASSERT_EQ(inspector.size(), 2u);
    EXPECT_FALSE(inspector[0].has_value());
    ASSERT_TRUE(inspector[1].has_value());
    EXPECT_EQ(inspector[1]->message, "no");
}
