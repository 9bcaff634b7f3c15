// The mediation SDK stand-in: answers come later than the call and on the thread asked for, loads
// follow their script, shown ads end as scripted, the banner loads and refreshes by itself, and a
// window gets its overlay and banner bar.
#include "SdkTestSupport.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Ui.h"
#include "sdk/MediationAds.h"

#include <atomic>
#include <mutex>
#include <thread>

using sdk::MediationAds;
using sdk::MediationFormat;

namespace {

// The same unit id serves every format in these tests, so loads and readiness are told apart by
// the format passed beside it.
constexpr const char* kUnit = "00000000000000aa";

class MediationStandIn : public sdk_test::SdkTest {
protected:
    MediationStandIn() {
        MediationAds::Reset();
        MediationAds::SetDelivery(sdk::Delivery::MainThread);
    }
    ~MediationStandIn() override { MediationAds::Reset(); }

    // Runs frames until the initialisation has answered, 60 at most, and stops at the first frame
    // that finds it done. A failed ASSERT_TRUE leaves only this helper, not the test that called
    // it.
    void Initialise() {
        MediationAds::SetSdkKey(std::string(86, 'k'));
        MediationAds::InitializeSdk();
        for (int i = 0; i < 60 && !MediationAds::IsInitialized(); ++i) Frames(1);
        ASSERT_TRUE(MediationAds::IsInitialized());
    }
    // Times short enough for the frame counts used below: Frames(10) is taken to cover the 0.1 s
    // load and Frames(45) the 0.5 s show. A longer time here needs larger counts there.
    static sdk::MediationAdScript Quick() {
        sdk::MediationAdScript s;
        s.loadSeconds = 0.1;
        s.showSeconds = 0.5;
        return s;
    }
};

// What the handlers heard, in order.
struct Heard {
    // With Delivery::Worker the handlers write from another thread while the test reads, so both
    // vectors are filled under this lock.
    std::mutex mutex;
    std::vector<std::string> what;
    // Runs parallel to what: entry i is the thread on which what[i] was delivered.
    std::vector<std::thread::id> threads;
    // Both vectors grow under one lock, so they keep the same length and order.
    void Add(std::string w) {
        std::lock_guard lock(mutex);
        what.push_back(std::move(w));
        threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy, so the caller can compare it after the lock is released while more answers
    // arrive.
    std::vector<std::string> Get() {
        std::lock_guard lock(mutex);
        return what;
    }
    // Turns each event of one format into a short text, so that a test can compare a whole run
    // with one list. Errors add the name of their code and payments add the placement: a show with
    // placement "P" gives "paid P". The handlers hold this object's address, so it must outlive
    // their subscriptions.
    void Listen(MediationFormat f) {
        auto& e = MediationAds::Events(f);
        e.OnAdLoadedEvent.Subscribe([this](std::string, sdk::MediationAdInfo) { Add("loaded"); });
        e.OnAdLoadFailedEvent.Subscribe([this](std::string, sdk::MediationErrorInfo i) {
            Add(std::string("failed ") + sdk::MediationErrorCodeName(i.code));
        });
        e.OnAdDisplayedEvent.Subscribe([this](std::string, sdk::MediationAdInfo) { Add("displayed"); });
        e.OnAdDisplayFailedEvent.Subscribe([this](std::string, sdk::MediationErrorInfo i, sdk::MediationAdInfo) {
            Add(std::string("display failed ") + sdk::MediationErrorCodeName(i.code));
        });
        e.OnAdHiddenEvent.Subscribe([this](std::string, sdk::MediationAdInfo) { Add("hidden"); });
        e.OnAdReceivedRewardEvent.Subscribe([this](std::string, sdk::MediationReward, sdk::MediationAdInfo) { Add("reward"); });
        e.OnAdRevenuePaidEvent.Subscribe([this](std::string, sdk::MediationAdInfo i) {
            Add("paid " + i.placement);
        });
    }
};

} // namespace

TEST_F(MediationStandIn, AnswersComeLaterThanTheCallOnTheThreadAskedFor) {
    for (sdk::Delivery d : {sdk::Delivery::MainThread, sdk::Delivery::Worker}) {
        // The second round counts on this reset to forget the first round's handlers, which point
        // at a Heard that has gone out of scope.
        MediationAds::Reset();
        MediationAds::SetDelivery(d);
        Heard heard;
        heard.Listen(MediationFormat::Interstitial);
        // Atomic because in the worker round the handler may set it off the main thread.
        std::atomic<bool> initialised{false};
        MediationAds::OnSdkInitializedEvent().Subscribe([&](sdk::MediationSdkConfiguration) { initialised = true; });
        MediationAds::Script(MediationFormat::Interstitial, Quick());
        // Asked before the initialisation: it waits for it.
        MediationAds::LoadAd(MediationFormat::Interstitial, kUnit);
        MediationAds::InitializeSdk();
        // No frame has run since the calls, so anything heard by now would have been raised inside
        // one of them.
        EXPECT_FALSE(initialised);
        EXPECT_TRUE(heard.Get().empty());
        // Stops at the first entry, so the check that follows sees what the first answer brought.
        for (int i = 0; i < 60 && heard.Get().empty(); ++i) Frames(1);
        EXPECT_TRUE(initialised);
        ASSERT_EQ(heard.Get(), std::vector<std::string>{"loaded"});
        // Compares two truths: on MainThread the ids must be equal, on Worker they must differ.
        EXPECT_EQ(heard.threads[0] == std::this_thread::get_id(), d == sdk::Delivery::MainThread);
        EXPECT_TRUE(MediationAds::IsAdReady(MediationFormat::Interstitial, kUnit));
        // One ad per unit.
        MediationAds::LoadAd(MediationFormat::Interstitial, kUnit);
        Frames(20);
        EXPECT_EQ(heard.Get().size(), 1u);
        // The repeated load raises no second "loaded", yet it counts as a request: one before the
        // initialisation and one after the ad was ready make 2.
        EXPECT_EQ(MediationAds::LoadRequests(MediationFormat::Interstitial), 2);
    }
}

TEST_F(MediationStandIn, FillsFollowTheListThenASeededProbability) {
    Initialise();
    // Gives one entry per load: whether an ad was ready afterwards. Each call starts from a reset,
    // so two calls with the same seed must give the same list.
    auto draw = [&](std::uint32_t seed, int loads) {
        MediationAds::Reset();
        MediationAds::SetDelivery(sdk::Delivery::MainThread);
        Initialise();
        sdk::MediationAdScript s = Quick();
        // The list settles the first two loads, no fill and then a fill. From the third load on
        // the seeded probability decides.
        s.fills = {false, true};
        s.fillProbability = 0.5;
        s.seed = seed;
        MediationAds::Script(MediationFormat::Rewarded, s);
        std::vector<bool> out;
        for (int i = 0; i < loads; ++i) {
            MediationAds::LoadAd(MediationFormat::Rewarded, kUnit);
            Frames(10);
            const bool ready = MediationAds::IsAdReady(MediationFormat::Rewarded, kUnit);
            out.push_back(ready);
            // A unit holds one ad. Left unused, it would keep IsAdReady true and hide the outcome
            // of the loads after it.
            if (ready) { // use it up
                MediationAds::ShowAd(MediationFormat::Rewarded, kUnit);
                MediationAds::CloseShowingAd();
                // Lets the close take effect before the next load is asked for.
                Frames(3);
            }
        }
        return out;
    };
    const std::vector<bool> a = draw(7, 24), b = draw(7, 24), c = draw(8, 24);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_FALSE(a[0]);
    EXPECT_TRUE(a[1]);
    // Skips the two loads settled by the list. Of the 22 that are left about 11 should fill at
    // 0.5, and the bounds accept 4 to 18, enough to tell a real draw from always or never filling.
    const auto filled = std::count(a.begin() + 2, a.end(), true);
    EXPECT_GT(filled, 3);
    EXPECT_LT(filled, 19);
}

TEST_F(MediationStandIn, AShownAdEndsAsScripted) {
    // One scripted show: how it is set up and the exact sequence that the handlers must hear.
    struct Case {
        const char* what;
        MediationFormat format;
        sdk::RewardTiming timing;
        bool displayFails;
        // The test ends the ad through CloseShowingAd before its show time has run out.
        bool viewerCloses;
        std::vector<std::string> heard;
    };
    // The payment comes straight after the display, before any reward or close. An early close
    // costs the reward even when the script would give it first, and a failed display brings
    // neither payment nor "hidden".
    const Case cases[] = {
        {"interstitial", MediationFormat::Interstitial, sdk::RewardTiming::RewardThenClose, false, false,
         {"displayed", "paid P", "hidden"}},
        {"rewarded, reward then close", MediationFormat::Rewarded, sdk::RewardTiming::RewardThenClose, false, false,
         {"displayed", "paid P", "reward", "hidden"}},
        {"rewarded, close then reward", MediationFormat::Rewarded, sdk::RewardTiming::CloseThenReward, false, false,
         {"displayed", "paid P", "hidden", "reward"}},
        {"rewarded, no reward", MediationFormat::Rewarded, sdk::RewardTiming::CloseWithoutReward, false, false,
         {"displayed", "paid P", "hidden"}},
        {"rewarded, the viewer closes early", MediationFormat::Rewarded, sdk::RewardTiming::RewardThenClose, false, true,
         {"displayed", "paid P", "hidden"}},
        {"the display fails", MediationFormat::AppOpen, sdk::RewardTiming::RewardThenClose, true, false,
         {"display failed Unspecified"}},
    };
    Initialise();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sdk::MediationAdScript s = Quick();
        s.rewardTiming = c.timing;
        s.displayFails = c.displayFails;
        // Scripted before the load, since the one script holds both the load time and the way the
        // show ends.
        MediationAds::Script(c.format, s);
        MediationAds::LoadAd(c.format, kUnit);
        Frames(10);
        ASSERT_TRUE(MediationAds::IsAdReady(c.format, kUnit));
        // Listens only once the ad is ready, so "loaded" is missing from the expected lists.
        Heard heard;
        heard.Listen(c.format);
        MediationAds::ShowAd(c.format, kUnit, "P");
        EXPECT_TRUE(heard.Get().empty());
        // The ad is used up by the call itself, before any frame has run and before the first
        // event.
        EXPECT_FALSE(MediationAds::IsAdReady(c.format, kUnit));
        if (c.viewerCloses) {
            // Two frames let the ad open and pay, still well short of the 0.5 s after which the
            // script would give the reward.
            Frames(2);
            MediationAds::CloseShowingAd();
        }
        Frames(45);
        EXPECT_EQ(heard.Get(), c.heard);
        EXPECT_FALSE(MediationAds::IsShowing());
        // The handlers point at this round's Heard, which ends with the loop body. Several cases
        // share the Rewarded format, so a handler left behind would be called by the next show
        // with a dead object.
        MediationAds::Events(c.format).OnAdLoadedEvent.Clear();
        auto& e = MediationAds::Events(c.format);
        e.OnAdDisplayedEvent.Clear(), e.OnAdDisplayFailedEvent.Clear(), e.OnAdHiddenEvent.Clear();
        e.OnAdReceivedRewardEvent.Clear(), e.OnAdRevenuePaidEvent.Clear(), e.OnAdLoadFailedEvent.Clear();
    }
    // An ad that is not ready, and a second one over the first.
    Heard heard;
    heard.Listen(MediationFormat::Interstitial);
    // The interstitial case used up its ad and nothing was loaded since, so this show must fail.
    // The failure too is heard only after a frame.
    MediationAds::ShowAd(MediationFormat::Interstitial, kUnit);
    Frames(2);
    EXPECT_EQ(heard.Get(), std::vector<std::string>{"display failed FullscreenAdNotReady"});
}

