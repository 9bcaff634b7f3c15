// The cash and card panels: counting change with the coin and note buttons, typing the bill on
// the keypad (also from the keyboard), wrong amounts, the totals shown after a sale, and a kill
// between the payment's writes.
#include "tests/game/CounterStore.h"
#include "tests/game/KillSupport.h"

#include "engine/Input.h"
#include "game/people/BtnBankCard.h"

#include <clocale>

namespace countertest {
namespace {

// Drives both payment panels through clicks on their real button paths, so a test fails when a
// button is hidden or covered as well as when the sums are wrong. The helpers assert inside void
// functions: a refused click ends the helper, not the test that called it.
class Payment : public CounterStoreTest {
protected:
    // One click for each label, in the order given. A repeated label is a repeated click, and an
    // empty list presses nothing, which is how exact cash is tested.
    void Press(const std::vector<std::string>& buttons) {
        for (const auto& b : buttons) ASSERT_TRUE(Click(CoinPath(b))) << b;
    }
    // One key for each character, so an empty text touches no key. An 'x' in the text would press
    // the delete key, since that key has the same path name.
    void Type(const std::string& text) {
        for (char ch : text) ASSERT_TRUE(Click(KeyPath(std::string(1, ch)))) << ch;
    }
    // Null while no toast hangs under the HUD's toast point; ask ToastShown() before reading a
    // text or colour from it.
    static TxtInforWrong* Toast() {
        engine::Transform* point = hud().pointTxtInfor.Get();
        return point->childCount() ? point->GetChild(0)->gameObject()->GetComponent<TxtInforWrong>() : nullptr;
    }
    static bool ToastShown() { return Toast() != nullptr; }
};

// --- cash ---------------------------------------------------------------------------------------

TEST_F(Payment, CountedChangeIsAcceptedOnlyWhenItMatchesToTheCent) {
    struct Case {
        float change;
        std::vector<std::string> buttons;
        bool accepted;
    };
    // The second row pays 7.35 with the small coins first (0.05 + 3 x 0.10 + 2 + 5), so the match
    // must not depend on the order of the presses. The last row mixes eleven notes and coins up to
    // 42.99, where rounding of binary fractions could add up to a false mismatch.
    const Case cases[] = {
        {7.35f, {"5", "2", "0.25", "0.10"}, true},
        {7.35f, {"0.05", "0.10", "0.10", "0.10", "2", "5"}, true},
        {7.35f, {"5", "2", "0.25", "0.05", "0.01", "0.01", "0.01", "0.01"}, false}, // 7.34
        {7.35f, {"5", "2", "0.50"}, false},                                        // 7.50
        {0.0f, {}, true},                                                          // exact cash
        {0.0f, {"0.01"}, false},
        {42.99f, {"20", "20", "2", "0.50", "0.25", "0.10", "0.10", "0.01", "0.01", "0.01", "0.01"}, true},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.buttons));
        NPC* npc = ServeUpToPayment({12.5f}, true);
        // The bill stays 12.50 and the change comes from the row, so the cash received is set to
        // agree with both: 12.50 + 7.35 = 19.85.
        counter().moneyReceived = 12.5f + c.change;
        counter().moneyChange = c.change;
        // The rows without buttons press nothing afterwards, so only this call can bring the
        // colour up to date before it is checked.
        counter().UpdateMoneyGiving(0.0f); // the board's colour for the change set here
        // All rows run in one store and each ends up paid, so the totals keep growing; every check
        // is made against the values at the row's own start.
        const float money = gc().moneyCurrent;
        const float income = gc().dataEndDay.income;
        Press(c.buttons);
        EXPECT_EQ(gc().listMoney.size(), c.buttons.size()) << "each press lays its cash on the counter";
        EXPECT_EQ(counter().txtGiving->color(), c.accepted ? counter().colorGreen : counter().colorRed);
        ASSERT_TRUE(Click("HUD/PanelCastPayment/Body/BtnOk"));
        if (c.accepted) {
            EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 12.5f);
            EXPECT_FLOAT_EQ(gc().dataEndDay.income, income + 12.5f);
            EXPECT_FALSE(Shown(hud().panelCastPayment));
            EXPECT_FALSE(Shown(counter().InforCashPayment.Get()));
            EXPECT_TRUE(gc().listMoney.empty()) << "the cash went to the customer's hand";
            EXPECT_EQ(counter().txtSalesRevenue->text(), "Total: $0");
            h.Seconds(2.0);
            EXPECT_TRUE(npc->isGoHome);
        } else {
            // Nothing changes but a toast and the customer's failed clip.
            EXPECT_FLOAT_EQ(gc().moneyCurrent, money);
            EXPECT_FLOAT_EQ(gc().dataEndDay.income, income);
            EXPECT_TRUE(Shown(hud().panelCastPayment));
            EXPECT_EQ(counter().moneyChange, c.change);
            EXPECT_EQ(gc().listMoney.size(), c.buttons.size()) << "the counted change stays";
            EXPECT_EQ(hud().lastToastId, 0);
            // The customer keeps the first slot at the counter, so the sale is still open and can
            // be tried again.
            EXPECT_EQ(counter().listSlotsNPC[0].Get(), npc);
            // Reset takes it back; then the right count goes through.
            ASSERT_TRUE(Click("HUD/PanelCastPayment/Body/BtnReset"));
            EXPECT_EQ(counter().moneyGiving, 0.0f);
            EXPECT_TRUE(gc().listMoney.empty());
            // With the count back at 0, owing no change makes the empty counter the right answer.
            // The wallet must still grow by 12.50, although the cash received still includes the
            // row's change: the credit is the bill, not received minus change.
            counter().moneyChange = 0.0f;
            ASSERT_TRUE(Click("HUD/PanelCastPayment/Body/BtnOk"));
            EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 12.5f);
            h.Seconds(2.0);
        }
        h.Seconds(3.0); // the toast's 1.7 s
    }
}

