// The store's audit: every kind of change of the wallet balances to the cent, the day's line, and
// each kind of fault it must catch (a wallet changed behind the ledger, a unit on two racks, a
// lost unit, a charge swallowed by the clamp at 0, an error line, stored text set aside).
#include "tests/game/AuditSupport.h"
#include "tests/game/CounterStore.h"
#include "tests/game/PanelsSupport.h"

#include "game/services/SplashScene.h"
#include "game/ui/PanelEndDay.h"
#include "game/world/StoreAudit.h"

#include <functional>

namespace {

using namespace Tovanix;
using engine::PlayerPrefs;
using engine::UiTest;
using Tovanix::StoreAudit;
using Kind = Tovanix::StoreAudit::Kind;

using audittest::All;
using audittest::kAuditedStore;
using audittest::RegisterAuditedStore;

bool Found(const std::vector<std::string>& failures, const std::string& part) {
    return std::any_of(failures.begin(), failures.end(),
                       [&](const std::string& f) { return f.find(part) != std::string::npos; });
}

// --- the store as it ships --------------------------------------------------------------------

class AuditedStore : public panelstest::PanelStore {
protected:
    AuditedStore() { RegisterAuditedStore(); }
    void StartAudited() {
        h.Load(kAuditedStore);
        h.Frames(2);
    }
    static StoreAudit& audit() { return *StoreAudit::ins; }
    // What the audit found, and what it took from the log, is its own: the fixture's list of error
    // lines gets the rest.
    void ExpectHeld() {
        EXPECT_TRUE(audit().CheckNow()) << All(audit().failures);
        EXPECT_TRUE(audit().failures.empty()) << All(audit().failures);
    }
};

TEST_F(AuditedStore, AFirstRunHoldsEveryCheckAndBooksTheFirstMoneyApart) {
    StartAudited();
    ExpectHeld();
    EXPECT_FALSE(audit().restarted());
    EXPECT_EQ(audit().startCents(), 0);
    EXPECT_EQ(audit().booked(Kind::Other), 30000) << "the first run's wallet";
    EXPECT_EQ(audit().LedgerCents(), 30000);
    // The starter floor: the capybara and the chihuahua on the racks, the capybara box's units.
    EXPECT_GT(audit().unitsIn(), 2);
    h.Seconds(5.0);
    ExpectHeld();
    EXPECT_TRUE(errors.empty()) << All(errors);
}

TEST_F(AuditedStore, RewardsServicesAndTheTaxBalanceAndTheDayLineIsPrinted) {
    DayOver(0, 200.0f, 50.0f, 300.0f, 7);
    StartAudited();
    ExpectHeld();
    // Today's sales from before the audit are what the day record says.
    EXPECT_EQ(audit().dayBooked(Kind::Sales), 20000);
    gc().UpdateMoney(25.0f); // a gift
    gc().UpdateMoney(-15.5f); // a licence
    EXPECT_EQ(audit().booked(Kind::Rewards), 2500);
    EXPECT_EQ(audit().booked(Kind::Services), -1550);
    Tap("HUD/InforStrip/BtnEndDay");
    ASSERT_TRUE(hud().panelEndDay->gameObject()->activeSelf());
    EXPECT_EQ(audit().booked(Kind::Tax), -2000);
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 289.5f);
    ExpectHeld();

    ::testing::internal::CaptureStdout();
    Tap("HUD/PanelEndDay/BtnStartNewDay");
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(day().indexNewDay, 1);
    EXPECT_NE(out.find("autoplay day=1 served=7 income=200.00 costs=15.50 tax=20.00 money=289.50 level=1 racks=2 objects="),
              std::string::npos)
        << out;
    EXPECT_EQ(audit().dayBooked(Kind::Sales), 0) << "a new day's figures";
    ExpectHeld();
    EXPECT_TRUE(errors.empty()) << All(errors);
}

TEST_F(AuditedStore, EachFaultIsCaught) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        const char* found;
    };
    auto rack = [](int fixture, int r) { return StarterRack(fixture, r); };
    const Case cases[] = {
        {"a wallet changed behind the ledger", [] { GameController::ins->moneyCurrent += 5.0f; },
         "plus the ledger"},
        {"a charge swallowed by the clamp at 0",
         [] { GameController::ins->UpdateMoney(-(GameController::ins->moneyCurrent + 10.0f)); }, "the wallet moved"},
        {"a unit on two racks",
         [&] {
             Rack* from = rack(0, 0);
             Rack* to = rack(1, 0);
             to->listGoodsObj.assign(1, from->listGoodsObj[0]);
             to->listSlotGoods.assign(1, from->listSlotGoods[0]);
             to->dataRack->goodsType = from->dataRack->goodsType;
             to->dataRack->quantityMax = 1;
             to->dataRack->quantityCurrent = 1;
         },
         "is in two places"},
        {"a lost unit",
         [&] {
             Rack* from = rack(0, 0);
             from->listGoodsObj[0]->SetActive(false);
             from->listGoodsObj[0] = nullptr;
             from->dataRack->quantityCurrent -= 1;
         },
         "unit(s) in the store"},
        {"a rack's record against its objects", [&] { rack(0, 1)->dataRack->quantityCurrent += 1; },
         "records 2 unit(s) and shows 1"},
        {"an error line", [] { engine::Log::Error("Something: broke"); }, "error line(s) logged: Something: broke"},
        {"the day record against the sales", [] { GameController::ins->dataEndDay.income += 3.0f; },
         "is not the day's sales"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("Tutorials", 1);
        PlayerPrefs::SetInt("SaveNumberTut", 0);
        StartAudited();
        ExpectHeld();
        c.fault();
        EXPECT_FALSE(audit().CheckNow());
        EXPECT_TRUE(Found(audit().failures, c.found)) << All(audit().failures);
        EXPECT_EQ(audit().ExitStatus(), 1);
        // Said once, not at every hour after.
        const std::size_t n = audit().failures.size();
        audit().CheckNow();
        EXPECT_EQ(audit().failures.size(), n);
        h.Restart();
    }
}

