// The consent service stand-in: the update, the form when it is required, and what ads may do;
// and the two ad SDKs' personalisation flag, which every request carries.
#include "SdkTestSupport.h"

#include "sdk/Consent.h"
#include "sdk/MediationAds.h"
#include "sdk/MobileAds.h"

using sdk::ConsentInformation;

namespace {

class ConsentStandIn : public sdk_test::SdkTest {
protected:
    // The service is driven through static calls, so a script or a form count would outlive the
    // test that set it. Resetting on both sides keeps tests independent of their order.
    ConsentStandIn() { ConsentInformation::Reset(); }
    ~ConsentStandIn() override { ConsentInformation::Reset(); }

    // Update then form; the two answers, in order.
    std::vector<std::string> Run(const sdk::ConsentScript& script) {
        // Each run starts from a form count of 0 and no earlier permission. The state is left in
        // place afterwards, because the caller reads both once this returns.
        ConsentInformation::Reset();
        ConsentInformation::Script(script);
        // Both callbacks append to this local by reference, so their answers have to arrive within
        // the two seconds played below.
        std::vector<std::string> heard;
        ConsentInformation::Update({}, [&](std::optional<sdk::ConsentFormError> e) {
            heard.push_back(e ? "update error" : "updated");
            // A failed update ends the flow: no form is asked for, and the list holds just "update
            // error".
            if (e) return;
            sdk::ConsentForm::LoadAndShowConsentFormIfRequired([&](std::optional<sdk::ConsentFormError> fe) {
                heard.push_back(fe ? "form error" : "form done");
            });
        });
        // No answer may come from inside the Update call itself; callers can rely on it arriving
        // later, as time is played.
        EXPECT_TRUE(heard.empty());
        harness.Seconds(2.0);
        return heard;
    }
};

} // namespace

TEST_F(ConsentStandIn, TheFlowEndsAsScripted) {
    struct Case {
        const char* what;
        sdk::ConsentScript script;
        std::vector<std::string> heard;
        bool canRequestAds;
        int formsShown;
    };
    // Left at its defaults, a script requires a form and allows ads after it; the others each
    // change one field from there.
    sdk::ConsentScript required;
    sdk::ConsentScript refused;
    refused.canRequestAdsAfterForm = false;
    sdk::ConsentScript notRequired;
    notRequired.formRequired = false;
    sdk::ConsentScript updateFails;
    updateFails.updateError = sdk::ConsentFormError{1, "offline"};
    sdk::ConsentScript formFails;
    formFails.formError = sdk::ConsentFormError{2, "broken"};
    sdk::ConsentScript silent;
    silent.neverAnswer = true;
    // Two rows are easy to misread: with no form needed the form callback still answers without an
    // error, yet 0 forms are counted, while a form that fails does count as shown.
    const Case cases[] = {
        {"form shown, ads allowed", required, {"updated", "form done"}, true, 1},
        {"form shown, ads refused", refused, {"updated", "form done"}, false, 1},
        {"no form needed", notRequired, {"updated", "form done"}, true, 0},
        {"update fails", updateFails, {"update error"}, false, 0},
        {"form fails", formFails, {"updated", "form error"}, false, 1},
        {"never answers", silent, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.script), c.heard);
        EXPECT_EQ(ConsentInformation::CanRequestAds(), c.canRequestAds);
        EXPECT_EQ(ConsentInformation::formsShown(), c.formsShown);
    }
}

TEST_F(ConsentStandIn, MediationRequestsCarryTheConsentOfTheMomentTheyAreSent) {
    using sdk::MediationAds;
    using sdk::MediationFormat;
    MediationAds::Reset();
    MediationAds::SetDelivery(sdk::Delivery::MainThread);
    sdk::MediationAdScript quick;
    quick.loadSeconds = 0.1;
    // The times fit the waits below: a load ends well within the first 0.4 s, the banner's 0.5 s
    // refresh doesn't fall inside it, and the later 0.7 s is long enough for one.
    quick.bannerRefreshSeconds = 0.5;
    MediationAds::Script(MediationFormat::Interstitial, quick);
    MediationAds::Script(MediationFormat::Banner, quick);
    auto sent = [](MediationFormat f) {
        return std::pair{MediationAds::SentRequests(f, false), MediationAds::SentRequests(f, true)};
    };
    using Sent = std::pair<int, int>; // non-personalised, personalised

    EXPECT_FALSE(MediationAds::hasUserConsent()); // a new process has none
    MediationAds::SetSdkKey("key");
    MediationAds::LoadAd(MediationFormat::Interstitial, "inter-a"); // waits for the initialisation
    MediationAds::CreateBanner("banner", sdk::BannerPosition::BottomCenter);
    MediationAds::InitializeSdk();
    harness.Seconds(0.4);
    // The interstitial was asked for before initialisation but is counted once, under the flag in
    // force when it went out.
    EXPECT_EQ(sent(MediationFormat::Interstitial), (Sent{1, 0}));
    EXPECT_EQ(sent(MediationFormat::Banner), (Sent{1, 0}));

    MediationAds::SetHasUserConsent(true);
    MediationAds::LoadAd(MediationFormat::Interstitial, "inter-b");
    harness.Seconds(0.7); // the banner refreshes
    EXPECT_EQ(sent(MediationFormat::Interstitial), (Sent{1, 1}));
    // The first banner request keeps its old count, and refreshes take the new flag without the
    // banner being made again. Only a minimum is checked for them, as their number depends on
    // timing.
    EXPECT_EQ(sent(MediationFormat::Banner).first, 1);
    EXPECT_GE(sent(MediationFormat::Banner).second, 1);

    MediationAds::Reset();
    EXPECT_FALSE(MediationAds::hasUserConsent());
}

TEST_F(ConsentStandIn, SecondNetworkRequestsAskForNonPersonalisedAdsUntilToldOtherwise) {
    using sdk::MobileAds;
    MobileAds::Reset();
    EXPECT_TRUE(MobileAds::nonPersonalizedAds());
    MobileAds::Load(sdk::MobileAdKind::Interstitial, "unit", nullptr);
    MobileAds::CreateBanner("banner")->LoadAd({});
    MobileAds::Load(sdk::MobileAdKind::Rewarded, "", nullptr); // no unit: nothing is sent
    // Requests count as soon as they are made, with no frames played: the interstitial and the
    // banner give 2, and the empty unit adds nothing.
    EXPECT_EQ(MobileAds::nonPersonalizedRequests(), 2);
    EXPECT_EQ(MobileAds::personalizedRequests(), 0);

    MobileAds::SetNonPersonalizedAds(false);
    MobileAds::Load(sdk::MobileAdKind::AppOpen, "unit", nullptr);
    // Changing the flag affects later requests only; the two already counted stay where they were.
    EXPECT_EQ(MobileAds::nonPersonalizedRequests(), 2);
    EXPECT_EQ(MobileAds::personalizedRequests(), 1);
    Frames(2);
    MobileAds::Reset();
    // A reset brings back the restrictive default, which is true for this flag but false for the
    // mediation consent flag.
    EXPECT_TRUE(MobileAds::nonPersonalizedAds());
}
