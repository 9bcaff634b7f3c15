// The wallet, the level, the store's status and the boosts of the hub.
#include "GameSceneSupport.h"

#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace gametest;

namespace {

// Checks the hub's money, energy, level, open or closed state and boosts by calling its methods on
// a running scene, then reading back fields, HUD texts and stored keys. Crash() reloads the scene
// with only flushed writes kept, which is how a test tells a saved value from one held in memory.
// Boost tests instead push the day clock over the end of the day and look at what is left.
class GameWallet : public ::testing::Test, public GameSceneTest {
protected:
    // Each test starts as a first run: $300, 100 energy, level 1, a closed store and a customer
    // cap of 4.
    void SetUp() override { LoadAndStart(); }

    // Runs the open day clock up to just before `clock` and then a little past it.
    void RunClockPast(float clock) {
        // Starts short of the mark so that the running clock crosses it itself; setting the time
        // past it would skip the crossing.
        day().currentTime = clock - 10.0f;
        day().isNewDay = true;
        h.Seconds(0.5);
    }
};

// The branch is taken before rounding: 9.999 is below ten, so it keeps two decimals and rounds to
// "$10.00". From ten up the cents are cut, so 123.99 gives "$123".
TEST(GameMoneyText, WholeDollarsFromTenUpCentsBelow) {
    struct Case {
        float money;
        const char* text;
    } cases[] = {
        {0.0f, "$0.00"}, {9.5f, "$9.50"}, {9.999f, "$10.00"}, {10.0f, "$10"}, {10.5f, "$10"}, {123.99f, "$123"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameController::MoneyText(c.money), c.text) << c.money;
}

TEST_F(GameWallet, OnlyGainsAboveFiveCentsAndEveryLossFloat) {
    struct Case {
        float delta;
        bool floats;
    } cases[] = {{0.0f, false}, {0.05f, false}, {0.06f, true}, {-0.01f, true}, {-3.0f, true}};
    for (const Case& c : cases) {
        // Compared as a difference, since the starting grant has already left one floating text.
        int before = FloatingTexts();
        gc().UpdateMoney(c.delta);
        EXPECT_EQ(FloatingTexts() - before, c.floats ? 1 : 0) << c.delta;
        if (c.floats) {
            EXPECT_FLOAT_EQ(LastFloating(), c.delta);
        }
    }
}

TEST_F(GameWallet, ADebitBeyondTheWalletLeavesExactlyZero) {
    gc().UpdateMoney(-500.0f);
    EXPECT_EQ(gc().moneyCurrent, 0.0f);
    EXPECT_EQ(hud().txtMoneyCurrent->text(), "$0.00");
    // The -1 default makes a missing key fail instead of passing as zero.
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("SaveMoney", -1.0f), 0.0f);
    gc().UpdateEnergy(-95);
    // 100 - 95 leaves 5, and taking 10 more stops at 0 rather than -5.
    gc().UpdateEnergy(-10);
    EXPECT_EQ(gc().energyCurrent, 0);
    EXPECT_EQ(hud().txtEnergyCurrent->text(), "0");
    Crash(); // an emptied wallet stays empty: it is not a first run again
    EXPECT_EQ(gc().moneyCurrent, 0.0f);
    EXPECT_EQ(gc().energyCurrent, 0);
}

TEST_F(GameWallet, ANonFiniteOrOverflowingAmountNeverWipesTheWallet) {
    const float start = gc().moneyCurrent;
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        gc().UpdateMoney(bad);
        EXPECT_EQ(gc().moneyCurrent, start) << bad;
    }
    gc().UpdateMoney(3e38f);
    // Each amount is finite, but the sum of about 6e38 exceeds the float maximum of about 3.4e38.
    // Only finiteness is checked, not which value the wallet keeps.
    gc().UpdateMoney(3e38f);
    EXPECT_TRUE(std::isfinite(gc().moneyCurrent));
    EXPECT_TRUE(std::isfinite(engine::PlayerPrefs::GetFloat("SaveMoney")));
}

TEST_F(GameWallet, WalletChangesSurviveACrashUnflushedWritesDoNot) {
    // Each write is the last flush before its crash, so each proves its own.
    gc().UpdateMoney(25.25f);
    // Must come after the wallet update, whose flush could otherwise carry this write to disk too.
    gc().SetExpansionStore(1); // stored without a flush
    Crash();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 325.25f);
    EXPECT_EQ(gc().indexExpansionStore, 0); // proves the crash dropped what was not flushed

    gc().UpdateEnergy(7);
    gc().SetExpansionStore(1);
    Crash();
    EXPECT_EQ(gc().energyCurrent, 107);
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 325.25f);
    EXPECT_EQ(gc().indexExpansionStore, 0);
}

