// Which links may be opened, and that the opener gets them as given.
#include "SdkTestSupport.h"

#include "sdk/Review.h"
#include "sdk/UrlOpener.h"

using sdk::UrlOpener;

namespace {

// Swaps the opener for a recorder, so a test sees exactly which strings were handed over. The
// lambda holds this, so the destructor resets the opener before the list is destroyed.
class Links : public sdk_test::SdkTest {
protected:
    Links() {
        UrlOpener::Reset();
        UrlOpener::SetOpener([this](const std::string& url) {
            handed.push_back(url);
            // Accepting each link leaves the result of Open to depend on the link check alone.
            return true;
        });
    }
    ~Links() override { UrlOpener::Reset(); }
    std::vector<std::string> handed;
};

} // namespace

TEST_F(Links, OnlyWebAndStoreLinksAreOpened) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The refusals cover a scheme with nothing after it, a market link with a single slash, other
    // schemes, text shaped like a command option, and links holding a space or newline.
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"market://details?id=com.example.petshop", true},
        {"https://", false},
        {"market:/details?id=x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://x", false},
        {"-h", false},
        {"example.com", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--option", false},
        {"https://example.com/;$(id)&x=`id`", true}, // handed over as one argument, no shell ever sees it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared per round, so the comparison below covers this link only: unchanged if allowed,
        // no call at all if refused.
        handed.clear();
        EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed);
        EXPECT_EQ(UrlOpener::Open(c.url), c.allowed);
        EXPECT_EQ(handed, c.allowed ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
    EXPECT_TRUE(Logged("refused to open"));
}

TEST_F(Links, TheDefaultOpenerSpawnsNothingInAHeadlessRun) {
    // Null brings back the built-in opener, which in a headless run logs the link, reports success
    // and still lists it in Opened().
    UrlOpener::SetOpener(nullptr);
    EXPECT_TRUE(UrlOpener::Open("https://example.com/"));
    EXPECT_TRUE(Logged("headless, not opening https://example.com/"));
    EXPECT_EQ(UrlOpener::Opened(), (std::vector<std::string>{"https://example.com/"}));
}

TEST_F(Links, TheReviewFlowAnswersLaterAndShowsOneDialogPerLaunch) {
    // The fixture resets only UrlOpener, so tests that use Review clear its static state
    // themselves at both ends.
    sdk::Review::Reset();
    bool requested = false, launched = false;
    sdk::ReviewInfo info;
    sdk::Review::RequestReviewFlow([&](bool ok, sdk::ReviewInfo i) {
        requested = ok;
        info = i;
    });
    EXPECT_FALSE(requested);
    Frames(1);
    ASSERT_TRUE(requested);
    sdk::Review::LaunchReviewFlow(info, [&](bool ok) { launched = ok; });
    // The dialog is counted when the frame runs, not when the launch is called.
    EXPECT_EQ(sdk::Review::dialogsShown(), 0);
    Frames(1);
    EXPECT_TRUE(launched);
    EXPECT_EQ(sdk::Review::dialogsShown(), 1);

    sdk::Review::ScriptRequestFailure(true);
    // Starts true, so the check below passes only if the callback really came with false.
    bool ok = true;
    sdk::Review::RequestReviewFlow([&](bool r, sdk::ReviewInfo) { ok = r; });
    Frames(1);
    EXPECT_FALSE(ok);
    sdk::Review::Reset();
}

TEST_F(Links, AScriptedLaunchFailureShowsNoDialogUntilReset) {
    sdk::Review::Reset();
    sdk::ReviewInfo info;
    sdk::Review::RequestReviewFlow([&](bool, sdk::ReviewInfo i) { info = i; });
    Frames(1);
    ASSERT_NE(info.id, 0) << "the request itself goes through";
    sdk::Review::ScriptLaunchFailure(true);
    bool launched = true;
    sdk::Review::LaunchReviewFlow(info, [&](bool ok) { launched = ok; });
    Frames(1);
    EXPECT_FALSE(launched);
    EXPECT_EQ(sdk::Review::dialogsShown(), 0);
    EXPECT_EQ(sdk::Review::requestsMade(), 1);
    // A failed launch still counts as made, though no dialog was shown.
    EXPECT_EQ(sdk::Review::launchesMade(), 1);
    // Clears the scripted failure and the counters, so the second launch succeeds and is counted
    // as 1. The info obtained before the reset still works.
    sdk::Review::Reset();
    sdk::Review::LaunchReviewFlow(info, [&](bool ok) { launched = ok; });
    Frames(1);
    EXPECT_TRUE(launched);
    EXPECT_EQ(sdk::Review::dialogsShown(), 1);
    EXPECT_EQ(sdk::Review::launchesMade(), 1) << "counted from the reset";
    sdk::Review::Reset();
}
