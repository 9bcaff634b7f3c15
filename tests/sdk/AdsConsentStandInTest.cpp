// The consent service stand-in: the update, the form when it is required, and what ads may do.
#include "SdkTestSupport.h"

#include "sdk/Consent.h"

using sdk::ConsentInformation;

namespace {

class ConsentStandIn : public sdk_test::SdkTest {
protected:
    ConsentStandIn() { ConsentInformation::Reset(); }
    ~ConsentStandIn() override { ConsentInformation::Reset(); }

    // Update then form; the two answers, in order.
    std::vector<std::string> Run(const sdk::ConsentScript& script) {
        ConsentInformation::Reset();
        ConsentInformation::Script(script);
        std::vector<std::string> heard;
        ConsentInformation::Update({}, [&](std::optional<sdk::ConsentFormError> e) {
            heard.push_back(e ? "update error" : "updated");
            if (e) return;
            sdk::ConsentForm::LoadAndShowConsentFormIfRequired([&](std::optional<sdk::ConsentFormError> fe) {
                heard.push_back(fe ? "form error" : "form done");
            });
        });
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