// In float, 0.10 added ten times gives slightly more than 1. The exact comparison below passes
// only if the running sum is kept to whole cents.
TEST_F(Payment, TenPressesOfTenCentsMakeExactlyOneDollar) {
    Start();
    ServeUpToPayment({9.0f}, true);
    counter().moneyChange = 1.0f;
    Press(std::vector<std::string>(10, "0.10"));
    EXPECT_EQ(counter().moneyGiving, 1.0f);
    EXPECT_EQ(counter().txtGiving->text(), "1.00");
    EXPECT_EQ(counter().txtGiving->color(), counter().colorGreen);
    // The coins are cash template 2, the notes from 5 on.
    for (auto& cash : gc().listMoney) EXPECT_EQ(cash->name().rfind("Coin2", 0), 0u) << cash->name();
    // The owed 1.00 is already on the counter, yet a further press still adds to it: 1 + 50 = 51.
    // The buttons count cash and never stop at the change due.
    Press({"50"});
    // rfind with position 0 is a test for a prefix, so anything that follows the template's name
    // is allowed.
    EXPECT_EQ(gc().listMoney.back()->name().rfind("Note5", 0), 0u);
    EXPECT_EQ(counter().moneyGiving, 51.0f);
}

TEST_F(Payment, AWrongAmountShowsTheRedToastForUnderTwoSecondsAndTheFailedClip) {
    Start();
    NPC* npc = ServeUpToPayment({4.0f}, true);
    counter().moneyChange = 1.0f;
    // Nothing has been counted while 1.00 is owed, so a bare tap on OK is already a wrong amount.
    ASSERT_TRUE(Click("HUD/PanelCastPayment/Body/BtnOk"));
    ASSERT_TRUE(ToastShown());
    EXPECT_EQ(Toast()->txtInfor->text(), "That is not the right amount");
    EXPECT_EQ(Toast()->txtInfor->color(), Toast()->colorRed);
    EXPECT_TRUE(Asked(warnings, "PaymentFailed")) << "the customer's failed clip";
    EXPECT_EQ(npc->animNPC->lastState(), AnimType::PayIdle) << "and back to holding out its cash";
    // A second wrong tap while it shows is not stacked; the toast is gone after its 1.7 s.
    ASSERT_TRUE(Click("HUD/PanelCastPayment/Body/BtnOk"));
    EXPECT_EQ(hud().pointTxtInfor->childCount(), 1);
    // 1.5 s is still within the toast's 1.7 s; the next 0.3 s make 1.8 s and take it past the end.
    h.Seconds(1.5);
    EXPECT_TRUE(ToastShown());
    h.Seconds(0.3);
    EXPECT_FALSE(ToastShown());
    EXPECT_FALSE(gc().isCheckTxtInfor);
}

