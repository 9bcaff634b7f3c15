// When the shipping store shows an interstitial: after the 4 s notice that comes every 120 s of
// play from the second day, at the next qualifying action only; once on the second day's first
// action; never with the ads removed. The remove-ads offer opens by itself after the first ad and
// then at every start; shortages open the packs first and the out-of popups after.
#include "tests/game/HudTestSupport.h"

#include "game/services/Config.h"
#include "game/ui/PanelEnergyPack.h"
#include "game/ui/PanelMoneyPack.h"
#include "game/ui/PanelOutOfEnergy.h"
#include "game/ui/PanelOutOfMoney.h"
#include "game/ui/PanelRemoveADS.h"
#include "game/ui/Tutorial.h"

#include <string>

namespace hudtest {
namespace {

using namespace Tovanix;
using sdk::MediationAds;
using sdk::MediationFormat;

class Pacing : public HudStoreTest {
protected:
    // The store with the services running and an interstitial loaded.
    void StartWithAds() {
        Start();
        MakeAds(true);
        WaitInterLoaded();
    }
    void WaitInterLoaded() {
        for (int i = 0; i < 600 && !MediationAds::IsAdReady(MediationFormat::Interstitial, ads_test::InterUnit()); ++i)
            h.Frames(1);
        ASSERT_TRUE(MediationAds::IsAdReady(MediationFormat::Interstitial, ads_test::InterUnit()));
    }
    // The ad policy's earliest time behind us (or far ahead).
    static void Gate(bool open) {
        AdsController::SetTimeShowInterstitial(engine::WallClock::LocalNow().AddSeconds(open ? -60.0 : 3600.0));
    }
    static bool InterShowing() {
        return MediationAds::IsShowing() && MediationAds::ShowingFormat() == MediationFormat::Interstitial &&
               MediationAds::ShowingPlacement() == "ShowInter";
    }
    void CloseAd() {
        MediationAds::CloseShowingAd();
        for (int i = 0; i < 300 && MediationAds::IsShowing(); ++i) h.Frames(1);
        ASSERT_FALSE(MediationAds::IsShowing());
        WaitInterLoaded();
    }
    static bool NoticeShown() { return Shown(hud().objBreakTime); }
    static std::string NoticeText() { return hud().txtBreakTime->text(); }
    static bool Armed() {
        return hud().breakTimeInter == UIInGame::kBreakTimeSeconds && !hud().isBreakTimeInter && !NoticeShown();
    }
};

TEST_F(Pacing, NoticeThenAdAtTheNextActionByDayTutorialAdAndRemoval) {
    struct Case {
        const char* name;
        int dayIndex;
        bool tutorialDone;
        bool gateAtMark;   // an interstitial may show at the 120 s mark
        bool gateAtAction; // and at the action after the countdown
        bool adsRemoved;
        bool notice;
        bool ad;
    } cases[] = {
        {"second day", 1, true, true, true, false, true, true},
        {"a later day", 5, true, true, true, false, true, true},
        {"first day", 0, true, true, true, false, false, false},
        {"tutorial running", 1, false, true, true, false, false, false},
        {"none available at the mark", 1, true, false, true, false, false, false},
        {"none available at the action", 1, true, true, false, false, true, false},
        {"ads removed", 1, true, true, true, true, false, false},
    };
    engine::PlayerPrefs::SetInt(UIInGame::kKeyRemoveAds, 1); // the offer is another test's
    StartWithAds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.adsRemoved) engine::PlayerPrefs::SetInt(Config::REMOVE_AD, 1);
        else engine::PlayerPrefs::DeleteKey(Config::REMOVE_AD);
        day().indexNewDay = c.dayIndex;
        day().isInterDay2 = false;
        hud().tutorial->tutComplete = c.tutorialDone ? 1 : 0;
        Gate(c.gateAtMark);
        day().timeInter = 119.0f;
        h.Seconds(1.5);
        EXPECT_EQ(NoticeShown(), c.notice) << "0.5 s after the mark";
        if (c.notice) {
            EXPECT_EQ(NoticeText(), "3");
        }
        h.Seconds(4.0);
        EXPECT_FALSE(NoticeShown()) << "gone when the countdown ends";
        Gate(c.gateAtAction);
        hud().ShowAdsInter();
        h.Frames(2);
        EXPECT_EQ(InterShowing(), c.ad);
        if (c.notice) {
            EXPECT_TRUE(Armed()) << "the action re-arms, with or without an ad";
        }
        // The clock: held where it stood, or running again since the mark or the action.
        if (c.tutorialDone && c.dayIndex >= 1) {
            EXPECT_LT(day().timeInter, 5.0f);
        } else {
            EXPECT_FLOAT_EQ(day().timeInter, 119.0f);
        }
        if (InterShowing()) CloseAd();
    }
    for (const auto& e : errors) EXPECT_NE(e.rfind("HUD:", 0), 0u) << e;
}

