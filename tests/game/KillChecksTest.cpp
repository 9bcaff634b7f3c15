// Kills in the middle of a payment, a purchase, the start-up delivery catch-up and a new day, each
// followed by a start with the store's audit: what was flushed balances, nothing paid is lost or
// credited twice, and every check holds from there on.
#include "tests/game/AuditSupport.h"
#include "tests/game/CounterStore.h"
#include "tests/game/KillSupport.h"
#include "tests/game/PanelsSupport.h"
#include "tests/game/ShopTestSupport.h"

#include "game/services/SplashScene.h"
#include "game/ui/PanelEndDay.h"
#include "game/world/StoreAudit.h"

#include <functional>
#include <optional>

namespace {

using namespace Tovanix;
using engine::PlayerPrefs;
using engine::UiTest;
using Tovanix::StoreAudit;
using Kind = Tovanix::StoreAudit::Kind;

using audittest::AddAudit;
using audittest::All;

// The restart checks held on a start that found the audit's keys, and every check holds now.
void ExpectRestartHeld() {
    ASSERT_TRUE(StoreAudit::ins);
    StoreAudit& audit = *StoreAudit::ins;
    EXPECT_TRUE(audit.restarted());
    EXPECT_TRUE(audit.failures.empty()) << All(audit.failures);
    EXPECT_TRUE(audit.CheckNow()) << All(audit.failures);
}

// --- a payment ----------------------------------------------------------------------------------

constexpr const char* kAuditedCounter = "AuditedCounter";

class KillPayment : public countertest::CounterStoreTest {
protected:
    KillPayment() {
        static bool done = false;
        if (!done) engine::SceneManager::Register(kAuditedCounter, [](engine::Scene& scene) {
            countertest::BuildCounterStore(scene);
            AddAudit();
        });
        done = true;
    }
};

TEST_F(KillPayment, EveryMomentOfACardPaymentRestartsBalanced) {
    int moments = 0;
    for (int at = 0;; ++at) {
        SCOPED_TRACE("killed at write " + std::to_string(at));
        SetStored();
        Start();
        ServeUpToPayment({2.5f, 5.0f, 5.0f}, false);
        // The audit starts from the customer's unpaid goods; its keys reach the disk.
        AddAudit();
        h.Frames(1);
        engine::PlayerPrefs::Save();
        ASSERT_TRUE(StoreAudit::ins->CheckNow()) << All(StoreAudit::ins->failures);
        int seen = 0;
        counter().onUnflushedWrite = [&] {
            if (++seen == at) gametest::KillPrefs(h.dataDir());
        };
        for (char ch : std::string("12.5")) ASSERT_TRUE(Click(KeyPath(std::string(1, ch))));
        ASSERT_TRUE(Click("HUD/PanelBankCard/Body/BtnOk"));
        if (at == 0) moments = seen;
        ASSERT_GE(moments, 5);
        h.Crash();
        h.Load(kAuditedCounter);
        h.Frames(2);
        ExpectRestartHeld();
        StoreAudit& audit = *StoreAudit::ins;
        // Paid once or credited once as carried out unpaid: the three units are gone either way.
        EXPECT_EQ(audit.unitsIn() - audit.unitsSold() - audit.unitsDiscarded(), 0);
        EXPECT_EQ(Unpaid(), 0u);
        EXPECT_EQ(StoreAudit::Cents(gc().moneyCurrent), at == 0 ? 11250 : 10625);
        h.Restart(); // a clean quit: the final checks run too
        if (at >= moments) break;
    }
}

// --- a purchase and the delivery catch-up ------------------------------------------------------------

class KillShop : public shoptest::ShopTest, protected gametest::KillSwitch {
protected:
    KillShop() { shoptest::ExtraBuilder() = [](engine::Scene&) { AddAudit(); }; }
    void NewGame() {
        h.reset();
        h = std::make_unique<engine::Harness>();
        MarkTutorialComplete();
        // No starter floor: this store has no fixture templates.
        engine::PlayerPrefs::SetString("SaveDataShelves", R"({"sumIndexShelves": 0, "dataShelves": []})");
        engine::PlayerPrefs::SetFloat("SaveMoney", 100.0f);
    }
    void KillAt(int at) { delivery().onUnflushedWrite = Arm(at, h->dataDir()); }
    void Buy(GoodsType type, int boxes) {
        OpenShop();
        ASSERT_TRUE(Click("PanelShop/Window/PageShop/Categories/BtnProducts")) << engine::UiTest::lastRefusal();
        Frames(1);
        for (int i = 1; i < boxes; ++i) ASSERT_TRUE(Click(TilePath(type) + "/BtnPlus")) << engine::UiTest::lastRefusal();
        ASSERT_TRUE(Click(TilePath(type) + "/BtnPrice")) << engine::UiTest::lastRefusal();
        Frames(1);
        ASSERT_TRUE(Click("PanelShop/Window/PageShop/Cart/BtnBuy")) << engine::UiTest::lastRefusal();
    }
};

TEST_F(KillShop, EveryMomentOfAPurchaseRestartsWithTheOrderPaidAndQueuedOrNeither) {
    auto buy = [this](int at) {
        NewGame();
        LoadAndStart();
        ASSERT_TRUE(StoreAudit::ins->CheckNow()) << All(StoreAudit::ins->failures);
        KillAt(at);
        Buy(GoodsType::Fish, 3); // 3 x 12.50
    };
    buy(0);
    EXPECT_EQ(StoreAudit::ins->booked(Kind::Purchases), -3750);
    EXPECT_TRUE(StoreAudit::ins->CheckNow()) << All(StoreAudit::ins->failures);
    const int moments = seen;
    ASSERT_GE(moments, 1);
    for (int at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        buy(at);
        ASSERT_TRUE(killed);
        Crash();
        ExpectRestartHeld();
        const bool paid = Queue().size() == 3u;
        EXPECT_TRUE(paid || Queue().empty());
        EXPECT_EQ(StoreAudit::Cents(gc().moneyCurrent), paid ? 6250 : 10000);
    }
}

TEST_F(KillShop, EveryMomentOfTheStartUpCatchUpRestartsWithEachOrderInOnePlace) {
    // Six fish of 60 s, closed 200 s after the first began: three come in the catch-up.
    auto catchUp = [this](int at) {
        NewGame();
        LoadAndStart();
        Buy(GoodsType::Fish, 6);
        ASSERT_EQ(Queue().size(), 6u);
        h->Restart();
        clock->Advance(200.0);
        h->Load(shoptest::kShopStore);
        Frames(1);
        KillAt(at);
        for (int i = 0; i < 120 && !killed && (i < 5 || delivery().isCatchingUp()); ++i) Frames(1);
    };
    catchUp(0);
    ASSERT_EQ(Boxes(GoodsType::Fish), 3);
    ExpectRestartHeld();
    const int moments = seen;
    ASSERT_GE(moments, 1);
    for (int at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        catchUp(at);
        ASSERT_TRUE(killed);
        Crash();
        ExpectRestartHeld();
        EXPECT_EQ(Boxes(GoodsType::Fish) + int(Queue().size()), 6);
        Restart(); // and once more
        ExpectRestartHeld();
    }
}

// --- a new day ------------------------------------------------------------------------------------

class KillNewDay : public panelstest::PanelStore {
protected:
    KillNewDay() { audittest::RegisterAuditedStore(); }
    void StartAudited() {
        h.Load(audittest::kAuditedStore);
        h.Frames(2);
    }
};

TEST_F(KillNewDay, AKillBeforeOrAfterTheNewDaysFlushRestartsBalanced) {
    for (bool beforeFlush : {true, false}) {
        SCOPED_TRACE(beforeFlush ? "killed before the new day's flush" : "killed right after it");
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("Tutorials", 1);
        PlayerPrefs::SetInt("SaveNumberTut", 0);
        DayOver(0, 200.0f, 50.0f, 300.0f, 7);
        StartAudited();
        Tap("HUD/InforStrip/BtnEndDay");
        ASSERT_TRUE(hud().panelEndDay->gameObject()->activeSelf());
        ASSERT_TRUE(StoreAudit::ins->CheckNow()) << All(StoreAudit::ins->failures);
        {
            // Held over the tap, the new day's writes wait for this scope: a kill inside it is a
            // kill in the middle of the new day.
            std::optional<PlayerPrefs::FlushScope> scope;
            if (beforeFlush) scope.emplace();
            ASSERT_TRUE(UiTest::Click("HUD/PanelEndDay/BtnStartNewDay"));
            ASSERT_EQ(day().indexNewDay, 1);
            if (beforeFlush) gametest::KillPrefs(h.dataDir());
        }
        // Before any frame: the audit has not seen the day change.
        h.Crash();
        StartAudited();
        ExpectRestartHeld();
        EXPECT_EQ(day().indexNewDay, beforeFlush ? 0 : 1);
        EXPECT_EQ(StoreAudit::Cents(gc().moneyCurrent), 28000) << "taxed once";
        EXPECT_EQ(StoreAudit::ins->dayBooked(Kind::Tax), beforeFlush ? -2000 : 0);
        h.Restart();
    }
}

// --- what the restart checks catch ----------------------------------------------------------------

class RestartChecks : public KillNewDay {};

TEST_F(RestartChecks, EachStoredFaultBetweenTwoRunsIsCaughtAtTheStart) {
    struct Case {
        const char* what;
        std::function<void()> tamper;
        const char* found;
    };
    const Case cases[] = {
        {"money credited behind the ledger", [] { PlayerPrefs::SetFloat("SaveMoney", PlayerPrefs::GetFloat("SaveMoney") + 10.0f); },
         "does not match the stored ledger"},
        {"the fixture list lost", [] { PlayerPrefs::DeleteKey("SaveDataShelves"); }, "the starter layout came again"},
        {"the wallet lost", [] { PlayerPrefs::DeleteKey("SaveMoney"); }, "the first-run money came again"},
        {"a unit both on its rack and carried out unpaid",
         [] { PlayerPrefs::SetString("SaveProductPurchased", R"({"dataProducts": [{"goodsType": 46, "price": 190.0}]})"); },
         "unit(s) in the store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("Tutorials", 1);
        PlayerPrefs::SetInt("SaveNumberTut", 0);
        StartAudited();
        ASSERT_TRUE(StoreAudit::ins->CheckNow()) << All(StoreAudit::ins->failures);
        h.Restart();
        c.tamper();
        PlayerPrefs::Save();
        StartAudited();
        ASSERT_TRUE(StoreAudit::ins->restarted());
        const auto& f = StoreAudit::ins->failures;
        EXPECT_TRUE(std::any_of(f.begin(), f.end(), [&](const std::string& l) { return l.find(c.found) != std::string::npos; }))
            << All(f);
        h.Restart();
    }
}

} // namespace
