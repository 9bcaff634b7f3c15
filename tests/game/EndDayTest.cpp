// The end-of-day report of the store, opened from the information strip once the day is over:
// its figures, the tax taken once per day whatever restarts or kills come between, the rewarded
// refund of what was taken, and the new day it starts; then a day's end played through.
#include "tests/game/AdsTestSupport.h"
#include "tests/game/PanelsSupport.h"

#include "game/people/NPCSalesperson.h"
#include "game/ui/PanelChangePrice.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelRateUs.h"
#include "game/ui/valiMoney.h"
#include "sdk/MediationAds.h"

namespace panelstest {
namespace {

constexpr const char* kEndDay = "HUD/InforStrip/BtnEndDay";
constexpr const char* kNewDay = "HUD/PanelEndDay/BtnStartNewDay";
constexpr const char* kRefund = "HUD/PanelEndDay/BtnX2iIncome";

class EndDay : public PanelStore {
protected:
    ~EndDay() override {
        sdk::Pump::Clear();
        MainThreadDispatcher::ClearQueue();
        ads_test::ResetAdStandIns();
        services_test::ResetServices();
    }
    static PanelEndDay& report() { return *hud().panelEndDay; }
    static bool ReportOpen() { return report().gameObject()->activeSelf(); }
    void OpenReport() {
        ASSERT_TRUE(Shown(day().btnEndDay)) << "the strip offers the report";
        Tap(kEndDay);
        ASSERT_TRUE(ReportOpen());
    }
    // The services with a rewarded video that is watched to the end or closed early.
    void MakeAds(bool rewarded) {
        services_test::ResetServices();
        ads_test::ResetAdStandIns();
        ads_test::StartAdServices(ads_test::RewardedScript(rewarded));
        for (int i = 0; i < 600 && !sdk::MediationAds::IsAdReady(sdk::MediationFormat::Rewarded, ads_test::RewardedUnit()); ++i)
            h.Frames(1);
        ASSERT_TRUE(sdk::MediationAds::IsAdReady(sdk::MediationFormat::Rewarded, ads_test::RewardedUnit()));
    }
    void WatchVideo() {
        for (int i = 0; i < 900 && sdk::MediationAds::IsShowing(); ++i) h.Frames(1);
        ASSERT_FALSE(sdk::MediationAds::IsShowing());
        h.Seconds(1.5);
    }
    void Fresh() {
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("Tutorials", 1);
        PlayerPrefs::SetInt("SaveNumberTut", 0);
    }
};

TEST_F(EndDay, TheReportShowsTheDaysFiguresAndTakesTheTaxFromTheWallet) {
    struct Case {
        int dayIndex;
        float income, supply, money;
        const char *day, *supplyText, *tax, *profit;
        bool loss;
        float wallet;
        const char* refund;
    };
    const Case cases[] = {
        {0, 200.0f, 50.0f, 300.0f, "Day1", "-$50.00", "-$20.00", "+$130.00", false, 280.0f, "Free Tax +$20.00"},
        {2, 0.0f, 0.0f, 300.0f, "Day3", "$0.00", "-$0.00", "+$0.00", false, 300.0f, "Free Tax +$0.00"},
        {4, 100.0f, 150.0f, 300.0f, "Day5", "-$150.00", "-$10.00", "-$60.00", true, 290.0f, "Free Tax +$10.00"},
        // A wallet smaller than the tax is emptied, and the refund offers what it really gave.
        {0, 200.0f, 50.0f, 10.0f, "Day1", "-$50.00", "-$20.00", "+$130.00", false, 0.0f, "Free Tax +$10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + c.profit + " from " + std::to_string(c.money));
        Fresh();
        DayOver(c.dayIndex, c.income, c.supply, c.money);
        Restart();
        OpenReport();
        EXPECT_EQ(report().txtDay->text(), c.day);
        EXPECT_EQ(report().txtsatisfiedCustomers->text(), "7");
        EXPECT_EQ(report().txtincome->text(), "+$" + engine::FormatFixed(c.income, 2));
        EXPECT_EQ(report().txtsupplyCosts->text(), c.supplyText);
        EXPECT_EQ(report().txtotherCosts->text(), c.tax);
        EXPECT_EQ(report().txttotalProfit->text(), c.profit);
        EXPECT_EQ(report().txttotalProfit->color(), c.loss ? report().colorRed : report().colorGreen);
        EXPECT_FLOAT_EQ(gc().moneyCurrent, c.wallet);
        EXPECT_EQ(report().txtbalance->text(), "$" + engine::FormatFixed(c.wallet, 2));
        EXPECT_EQ(report().txtFreeTax->text(), c.refund);
        EXPECT_TRUE(player().isClickUI) << "the world takes no taps under the report";
        EXPECT_FALSE(Shown(day().btnEndDay));
    }
}

TEST_F(EndDay, ARestartOrAKillWithTheReportOpenNeverTaxesTheDayTwice) {
    DayOver(0, 200.0f, 50.0f, 300.0f);
    Start();
    OpenReport();
    ASSERT_FLOAT_EQ(gc().moneyCurrent, 280.0f);
    for (bool crash : {false, true, false}) {
        SCOPED_TRACE(crash ? "killed" : "restarted");
        if (crash) Crash();
        else Restart();
        EXPECT_FALSE(ReportOpen());
        EXPECT_FLOAT_EQ(gc().moneyCurrent, 280.0f);
        OpenReport();
        EXPECT_FLOAT_EQ(gc().moneyCurrent, 280.0f) << "opened again: nothing more is taken";
        EXPECT_EQ(report().txtotherCosts->text(), "-$20.00");
        EXPECT_EQ(report().txttotalProfit->text(), "+$130.00");
        EXPECT_EQ(report().txtbalance->text(), "$280.00");
        EXPECT_EQ(report().txtFreeTax->text(), "Free Tax +$20.00");
    }
    // The next day's report taxes that day.
    Tap(kNewDay);
    EXPECT_EQ(day().indexNewDay, 1);
    EXPECT_FALSE(ReportOpen());
    EXPECT_FALSE(player().isClickUI);
    gc().dataEndDay.income = 50.0f;
    gc().SaveDataEndDay();
    day().currentTime = InforNewDay::kEndOfDaySeconds;
    h.Frames(2);
    OpenReport();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 275.0f);
    EXPECT_EQ(report().txtDay->text(), "Day2");
}

TEST_F(EndDay, TheStripOffersTheReportOnlyOnceTheDayIsOver) {
    Start();
    // The store closed in the morning: the strip says so, without the report's button.
    EXPECT_TRUE(Shown(day().panelInforEndDay));
    EXPECT_FALSE(Shown(day().btnEndDay));
    day().btnEndDay->gameObject()->SetActive(true); // even shown by mistake, it opens nothing
    EXPECT_TRUE(UiTest::Click(kEndDay));
    h.Frames(2);
    EXPECT_FALSE(ReportOpen());
    EXPECT_FALSE(player().isClickUI);
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 300.0f);
    day().currentTime = InforNewDay::kEndOfDaySeconds;
    h.Frames(2);
    OpenReport();
}

TEST_F(EndDay, TheRefundGivesBackWhatWasTakenOnceThenStartsTheDay) {
    struct Case {
        float money;
        bool rewarded;
        float afterRefund;
    };
    for (Case c : {Case{300.0f, true, 300.0f}, Case{10.0f, true, 10.0f}, Case{300.0f, false, 280.0f}}) {
        SCOPED_TRACE(std::to_string(c.money) + (c.rewarded ? " watched" : " closed early"));
        Fresh();
        DayOver(0, 200.0f, 50.0f, c.money);
        Restart();
        MakeAds(c.rewarded);
        OpenReport();
        Tap(kRefund);
        ASSERT_TRUE(sdk::MediationAds::IsShowing());
        EXPECT_EQ(sdk::MediationAds::ShowingPlacement(), "NoTaxEndDay");
        WatchVideo();
        EXPECT_FLOAT_EQ(gc().moneyCurrent, c.afterRefund);
        EXPECT_EQ(ReportOpen(), !c.rewarded);
        EXPECT_EQ(day().indexNewDay, c.rewarded ? 1 : 0);
        if (c.rewarded) {
            EXPECT_EQ(report().txttotalProfit->text(), "+$150.00") << "no tax: income less supply";
        }
        // What is on disk agrees, and a refunded day is not refunded again.
        Restart();
        EXPECT_FLOAT_EQ(gc().moneyCurrent, c.afterRefund);
        EXPECT_EQ(day().indexNewDay, c.rewarded ? 1 : 0);
    }
}

TEST_F(EndDay, AVideoThatEndsAfterTheReportClosedRefundsNothing) {
    DayOver(0, 200.0f, 50.0f, 300.0f);
    Start();
    MakeAds(true);
    OpenReport();
    Tap(kRefund);
    ASSERT_TRUE(sdk::MediationAds::IsShowing());
    // The video covers the screen; the report goes while it plays, whatever takes it away.
    report().gameObject()->SetActive(false);
    WatchVideo();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 280.0f);
    EXPECT_EQ(day().indexNewDay, 0) << "no new day from a report that is gone";
    // Opened again, the same day's report offers the refund anew, and once.
    day().currentTime = InforNewDay::kEndOfDaySeconds;
    h.Frames(2);
    OpenReport();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 280.0f);
    Tap(kRefund);
    WatchVideo();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 300.0f);
    EXPECT_EQ(day().indexNewDay, 1);
}

