// The rate-us prompt in the shipped store: the first star tapped is the rating, Submit with four
// stars or more runs the in-app review (the store page when it fails) after the prompt is gone,
// a lower rating is only recorded, Later records nothing.
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "game/services/Config.h"
#include "game/ui/BtnStarRateUs.h"
#include "game/ui/PanelRateUs.h"
#include "sdk/Review.h"
#include "sdk/UrlOpener.h"
#include "tests/game/HudTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace Tovanix;
using engine::PlayerPrefs;

constexpr const char* kSubmit = "HUD/PanelRateUs/Body/BtnSubmit";
constexpr const char* kLater = "HUD/PanelRateUs/Body/BtnExit";

std::string Star(int position) { return "HUD/PanelRateUs/Body/Stars/Star" + std::to_string(position); }

class RateUs : public hudtest::HudStoreTest {
protected:
    RateUs() {
        PlayerPrefs::SetInt(Config::REMOVE_AD, 1); // no offer over the prompt
        PlayerPrefs::SetFloat("SaveMoney", 1000.0f);
        PlayerPrefs::SetInt("SaveEnergy", 100);
        SaveDay(2, InforNewDay::GetTimeOfDay(9, 0));
    }
    static PanelRateUs& panel() { return *hud().panelRateUs; }
    // Opened as a new day brings the third day, and past its intro.
    void Open() {
        day().indexNewDay = 2;
        hud().ActiveRateUs();
        h.Seconds(1.0);
        ASSERT_TRUE(Shown(hud().panelRateUs));
    }
    static std::vector<float> StarScales() {
        std::vector<float> scales;
        for (auto& s : panel().listStar) scales.push_back(s->transform()->localScale().x);
        return scales;
    }
};

TEST_F(RateUs, SubmitAndLaterRecordReviewOrOpenTheStorePageByTheRating) {
    const std::string storePage = "market://details?id=" + engine::Application::identifier();
    struct Case {
        const char* name;
        int star; // position tapped, 0 for none
        bool submit;
        bool requestFails, launchFails;
        bool rated;
        int requests, dialogs;
        bool storePage;
    } cases[] = {
        {"no star, submit", 0, true, false, false, true, 0, 0, false},
        {"three stars, submit", 3, true, false, false, true, 0, 0, false},
        {"four stars, submit", 4, true, false, false, true, 1, 1, false},
        {"five stars, submit", 5, true, false, false, true, 1, 1, false},
        {"five stars, the request fails", 5, true, true, false, true, 1, 0, true},
        {"four stars, the launch fails", 4, true, false, true, true, 1, 0, true},
        {"five stars, later", 5, false, false, false, false, 0, 0, false},
        {"no star, later", 0, false, false, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (UIInGame::ins) h.Restart();
        services_test::ResetServices();
        PlayerPrefs::DeleteKey(Config::RATE);
        sdk::Review::ScriptRequestFailure(c.requestFails);
        sdk::Review::ScriptLaunchFailure(c.launchFails);
        Start();
        Open();
        if (c.star) {
            ASSERT_TRUE(Tap(Star(c.star)));
        }
        ASSERT_TRUE(Tap(c.submit ? kSubmit : kLater));
        EXPECT_FALSE(Shown(hud().panelRateUs));
        h.Seconds(1.0); // the review's answers come on later frames, to a hidden prompt
        EXPECT_EQ(PlayerPrefs::GetInt(Config::RATE, 0), c.rated ? 1 : 0);
        EXPECT_EQ(sdk::Review::requestsMade(), c.requests);
        EXPECT_EQ(sdk::Review::dialogsShown(), c.dialogs);
        EXPECT_EQ(sdk::UrlOpener::Opened(), c.storePage ? std::vector<std::string>{storePage} : std::vector<std::string>{});
        EXPECT_EQ(Config::showInterOnPause.load(), !c.rated) << "no app-open ad on the way back from rating";
        EXPECT_EQ(panel().isShowRate, c.storePage) << "only a shown review lets it run again";
    }
    // What was recorded survives a crash: it was flushed at once.
    h.Restart();
    services_test::ResetServices();
    PlayerPrefs::DeleteKey(Config::RATE);
    Start();
    Open();
    ASSERT_TRUE(Tap(kSubmit));
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt(Config::RATE, 0), 1);
}

TEST_F(RateUs, TheFirstStarTappedFillsUpToItAndLocksTheRest) {
    struct Case {
        int position;
        std::vector<float> filled;
    } cases[] = {
        {1, {1, 0, 0, 0, 0}},
        {3, {1, 1, 1, 0, 0}},
        {4, {1, 1, 1, 1, 0}},
        {5, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("star " + std::to_string(c.position));
        if (UIInGame::ins) h.Restart();
        Start();
        Open();
        EXPECT_EQ(StarScales(), std::vector<float>(5, 0.0f));
        ASSERT_TRUE(Tap(Star(c.position)));
        EXPECT_EQ(panel().idRate, c.position);
        EXPECT_EQ(StarScales(), c.filled);
        for (auto& star : panel().btnStarRateUs) EXPECT_FALSE(star->btn->interactable());
        engine::UiTest::Click(Star(c.position == 5 ? 1 : 5));
        h.Frames(2);
        EXPECT_EQ(panel().idRate, c.position) << "the first tap fixes the rating";
        EXPECT_EQ(StarScales(), c.filled);
    }
}

TEST_F(RateUs, TheReviewIsAskedForOnceWhileItHasNotBeenShown) {
    sdk::Review::ScriptRequestFailure(true);
    Start();
    Open();
    ASSERT_TRUE(Tap(Star(5)));
    ASSERT_TRUE(Tap(kSubmit));
    h.Seconds(1.0);
    ASSERT_EQ(sdk::Review::requestsMade(), 1);
    // The developer panel can bring the third day back: the prompt opens again, the review not.
    Open();
    ASSERT_TRUE(Tap(kSubmit));
    h.Seconds(1.0);
    EXPECT_EQ(sdk::Review::requestsMade(), 1);
    EXPECT_EQ(sdk::UrlOpener::Opened().size(), 1u);
}

TEST_F(RateUs, TheStarsRateByTheirAuthoredIndices) {
    Start();
    ASSERT_EQ(panel().btnStarRateUs.size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(panel().btnStarRateUs[std::size_t(k)]->index, k + 1);
    for (const std::string& e : errors) EXPECT_EQ(e.find("offers"), std::string::npos) << e;
}

} // namespace