TEST_F(Pacing, TheNoticeCountsThreeTwoOneZeroAndActionsDuringItShowNothing) {
    engine::PlayerPrefs::SetInt(UIInGame::kKeyRemoveAds, 1);
    SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
    StartWithAds();
    day().isInterDay2 = false;
    Gate(true);
    day().timeInter = 119.9f;
    h.Seconds(0.2);
    ASSERT_TRUE(NoticeShown());
    std::string read;
    for (int i = 0; i < 4; ++i) {
        read += NoticeText();
        // A throw during the countdown: no ad, and the countdown goes on.
        hud().OnClickThrow();
        h.Frames(1);
        EXPECT_FALSE(InterShowing()) << "at " << i;
        EXPECT_TRUE(hud().isBreakTimeInter);
        h.Seconds(1.0);
    }
    EXPECT_EQ(read, "3210");
    EXPECT_FALSE(NoticeShown());
    // It waits for an action however long that takes, and no new notice comes meanwhile.
    h.Seconds(125.0);
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(InterShowing());
    Gate(true);
    hud().OnClickThrow();
    h.Frames(2);
    EXPECT_TRUE(InterShowing()) << "the throw after the countdown";
    EXPECT_TRUE(Armed());
    CloseAd();
    // The next notice is 120 s of play away.
    Gate(true);
    h.Seconds(118.0);
    EXPECT_FALSE(NoticeShown());
    h.Seconds(3.0);
    EXPECT_TRUE(NoticeShown());
}

TEST_F(Pacing, TheSecondDaysFirstActionShowsOneWithoutNotice) {
    engine::PlayerPrefs::SetInt(UIInGame::kKeyRemoveAds, 1);
    SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
    StartWithAds();
    ASSERT_TRUE(day().isInterDay2) << "set at a start on day index 1";
    Gate(true);
    hud().OnClickRotateLeft();
    h.Frames(2);
    EXPECT_TRUE(InterShowing()) << "the first action";
    EXPECT_FALSE(NoticeShown());
    CloseAd();
    Gate(true);
    hud().OnClickRotateRight();
    hud().OnClickThrow();
    h.Frames(2);
    EXPECT_FALSE(InterShowing()) << "the second and third";

    // No ad available at the first action: the chance is gone all the same.
    Restart();
    MakeAds(true);
    WaitInterLoaded();
    ASSERT_TRUE(day().isInterDay2);
    Gate(false);
    hud().OnClickSetting();
    EXPECT_FALSE(day().isInterDay2);
    Gate(true);
    hud().OnClickRotateLeft();
    h.Frames(2);
    EXPECT_FALSE(InterShowing());

    // Any other day starts without it.
    SaveDay(2, InforNewDay::GetTimeOfDay(9, 0));
    Restart();
    EXPECT_FALSE(day().isInterDay2);
}

TEST_F(Pacing, TheRemoveAdsOfferOpensAfterTheFirstAdThenAtEveryStart) {
    SaveDay(3, InforNewDay::GetTimeOfDay(10, 0));
    engine::PlayerPrefs::SetInt(UIInGame::kKeyFirstX2Speed, 1);
    Start();
    h.Seconds(1.0);
    EXPECT_FALSE(Shown(hud().panelRemoveADS)) << "never offered before an ad";
    MakeAds(true);
    ASSERT_TRUE(Shown(hud().btnCustomer));
    Tap("HUD/BtnCustomer");
    WatchVideo();
    ASSERT_TRUE(gc().isX2Customer);
    EXPECT_TRUE(Shown(hud().panelRemoveADS)) << "after the first video";
    EXPECT_EQ(engine::PlayerPrefs::GetInt(UIInGame::kKeyRemoveAds, 0), 1);
    h.Seconds(0.4);
    Tap("HUD/PanelRemoveADS/Body/BtnExit");
    ASSERT_FALSE(Shown(hud().panelRemoveADS));

    // Only once by itself.
    hud().ActiveRemoveAds(0);
    EXPECT_FALSE(Shown(hud().panelRemoveADS));

    // A kill right after: it was flushed, and the next start offers it 0.5 s in.
    Crash();
    EXPECT_FALSE(Shown(hud().panelRemoveADS));
    h.Seconds(0.5);
    EXPECT_TRUE(Shown(hud().panelRemoveADS));

    // With the ads removed: never again, the pack check instead.
    engine::PlayerPrefs::SetInt(Config::REMOVE_AD, 1);
    engine::PlayerPrefs::SetFloat("SaveMoney", 5.0f);
    Restart();
    h.Seconds(1.2);
    EXPECT_FALSE(Shown(hud().panelRemoveADS));
    EXPECT_TRUE(Shown(hud().panelMoneyPack));
    hud().ActiveRemoveAds(0);
    EXPECT_FALSE(Shown(hud().panelRemoveADS));
}