TEST_F(MediationStandIn, TheBannerLoadsByItselfRefreshesAndPaysOnlyWhileShown) {
    sdk::MediationAdScript s = Quick();
    s.bannerRefreshSeconds = 0.5;
    s.revenue = 0.002;
    MediationAds::Script(MediationFormat::Banner, s);
    MediationAds::CreateBanner(kUnit, sdk::BannerPosition::BottomCenter); // before the initialisation
    MediationAds::SetBannerExtraParameter(kUnit, "adaptive_banner", "true");
    EXPECT_TRUE(MediationAds::Banner(kUnit).visible); // shown from creation until hidden
    // Hidden before the first load, so the loads of the first second all happen out of sight.
    MediationAds::HideBanner(kUnit);
    int loads = 0, paid = 0;
    // A handler that leaves during the raise is not called again; the next one still is.
    sdk::Event<std::string, sdk::MediationAdInfo>& loaded = MediationAds::Events(MediationFormat::Banner).OnAdLoadedEvent;
    int firstOnly = 0;
    // Declared ahead of the subscription because the handler captures it by reference and reads it
    // only when raised, after Subscribe has returned its value.
    std::uint64_t token = 0;
    token = loaded.Subscribe([&](std::string, sdk::MediationAdInfo) {
        ++firstOnly;
        loaded.Unsubscribe(token);
    });
    loaded.Subscribe([&](std::string, sdk::MediationAdInfo) { ++loads; });
    MediationAds::Events(MediationFormat::Banner).OnAdRevenuePaidEvent.Subscribe([&](std::string, sdk::MediationAdInfo i) {
        ++paid;
        EXPECT_EQ(i.revenue, 0.002);
    });
    Initialise();
    // The first load takes about 0.1 s and a refresh follows 0.5 s later, so at least two loads
    // fit into this second. The handler that left during the first one has still counted 1.
    harness.Seconds(1.0);
    EXPECT_EQ(firstOnly, 1);
    EXPECT_GE(loads, 2);
    // The loads went on while the banner was hidden, but none of them paid.
    EXPECT_EQ(paid, 0);
    MediationAds::ShowBanner(kUnit);
    // Holds two refresh periods of 0.5 s, so at least two payments are due now that the banner is
    // shown.
    harness.Seconds(1.1);
    EXPECT_GE(paid, 2);
    // The parameter was set before the initialisation and must have outlasted it.
    EXPECT_EQ(MediationAds::Banner(kUnit).extras.at("adaptive_banner"), "true");
    MediationAds::DestroyBanner(kUnit);
    const int before = loads;
    // Two refresh periods pass, so a banner that still refreshed would raise the count.
    harness.Seconds(1.0);
    EXPECT_EQ(loads, before);
}