// --- card ---------------------------------------------------------------------------------------

TEST_F(Payment, TheTypedAmountIsReadWholeWithAPointWhateverTheLocale) {
    struct Case {
        const char* text;
        float value;
    };
    // Text that is not a number to its last character counts as 0 rather than as its leading part:
    // "12.5.3" is 0, not 12.5. "inf" and "nan" are in the list because the C library's own number
    // parsing accepts them.
    const Case cases[] = {{"12.5", 12.5f}, {"12.50", 12.5f}, {"12.49", 12.49f}, {"", 0.0f},   {"12.5.3", 0.0f},
                          {".", 0.0f},      {"007", 7.0f},     {".5", 0.5f},      {"5.", 5.0f}, {"1x", 0.0f},
                          {"12,5", 0.0f},   {"inf", 0.0f},     {"nan", 0.0f}};
    const char* comma = nullptr;
    // setlocale returns null for a locale that is not installed. The first one that works stays
    // set for the whole process, so the cases below are parsed under it.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    for (const Case& c : cases) EXPECT_EQ(PanelBankCard::ParseAmount(c.text), c.value) << '"' << c.text << '"';
    // The locale belongs to the process, so it is put back for the tests that follow. The loop
    // above uses EXPECT and not ASSERT, so a wrong value can't leave the test before this line.
    std::setlocale(LC_ALL, "C");
    if (!comma) GTEST_LOG_(INFO) << "no locale with a decimal comma installed; read in the C locale only";
}

TEST_F(Payment, TheCardTakesTheBillTypedAsTheBillAndRefusesTheRest) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    // "12.49" is one cent short, "125" is the bill without its point, and "" and "." read as 0.
    // None of them may pass for 12.50.
    const Case cases[] = {{"12.5", true}, {"12.50", true}, {"12.49", false}, {"", false}, {"12.5.3", false},
                          {"125", false}, {".", false}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Two prices, 2.49 + 10.01, make the 12.50 bill, so the terminal has to show the sum and
        // not a single item.
        NPC* npc = ServeUpToPayment({2.49f, 10.01f}, false);
        EXPECT_EQ(counter().txtCardPayment->text(), "$12.50") << "the terminal shows the bill";
        EXPECT_TRUE(Shown(counter().txtCardPayment));
        EXPECT_EQ(hud().panelBankCard->txtMoney->text(), "") << "the keypad opens empty";
        const float money = gc().moneyCurrent;
        Type(c.typed);
        // The keypad takes even a second point as typed; the amount is judged only when OK is
        // tapped.
        EXPECT_EQ(hud().panelBankCard->txtMoney->text(), c.typed);
        ASSERT_TRUE(Click("HUD/PanelBankCard/Body/BtnOk"));
        if (c.accepted) {
            EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 12.5f);
            EXPECT_EQ(counter().txtSalesRevenue->text(), "Total: $0.00");
            EXPECT_FALSE(Shown(hud().panelBankCard));
            EXPECT_FALSE(Shown(counter().txtCardPayment));
        } else {
            EXPECT_FLOAT_EQ(gc().moneyCurrent, money);
            EXPECT_EQ(hud().panelBankCard->strResult, c.typed) << "the typed text stays";
            EXPECT_EQ(hud().lastToastId, 0);
            EXPECT_TRUE(Shown(hud().panelBankCard));
            // Typing appends, so without this reset the retry after "12.49" would become
            // "12.4912.50", which reads as 0.
            ASSERT_TRUE(Click("HUD/PanelBankCard/Body/BtnReset"));
            EXPECT_EQ(hud().panelBankCard->txtMoney->text(), "");
            Type("12.50");
            ASSERT_TRUE(Click("HUD/PanelBankCard/Body/BtnOk"));
            EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 12.5f);
        }
        h.Seconds(2.0);
        EXPECT_TRUE(npc->isGoHome);
        h.Seconds(2.5);
    }
}

// Two deletes turn "1.25" into "1.", and "00" then makes "1.00". The keypad edits plain text, so a
// trailing point survives and typing goes on from it.
TEST_F(Payment, TheDeleteKeyTakesTheLastCharacterBack) {
    Start();
    ServeUpToPayment({1.0f}, false);
    ASSERT_TRUE(Click(KeyPath("x"))) << "on nothing typed";
    EXPECT_EQ(hud().panelBankCard->strResult, "");
    Type("1.25");
    ASSERT_TRUE(Click(KeyPath("x")));
    ASSERT_TRUE(Click(KeyPath("x")));
    EXPECT_EQ(hud().panelBankCard->txtMoney->text(), "1.");
    Type("00");
    EXPECT_EQ(hud().panelBankCard->strResult, "1.00");
}

