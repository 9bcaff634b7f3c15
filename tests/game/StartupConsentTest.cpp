// The first-run consent popup: what waits for the answer, what is stored, what survives the
// change to the game scene while it is open, and that the answer holds: nothing collected reaches
// the disk before it or after a refusal, in this launch or a later one.
#include "AdsTestSupport.h"

#include "engine/DataPaths.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/UiTest.h"
#include "game/services/GameProgressEvents.h"
#include "game/services/PopupGDPR.h"
#include "game/services/SplashScene.h"
#include "scenes/Scenes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

using namespace ads_test;
using engine::PlayerPrefs;

namespace {

constexpr const char* kPopup = "PopupGDPRCanvas/PopupGDPR";

class ConsentPopup : public AdsTest {
protected:
    // A fresh install: no answer stored.
    ConsentPopup() {
        scenes::RegisterAll();
        PlayerPrefs::DeleteKey(PopupGDPR::kConsentAnswerKey);
        PlayerPrefs::Save();
    }

    // A quit and a restart, analytics included.
    void Restart() {
        NewProcess();
        sdk::Analytics::Reset();
    }
    void Click(const char* button) { ASSERT_TRUE(engine::UiTest::Click(std::string(kPopup) + "/" + button)); }

    // Lines on disk: analytics by name, attribution by mediation code.
    static std::vector<nlohmann::json> FileLines(const char* file) {
        std::ifstream in(engine::DataPaths::File(file));
        std::vector<nlohmann::json> out;
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    static std::vector<std::string> AnalyticsLines() {
        std::vector<std::string> out;
        for (const auto& l : FileLines(sdk::Analytics::kFileName)) out.push_back(l["name"]);
        return out;
    }
    static std::vector<int> AttributionLines() {
        std::vector<int> out;
        for (const auto& l : FileLines(sdk::Attribution::kFileName)) out.push_back(l["mediation_network"]);
        return out;
    }
    // A tutorial step and a paid impression: four events and two revenue reports.
    static void PlayALittle(int step) {
        GameProgressEvents::LogUserPassedTutorial(step);
        AnalyticsManager::instance.load()->LogValueAds("p", "Net", "unit", "REWARDED", 0.01, "USD", "X2Speed", "US");
    }
    // Ad requests sent so far that asked for personalised ads, over both networks and every format.
    static int PersonalisedRequests() {
        int n = sdk::MobileAds::personalizedRequests();
        for (auto f : {sdk::MediationFormat::AppOpen, sdk::MediationFormat::Interstitial,
                       sdk::MediationFormat::Rewarded, sdk::MediationFormat::Banner})
            n += sdk::MediationAds::SentRequests(f, true);
        return n;
    }
    static int NonPersonalisedRequests() {
        int n = sdk::MobileAds::nonPersonalizedRequests();
        for (auto f : {sdk::MediationFormat::AppOpen, sdk::MediationFormat::Interstitial,
                       sdk::MediationFormat::Rewarded, sdk::MediationFormat::Banner})
            n += sdk::MediationAds::SentRequests(f, false);
        return n;
    }

    engine::GameObject* Popup() { return engine::UiTest::FindAny(kPopup); }
    bool PopupShown() {
        engine::GameObject* p = Popup();
        return p && p->activeInHierarchy();
    }
    // The ad stack has started (InitStart ran).
    static bool AdsStarted() { return !sdk::MediationAds::sdkKey().empty(); }
    static bool InGameScene() {
        engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s && s->name() == SplashScene::kGameScene;
    }
};

} // namespace

TEST_F(ConsentPopup, TheFirstLaunchWaitsForAnAnswerAndStoresItWithTheShownFlag) {
    struct Case {
        const char* button;
        int stored;
    };
    for (const Case c : {Case{"BtnAgree", PopupGDPR::kAgree}, Case{"BtnNoAgree", PopupGDPR::kDisagree}}) {
        SCOPED_TRACE(c.button);
        NewProcess();
        PlayerPrefs::DeleteAll(); // a fresh install
        harness->Load("Loading");
        Frames(3);
        ASSERT_TRUE(PopupShown());
        EXPECT_FALSE(AdsStarted());
        EXPECT_FALSE(engine::UiTest::FindAny("LoadingCanvas/LoadingScreen")->activeSelf());
        EXPECT_FALSE(engine::UiTest::FindAny("Services/Notification")->activeSelf());
        // Nothing is stored before the answer.
        EXPECT_FALSE(PlayerPrefs::HasKey(PopupGDPR::kShowGDPRKey));
        EXPECT_FALSE(PlayerPrefs::HasKey(PopupGDPR::kConsentAnswerKey));

        ASSERT_TRUE(engine::UiTest::Click(std::string(kPopup) + "/" + c.button));
        EXPECT_FALSE(PopupShown());
        EXPECT_TRUE(AdsStarted());
        EXPECT_TRUE(engine::UiTest::FindAny("LoadingCanvas/LoadingScreen")->activeSelf());
        Frames(3);
        EXPECT_TRUE(engine::UiTest::FindAny("Services/Notification")->activeSelf());

        // The answer is on disk even if the game dies right after it.
        harness->Crash();
        EXPECT_EQ(PlayerPrefs::GetInt(PopupGDPR::kShowGDPRKey, 0), 1);
        EXPECT_EQ(PlayerPrefs::GetInt(PopupGDPR::kConsentAnswerKey, 0), c.stored);
    }
}

TEST_F(ConsentPopup, APopupLeftUnansweredComesBackOnTheNextLaunch) {
    harness->Load("Loading");
    Frames(3);
    ASSERT_TRUE(PopupShown());
    NewProcess(); // a quit with the popup open: the store is flushed
    harness->Load("Loading");
    Frames(3);
    EXPECT_TRUE(PopupShown());
    EXPECT_FALSE(AdsStarted());

    ASSERT_TRUE(engine::UiTest::Click(std::string(kPopup) + "/BtnAgree"));
    NewProcess();
    harness->Load("Loading");
    Frames(3);
    EXPECT_FALSE(PopupShown());
    EXPECT_TRUE(AdsStarted());
}

TEST_F(ConsentPopup, AnOpenPopupDoesNotHoldTheGameSceneAndIsStillThereToAnswerInIt) {
    engine::SceneManager::SetSimulatedLoadSeconds(1.0f);
    harness->Load("Loading");
    ASSERT_TRUE(RunUntil(InGameScene, 11.0));
    EXPECT_NEAR(Now(), 10.0, 0.1); // the loading scene's own 10 s, not the answer, lets the game in
    EXPECT_FALSE(Config::FIRST_LOAD_ADS_DONE);

    // The popup, the dispatcher and the reminder object came along with the services object.
    ASSERT_TRUE(PopupShown());
    EXPECT_TRUE(MainThreadDispatcher::Exists());
    engine::GameObject* reminders = engine::UiTest::FindAny("Services/Notification");
    ASSERT_NE(reminders, nullptr);
    EXPECT_FALSE(reminders->activeSelf());

    ASSERT_TRUE(engine::UiTest::Click(std::string(kPopup) + "/BtnNoAgree"));
    EXPECT_TRUE(AdsStarted());
    Frames(3);
    EXPECT_TRUE(reminders->activeSelf());
    EXPECT_FALSE(sdk::Notifications::Scheduled().empty());
    // The stack works from here: the first ads load and the 10 s wait still sets the flag.
    EXPECT_TRUE(RunUntil([] { return sdk::MediationAds::IsAdReady(sdk::MediationFormat::Rewarded, RewardedUnit()); }, 3.0));
    EXPECT_TRUE(RunUntil([] { return Config::FIRST_LOAD_ADS_DONE.load(); }, 11.0));
}

TEST_F(ConsentPopup, ARemoteCopyBeforeTheAnswerStartsTheAppOpenPathOnce) {
    harness->Load("Loading");
    Frames(3);
    ASSERT_TRUE(PopupShown());
    AdsController* ads = AdsController::instance;
    ads->ActiveRemoteFetchDone(); // the copy comes while the popup is open
    EXPECT_TRUE(ads->startActiveLoadAOA);
    Frames(5);
    EXPECT_EQ(sdk::MobileAds::initializeCalls(), 1);
    EXPECT_FALSE(AdsStarted()); // the mediation set-up waits for the answer

    ASSERT_TRUE(engine::UiTest::Click(std::string(kPopup) + "/BtnAgree"));
    RunSeconds(7.0); // past the 6 s wait
    EXPECT_EQ(sdk::MobileAds::initializeCalls(), 1);
}

using Names = std::vector<std::string>;
using Codes = std::vector<int>;

TEST_F(ConsentPopup, BeforeTheAnswerNothingIsWrittenAndAgreeWritesWhatWaitedOnceInOrder) {
    harness->Load("Loading");
    Frames(3);
    ASSERT_TRUE(PopupShown());
    ASSERT_TRUE(AnalyticsManager::instance.load()->analyticsInitialized); // the service is up; the player is not asked yet
    PlayALittle(1);
    RunSeconds(2.0);
    EXPECT_TRUE(AnalyticsLines().empty());
    EXPECT_TRUE(AttributionLines().empty());
    EXPECT_FALSE(log.Contains("Enabling data collection."));
    // The first start's user properties wait with the rest.
    EXPECT_EQ(sdk::Analytics::waitingCount(), 6u);
    EXPECT_EQ(sdk::Attribution::waitingCount(), 2u);

    const int askedBefore = NonPersonalisedRequests(); // the second network may have asked already
    Click("BtnAgree");
    EXPECT_EQ(log.Count("Enabling data collection."), 1);
    PlayALittle(2);
    const Names first{"days_playing", "level_reach", "checkpoint_Tut_1", "Tut_passed", "ad_impression",
                      "ad_impression_vorta_max", "checkpoint_Tut_2", "Tut_passed", "ad_impression",
                      "ad_impression_vorta_max"};
    EXPECT_EQ(AnalyticsLines(), first);
    EXPECT_EQ(AttributionLines(), (Codes{2, 3, 2, 3}));
    // From the answer on, the ad requests may be personalised.
    RunSeconds(1.0);
    EXPECT_GT(PersonalisedRequests(), 0);
    EXPECT_EQ(NonPersonalisedRequests(), askedBefore);

    // The stored answer goes on letting collection through on the next start, without the popup.
    Restart();
    harness->Load("Loading");
    EXPECT_EQ(sdk::Analytics::collectionConsent(), sdk::CollectionConsent::Granted);
    Frames(3);
    EXPECT_FALSE(PopupShown());
    PlayALittle(3);
    // Banners may have paid in between; what came before and what came now are there once each.
    const Names lines = AnalyticsLines();
    ASSERT_GE(lines.size(), first.size() + 4);
    EXPECT_EQ(Names(lines.begin(), lines.begin() + first.size()), first);
    EXPECT_EQ(Names(lines.end() - 4, lines.end()),
              (Names{"checkpoint_Tut_3", "Tut_passed", "ad_impression", "ad_impression_vorta_max"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "checkpoint_Tut_3"), 1);
    const Codes codes = AttributionLines();
    EXPECT_EQ(codes.size(), 2 * std::size_t(std::count(lines.begin(), lines.end(), "ad_impression")));
}

TEST_F(ConsentPopup, DisagreeWritesNothingThenOrOnLaterStartsAndTheAdsStayNonPersonalised) {
    harness->Load("Loading");
    Frames(3);
    PlayALittle(1);
    Click("BtnNoAgree");
    PlayALittle(2);
    // The ad stack runs on: a rewarded video is shown and pays.
    ASSERT_TRUE(RunUntil([] { return sdk::MediationAds::IsAdReady(sdk::MediationFormat::Rewarded, RewardedUnit()); }, 3.0));
    bool rewarded = false;
    AdsController::instance->ShowRewardedVideo([&](bool r) { rewarded = r; }, {}, "FreeGift");
    ASSERT_TRUE(RunUntil([&] { return rewarded; }, 6.0));
    EXPECT_GT(NonPersonalisedRequests(), 0);
    EXPECT_EQ(PersonalisedRequests(), 0);

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the launch that answered" : "the next launch");
        if (start == 1) {
            Restart();
            harness->Load("Loading");
            // Before the first frame: nothing can even wait.
            EXPECT_EQ(sdk::Analytics::collectionConsent(), sdk::CollectionConsent::Refused);
            EXPECT_EQ(sdk::Attribution::collectionConsent(), sdk::CollectionConsent::Refused);
            Frames(3);
            EXPECT_FALSE(PopupShown());
            PlayALittle(3);
            RunSeconds(3.0);
            EXPECT_GT(NonPersonalisedRequests(), 0);
            EXPECT_EQ(PersonalisedRequests(), 0);
        }
        EXPECT_FALSE(std::filesystem::exists(engine::DataPaths::File(sdk::Analytics::kFileName)));
        EXPECT_FALSE(std::filesystem::exists(engine::DataPaths::File(sdk::Attribution::kFileName)));
        EXPECT_EQ(sdk::Analytics::waitingCount(), 0u);
        EXPECT_EQ(sdk::Attribution::waitingCount(), 0u);
        EXPECT_FALSE(log.Contains("Enabling data collection."));
    }
}

TEST_F(ConsentPopup, WithoutAnAnswerNothingIsEverWritten) {
    struct Case {
        const char* what;
        bool withPopup;
    };
    for (const Case c : {Case{"the popup left open, then a quit", true}, Case{"a scene started without the popup", false}}) {
        SCOPED_TRACE(c.what);
        Restart();
        PlayerPrefs::DeleteAll();
        if (c.withPopup) {
            harness->Load("Loading");
        } else {
            MakeServices();
            MakeAnalytics();
        }
        Frames(3);
        ASSERT_TRUE(AnalyticsManager::instance.load()->analyticsInitialized);
        PlayALittle(1);
        RunSeconds(3.0);
        EXPECT_GT(sdk::Analytics::waitingCount(), 0u);
        if (!c.withPopup) {
            EXPECT_GT(NonPersonalisedRequests(), 0); // the open popup holds the ads back
        }
        EXPECT_EQ(PersonalisedRequests(), 0);
        Restart(); // what waited dies with the process
        EXPECT_FALSE(std::filesystem::exists(engine::DataPaths::File(sdk::Analytics::kFileName)));
        EXPECT_FALSE(std::filesystem::exists(engine::DataPaths::File(sdk::Attribution::kFileName)));
        EXPECT_FALSE(log.Contains("Enabling data collection."));
    }
}

TEST_F(ConsentPopup, TheStoredAnswerIsReadAtEveryStart) {
    struct Case {
        const char* what;
        std::optional<int> stored;
        sdk::CollectionConsent consent;
        bool personalised;
    };
    const Case cases[] = {
        {"agree", PopupGDPR::kAgree, sdk::CollectionConsent::Granted, true},
        {"disagree", PopupGDPR::kDisagree, sdk::CollectionConsent::Refused, false},
        {"no answer", std::nullopt, sdk::CollectionConsent::Pending, false},
        {"an unknown value", 7, sdk::CollectionConsent::Pending, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        log.Clear();
        PlayerPrefs::SetInt(PopupGDPR::kShowGDPRKey, 1);
        if (c.stored) PlayerPrefs::SetInt(PopupGDPR::kConsentAnswerKey, *c.stored);
        else PlayerPrefs::DeleteKey(PopupGDPR::kConsentAnswerKey);
        harness->Load("Loading");
        EXPECT_EQ(sdk::Analytics::collectionConsent(), c.consent);
        EXPECT_EQ(sdk::Attribution::collectionConsent(), c.consent);
        EXPECT_EQ(sdk::MediationAds::hasUserConsent(), c.personalised);
        EXPECT_EQ(sdk::MobileAds::nonPersonalizedAds(), !c.personalised);
        Frames(3);
        EXPECT_EQ(log.Contains("Enabling data collection."), c.personalised);
        EXPECT_EQ(log.Contains("neither agree nor disagree", engine::LogLevel::Warning), c.stored == 7);
        // An unknown value is kept as it was.
        if (c.stored) {
            EXPECT_EQ(PlayerPrefs::GetInt(PopupGDPR::kConsentAnswerKey), *c.stored);
        }
    }
}