TEST_F(MediationStandIn, AWindowShowsTheAdOverTheGameAndItsCloseButtonEndsIt) {
    engine::Ui::CreateCanvas("GameCanvas");
    Initialise();
    sdk::MediationAdScript s = Quick();
    // Long enough that the ad cannot end by itself during the few frames below, so only the button
    // can close it.
    s.showSeconds = 5.0;
    MediationAds::Script(MediationFormat::Rewarded, s);
    // Set before CreateBanner further down, because the banner starts to load without a LoadAd
    // call.
    MediationAds::Script(MediationFormat::Banner, Quick());
    MediationAds::LoadAd(MediationFormat::Rewarded, kUnit);
    Frames(10);
    Heard heard;
    heard.Listen(MediationFormat::Rewarded);
    MediationAds::ShowAd(MediationFormat::Rewarded, kUnit, "FreeMoney");
    // Looked up with no frame run since ShowAd: the overlay exists at once, though the events come
    // later.
    engine::GameObject* overlay = engine::GameObject::Find("MediationAdOverlay");
    ASSERT_NE(overlay, nullptr);
    Frames(2);
    auto* label = engine::UiTest::FindAny("MediationAdOverlay/Panel/Label")->GetComponent<engine::Text>();
    // The label names the placement given to ShowAd and, two frames into the show, a time of 5 s.
    EXPECT_NE(label->text().find("FreeMoney"), std::string::npos);
    EXPECT_NE(label->text().find("5 s"), std::string::npos);
    ASSERT_TRUE(engine::UiTest::Click("MediationAdOverlay/Panel/Close"));
    Frames(3);
    // Closed long before the 5 s are over, so the list has no "reward".
    EXPECT_EQ(heard.Get(), (std::vector<std::string>{"displayed", "paid FreeMoney", "hidden"}));
    // The overlay must be gone altogether, whereas the banner bar below is only switched off.
    EXPECT_EQ(engine::GameObject::Find("MediationAdOverlay"), nullptr);

    // The banner bar sits at the bottom centre while the banner is shown and loaded.
    MediationAds::CreateBanner(kUnit, sdk::BannerPosition::BottomCenter);
    MediationAds::ShowBanner(kUnit);
    Frames(10);
    engine::GameObject* bar = engine::UiTest::FindAny("MediationBanner/Bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->activeInHierarchy());
    // The point {0.5, 0} of the bar is the middle of its lower edge. Screen y counts from the
    // bottom, so a bar that touches the edge gives about 0.
    auto corner = engine::UiTest::ScreenPointOf("MediationBanner/Bar", {0.5f, 0.0f});
    ASSERT_TRUE(corner.has_value());
    EXPECT_NEAR(corner->y, 0.0f, 1.0f);
    MediationAds::HideBanner(kUnit);
    // The bar follows HideBanner at the next frame. The pointer taken earlier is used again, so
    // this also relies on the bar being deactivated and not destroyed.
    Frames(1);
    EXPECT_FALSE(bar->activeInHierarchy());
}