TEST_F(GameWallet, LevelUpIsStoredAtOnceAndOpensThePopup) {
    // Non-zero experience first, so the zero after the level-up shows a real reset.
    hud().SetExp(4);
    gc().UpdateLevelStore();
    EXPECT_EQ(gc().levelStore, 2);
    EXPECT_EQ(gc().exp, 0.0f);
    EXPECT_EQ(hud().txtLvCurrent->text(), "store lv2");
    EXPECT_TRUE(Shown(hud().panelLevelUp->gameObject()));
    EXPECT_EQ(hud().panelLevelUp->openCount, 1);
    Crash();
    EXPECT_EQ(gc().levelStore, 2);
    EXPECT_EQ(gc().exp, 0.0f);
}

TEST_F(GameWallet, SignTapsOpenThenCloseAndTheClockKeepsRunning) {
    gc().statusStore += 1;
    gc().SetStatusStore();
    EXPECT_EQ(gc().statusStore, 1);
    EXPECT_TRUE(day().isNewDay);
    EXPECT_NEAR(SignYaw(), -90.0f, 0.01f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveStatusStore"), 1);

    // The caller only adds one; SetStatusStore turns the 2 back into 0, and 0 is what gets stored.
    gc().statusStore += 1; // passes through 2
    gc().SetStatusStore();
    EXPECT_EQ(gc().statusStore, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveStatusStore", -1), 0);
    EXPECT_NEAR(SignYaw(), 90.0f, 0.01f);
    float clock = day().currentTime;
    h.Seconds(1.0);
    EXPECT_GT(day().currentTime, clock);
}

TEST_F(GameWallet, ClosingAfterTheTutorialShowsTheClosedNotice) {
    tut().tutComplete = 1;
    gc().statusStore = 0;
    gc().SetStatusStore();
    EXPECT_TRUE(StripShown());
    EXPECT_EQ(ShownLine(), InforNewDay::kLineStoreClosed);
}

TEST_F(GameWallet, BoostsEndAtNineButTheMascotAndKeysWaitForTheNewDay) {
    gc().OnClickX2Speed();
    gc().OnClickX2CustomerNPC();
    EXPECT_FLOAT_EQ(day().timeConfig, 10.0f);
    EXPECT_EQ(gc().numberNPCMax, 8);
    RunClockPast(InforNewDay::kEndOfDaySeconds);
    EXPECT_FLOAT_EQ(day().timeConfig, 5.0f);
    EXPECT_FLOAT_EQ(gc().speedNpc, 2.0f);
    EXPECT_FALSE(gc().isX2Speed);
    EXPECT_EQ(gc().numberNPCMax, 4);
    EXPECT_FALSE(gc().isX2Customer);
    EXPECT_TRUE(Shown(gc().npcMascot->gameObject()));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveX2Speed"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveX2Customer"), 1);
}

// The boost adds 4 to the cap and its end takes 4 away, while each pile costs one. With two piles
// that is 8 - 2 = 6, then 2; with five it is 3, then 0 because the cap does not go negative.
TEST_F(GameWallet, CustomerBoostEndKeepsWhatPilesOnTheFloorTakeFromTheCap) {
    struct Case {
        int piles;
        int capDuringBoost;
        int capAfter;
    } cases[] = {{0, 8, 4}, {2, 6, 2}, {5, 3, 0}};
    for (const Case& c : cases) {
        gc().OnClickX2CustomerNPC();
        for (int i = 0; i < c.piles; ++i) gc().SpawnGarbage(0, float(i), 0.0f, 0.0f);
        EXPECT_EQ(gc().numberNPCMax, c.capDuringBoost) << c.piles;
        RunClockPast(InforNewDay::kEndOfDaySeconds);
        EXPECT_EQ(gc().numberNPCMax, c.capAfter) << c.piles;
        // Clean up for the next case.
        for (auto& pile : gc().listGarbage) pile->gameObject()->SetActive(false);
        gc().listGarbage.clear();
        // The next case needs the cap back at 4, or its boosted figure would be off.
        day().ResetDay();
    }
}

TEST_F(GameWallet, ASixthPileIsRefusedAndLeavesTheCapAlone) {
    for (int i = 0; i < 5; ++i) gc().SpawnGarbage(0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(gc().numberNPCMax, 0);
    // At 0 a wrongly deducted sixth pile could not show, because the cap stops there; 3 would drop
    // to 2.
    gc().numberNPCMax = 3;
    gc().SpawnGarbage(0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(gc().listGarbage.size(), 5u);
    EXPECT_EQ(gc().numberNPCMax, 3);
}

} // namespace