TEST_F(EndDay, TheNewDayEndsTheHiresAndBringsItsOwnEvents) {
    struct Case {
        int from; // the day index whose report is open
        bool interDay2, rateUs, suitcases, breakReset;
    };
    const Case cases[] = {
        {0, true, false, false, false},
        {1, false, true, true, false},
        {2, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("day index " + std::to_string(c.from) + " ends");
        Fresh();
        DayOver(c.from, 100.0f, 0.0f, 300.0f);
        PlayerPrefs::SetInt("SaveHireCashier", 1); // a cashier hired for the day
        PlayerPrefs::Save();
        Restart();
        ASSERT_TRUE(Shown(gc().npcSalesperson));
        day().isInterDay2 = false;
        hud().breakTimeInter = 4.0f;
        day().timeInter = 50.0f;
        OpenReport();
        const int rateUsBefore = hud().panelRateUs->openCount;
        Tap(kNewDay);
        EXPECT_FALSE(ReportOpen());
        EXPECT_EQ(day().indexNewDay, c.from + 1);
        EXPECT_EQ(PlayerPrefs::GetInt("SaveIndexNewDay"), c.from + 1);
        EXPECT_FLOAT_EQ(day().currentTime, InforNewDay::kStartOfDaySeconds);
        EXPECT_FALSE(day().isNewDay);
        EXPECT_FLOAT_EQ(gc().dataEndDay.income, 0.0f) << "a fresh record";
        EXPECT_FALSE(Shown(gc().npcSalesperson)) << "the cashier's day is over";
        EXPECT_EQ(PlayerPrefs::GetInt("SaveHireCashier"), 0);
        EXPECT_TRUE(day().btnHireCashier->interactable());
        EXPECT_EQ(day().isInterDay2, c.interDay2);
        EXPECT_EQ(hud().panelRateUs->openCount - rateUsBefore, c.rateUs ? 1 : 0);
        EXPECT_EQ(Shown(gc().valiMoney1), c.suitcases);
        // Day index 3 runs the interstitial check at once, and the check re-arms the pacing.
        EXPECT_EQ(day().timeInter < 1.0f, c.breakReset);
        EXPECT_EQ(player().isClickUI, c.rateUs) << "only the rate-us prompt holds the input";
        // All of it is on disk: a kill does not bring the old day back.
        Crash();
        EXPECT_EQ(day().indexNewDay, c.from + 1);
        EXPECT_FALSE(Shown(gc().npcSalesperson));
        EXPECT_FLOAT_EQ(gc().dataEndDay.income, 0.0f);
    }
}

// A day's end played as a player would: price the capybara up a cent at its tag, see the day
// out, read the report and start the next day.
TEST_F(EndDay, ADayPlayedThroughTheControls) {
    PlayerPrefs::SetFloat("SaveTimeNewDay", InforNewDay::kEndOfDaySeconds - 60.0f);
    Start();
    Rack* rack = StarterRack(0, 0);
    const float price = Entry(GoodsType::Capybara)->priceCurrent;
    const int energy = gc().energyCurrent;
    TapPriceTag(rack);
    ASSERT_TRUE(hud().panelChangePrice->gameObject()->activeSelf());
    Tap("HUD/PanelChangePrice/Body/BtnPlus");
    Tap("HUD/PanelChangePrice/Body/BtnSetPrice");
    EXPECT_FLOAT_EQ(Entry(GoodsType::Capybara)->priceCurrent, engine::RoundCents(price + 0.01f));
    EXPECT_EQ(gc().energyCurrent, energy - 1) << "a cent above the market price";
    EXPECT_EQ(rack->priceOnShelf->text(), engine::FormatGeneral(engine::RoundCents(price + 0.01f)) + "$");

    h.Seconds(1.0); // the last game minute of the day
    ASSERT_TRUE(day().IsEndDay());
    OpenReport();
    EXPECT_EQ(report().txtDay->text(), "Day1");
    EXPECT_EQ(report().txtincome->text(), "+$0.00");
    Tap(kNewDay);
    EXPECT_EQ(day().indexNewDay, 1);
    EXPECT_EQ(day().txtNewDay->text(), "Day 2");
    EXPECT_FALSE(player().isClickUI);
    EXPECT_FALSE(Shown(day().panelInforEndDay));
    // The next morning the same tag still sells at the new price.
    TapPriceTag(rack);
    EXPECT_EQ(hud().panelChangePrice->txtPrice->text(), "$" + engine::FormatGeneral(engine::RoundCents(price + 0.01f)));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
} // namespace panelstest