TEST_F(Pacing, AnInterstitialOpensTheOfferOnceToo) {
    SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
    StartWithAds();
    Gate(true);
    hud().OnClickRotateLeft();
    h.Frames(2);
    ASSERT_TRUE(InterShowing());
    EXPECT_TRUE(Shown(hud().panelRemoveADS));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(UIInGame::kKeyRemoveAds, 0), 1);
}

// The pack check runs 0.5 s after a start with the ads removed, and as the remove-ads offer closes.
TEST_F(Pacing, PackCheckByStoredMoneyAndEnergy) {
    struct Case {
        float money;
        int energy;
        bool moneyPacks, energyPacks;
    } cases[] = {
        {15.0f, 50, true, false}, {15.0f, 5, true, true},     {20.0f, 50, true, false},
        {20.0f, 5, true, true},   {20.01f, 50, false, false}, {20.01f, 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "money " << c.money << " energy " << c.energy);
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt(Config::REMOVE_AD, 1);
        engine::PlayerPrefs::SetFloat("SaveMoney", c.money);
        engine::PlayerPrefs::SetInt("SaveEnergy", c.energy);
        if (UIInGame::ins) Restart();
        else Start();
        h.Seconds(0.9);
        EXPECT_FALSE(Shown(hud().panelMoneyPack)) << "not before 0.5 s + 0.5 s";
        h.Seconds(0.3);
        EXPECT_EQ(Shown(hud().panelMoneyPack), c.moneyPacks);
        EXPECT_EQ(Shown(hud().panelEnergyPack), c.energyPacks);
    }

    // The offer's exit runs the same check; its buy does not.
    for (bool buy : {false, true}) {
        SCOPED_TRACE(buy ? "buy" : "exit");
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt(UIInGame::kKeyRemoveAds, 1);
        engine::PlayerPrefs::SetFloat("SaveMoney", 15.0f);
        engine::PlayerPrefs::SetInt("SaveEnergy", 50);
        Restart();
        h.Seconds(0.9);
        ASSERT_TRUE(Shown(hud().panelRemoveADS));
        Tap(buy ? "HUD/PanelRemoveADS/Body/BtnBuy" : "HUD/PanelRemoveADS/Body/BtnExit");
        EXPECT_FALSE(Shown(hud().panelRemoveADS));
        h.Seconds(0.3);
        EXPECT_FALSE(Shown(hud().panelMoneyPack)) << "not before 0.5 s";
        h.Seconds(0.4);
        EXPECT_EQ(Shown(hud().panelMoneyPack), !buy);
        EXPECT_FALSE(Shown(hud().panelEnergyPack));
        EXPECT_EQ(Config::GetRemoveAd(), buy);
    }
}

TEST_F(Pacing, TheFirstShortageOfARunOpensThePacksLaterOnesTheOutOfPopup) {
    struct Step {
        bool restartBefore;
        bool packs, outOf;
    } steps[] = {{false, true, false}, {false, false, true}, {false, false, true}, {true, true, false}};
    for (bool money : {true, false}) {
        SCOPED_TRACE(money ? "money" : "energy");
        if (UIInGame::ins) Restart();
        else Start();
        int n = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE(n++);
            if (s.restartBefore) Restart();
            if (money) hud().ActiveOutOfMoney();
            else hud().ActiveOutOfEnergy();
            h.Seconds(0.4);
            PopupPanel* pack = money ? static_cast<PopupPanel*>(hud().panelMoneyPack.Get()) : hud().panelEnergyPack.Get();
            PopupPanel* out = money ? static_cast<PopupPanel*>(hud().panelOutOfMoney.Get()) : hud().panelOutOfEnergy.Get();
            EXPECT_EQ(Shown(pack->gameObject()), s.packs);
            EXPECT_EQ(Shown(out->gameObject()), s.outOf);
            pack->OnClickExit();
            out->OnClickExit();
        }
    }
}

} // namespace
} // namespace hudtest
