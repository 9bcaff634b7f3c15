// The first-run consent popup: what waits for the answer, what is stored, and what survives the
// change to the game scene while it is open.
#include "AdsTestSupport.h"

#include "engine/PlayerPrefs.h"
#include "engine/ui/UiTest.h"
#include "game/services/PopupGDPR.h"
#include "game/services/SplashScene.h"
#include "scenes/Scenes.h"

using namespace ads_test;
using engine::PlayerPrefs;

namespace {

constexpr const char* kPopup = "PopupGDPRCanvas/PopupGDPR";

class ConsentPopup : public AdsTest {
protected:
    ConsentPopup() { scenes::RegisterAll(); }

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