TEST_F(AuditedStore, TheStoreClockRunsTheChecksEveryHourAndAtTheEnd) {
    PlayerPrefs::SetFloat("SaveTimeNewDay", InforNewDay::GetTimeOfDay(9, 59));
    StartAudited();
    ExpectHeld();
    gc().moneyCurrent += 1.0f;
    h.Seconds(0.1);
    EXPECT_TRUE(audit().failures.empty()) << "not before the hour";
    for (int i = 0; i < 100 && day().currentTime < InforNewDay::GetTimeOfDay(10, 1); ++i) h.Frames(1);
    ASSERT_EQ(audit().failures.size(), 1u);
    EXPECT_NE(audit().failures[0].find("day 1 10:00: the wallet"), std::string::npos) << audit().failures[0];
    // The run's end asks for the status: what broke since the last hour is checked then.
    engine::Log::Error("Something: broke at the end");
    EXPECT_EQ(audit().ExitStatus(), 1);
    EXPECT_TRUE(Found(audit().failures, "broke at the end")) << All(audit().failures);
}

TEST_F(AuditedStore, ADayWhoseLogPassesItsBoundIsAFailureAtItsEnd) {
    DayOver(0, 0.0f, 0.0f, 300.0f, 0);
    StartAudited();
    const std::string line(1000, 'x');
    for (int i = 0; i < 1100; ++i) engine::Log::Warning(line);
    Tap("HUD/InforStrip/BtnEndDay");
    ::testing::internal::CaptureStdout();
    Tap("HUD/PanelEndDay/BtnStartNewDay");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Found(audit().failures, "the day's log bytes at ")) << All(audit().failures);
    EXPECT_NE(out.find("autoplay check failed: day 2 06:00: the day's log bytes at "), std::string::npos) << out;
}

TEST_F(AuditedStore, StoredTextSetAsideAtAStartIsAFailure) {
    StartAudited();
    ExpectHeld();
    h.Restart();
    PlayerPrefs::SetString("SaveDataGarbage", "{ not json");
    PlayerPrefs::Save();
    StartAudited();
    EXPECT_TRUE(audit().restarted());
    EXPECT_TRUE(Found(audit().failures, "set aside as unreadable: SaveDataGarbage_Unreadable_")) << All(audit().failures);
}

TEST_F(AuditedStore, AWalletKeptInWholeCentsDoesNotDriftOverThousandsOfSales) {
    // A float wallet that adds each amount as it comes is 8 cents off after these.
    StartAudited();
    const float start = gc().moneyCurrent;
    for (int i = 0; i < 2000; ++i) gc().UpdateMoney(2.49f);
    EXPECT_EQ(StoreAudit::Cents(gc().moneyCurrent), StoreAudit::Cents(start) + 2000 * 249);
    EXPECT_EQ(StoreAudit::Cents(PlayerPrefs::GetFloat("SaveMoney")), StoreAudit::Cents(start) + 2000 * 249);
    ExpectHeld();
}

// --- the counter: a sale --------------------------------------------------------------------------

class AuditedCounter : public countertest::CounterStoreTest {};

TEST_F(AuditedCounter, ACardSaleIsBookedAsASaleAndItsUnitsAsPaid) {
    Start();
    // Made with the customer's goods already unpaid in its hand: the audit starts from them.
    ServeUpToPayment({2.5f, 5.0f, 5.0f}, false);
    engine::GameObject::Create("StoreAudit")->AddComponent<StoreAudit>();
    h.Frames(1);
    StoreAudit& audit = *StoreAudit::ins;
    ASSERT_TRUE(audit.CheckNow()) << All(audit.failures);
    EXPECT_EQ(audit.unitsIn(), 3);
    for (char ch : std::string("12.5")) ASSERT_TRUE(Click(KeyPath(std::string(1, ch))));
    ASSERT_TRUE(Click("HUD/PanelBankCard/Body/BtnOk"));
    EXPECT_EQ(audit.booked(Kind::Sales), 1250);
    EXPECT_EQ(audit.dayBooked(Kind::Sales), 1250);
    EXPECT_EQ(audit.unitsSold(), 3);
    h.Seconds(2.0);
    EXPECT_TRUE(audit.CheckNow()) << All(audit.failures);
    EXPECT_EQ(audit.ExitStatus(), 0);
}

} // namespace