TEST_F(Payment, TheKeyboardWorksTheKeypadAndLeavesTheCounter) {
    Start();
    ServeUpToPayment({2.25f}, false);
    auto& input = engine::InputEvents::Get();
    // The frame after each half lets the game see the key go down and come up again before the
    // next key starts.
    auto tap = [&](engine::KeyCode k) {
        input.KeyDown(k);
        h.Frames(1);
        input.KeyUp(k);
        h.Frames(1);
    };
    using K = engine::KeyCode;
    // The text goes 2, 2., 2.2, 2.29, back to 2.2, then 2.25, which covers the number row, the
    // numeric pad and Backspace in one entry.
    for (K k : {K::Alpha2, K::Period, K::Keypad2, K::Alpha9, K::Backspace, K::Alpha5}) tap(k);
    EXPECT_EQ(hud().panelBankCard->strResult, "2.25");
    const float money = gc().moneyCurrent;
    tap(K::Return);
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money + 2.25f);
    EXPECT_FALSE(Shown(hud().panelBankCard));
    tap(K::Q);
    EXPECT_FALSE(counter().isCheckOut);
    EXPECT_TRUE(CharacterControl::ins->gameObject()->activeSelf());
}

// --- a kill during a payment ----------------------------------------------------------------------

TEST_F(Payment, AKillBetweenThePaymentsWritesNeverCreditsTwice) {
    // Three items sold for 12.50 in all; recorded unpaid at half their prices, 6.25, which a
    // restart credits for goods carried out unpaid. Killed at each write of the payment, the
    // store must come back either paid (12.50, nothing unpaid) or unpaid (6.25 credited), never
    // both.
    int moments = 0;
    // Round 0 kills nothing, because the count is already 1 at its first write; it only learns how
    // many writes a payment makes. Rounds 1 up to that number then each kill at one of them, and
    // the break at the bottom ends the loop.
    for (int at = 0;; ++at) {
        SCOPED_TRACE("killed at write " + std::to_string(at));
        // Every round begins from the same stored state. The wallet holds 100, so the outcomes to
        // tell apart are 112.50 paid and 106.25 unpaid.
        SetStored();
        Start();
        ServeUpToPayment({2.5f, 5.0f, 5.0f}, false);
        int seen = 0;
        bool killed = false;
        counter().onUnflushedWrite = [&] {
            if (++seen != at) return;
            killed = true;
            gametest::KillPrefs(h.dataDir());
        };
        Type("12.5");
        ASSERT_TRUE(Click("HUD/PanelBankCard/Body/BtnOk"));
        if (at == 0) {
            moments = seen;
            ASSERT_GE(moments, 5) << "the day record, the wallet, the experience, the served count, the unpaid list";
            // The finished payment must survive a crash straight after the tap, with nothing left
            // on the unpaid list for the restart to credit.
            Crash();
            EXPECT_FLOAT_EQ(gc().moneyCurrent, 112.5f) << "paid, and nothing credited again";
            EXPECT_EQ(Unpaid(), 0u);
            EXPECT_FLOAT_EQ(gc().dataEndDay.income, 12.5f);
            continue;
        }
        // A round in which the chosen write never came would check an ordinary payment and prove
        // nothing about a kill.
        ASSERT_TRUE(killed);
        Crash();
        const float money = gc().moneyCurrent;
        // 110 lies between the two possible wallets, 106.25 and 112.50.
        const bool paid = money > 110.0f;
        EXPECT_FLOAT_EQ(money, paid ? 112.5f : 106.25f);
        EXPECT_EQ(Unpaid(), 0u);
        // The credit for goods carried out unpaid goes to the wallet alone; the day's income stays
        // 0.
        EXPECT_FLOAT_EQ(gc().dataEndDay.income, paid ? 12.5f : 0.0f);
        EXPECT_FALSE(paid) << "a kill before the flush keeps the old state whole";
        if (at >= moments) break;
    }
}

} // namespace
} // namespace countertest
