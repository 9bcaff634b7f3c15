// The game scene's start-up: the managers' start order, the first run against a restored run,
// and what each stored key of the hub brings back.
#include "GameSceneSupport.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>

using namespace gametest;

namespace probe {

// Stands where the saved world starts (named so the start order finds it) and notes what the
// managers before it have set up by then.
class DataInGame : public engine::Component {
    ENGINE_COMPONENT(DataInGame)
    static inline float skyHoursLeft = -100.0f;
    static inline int customerCap = -1;
    static inline float money = -1.0f;
    static inline bool gcStarted = false;

    void Start() override {
        skyHoursLeft = Sky::ins->timer;
        customerCap = GameController::ins->numberNPCMax;
        money = GameController::ins->moneyCurrent;
        gcStarted = GameController::ins->started();
    }
};

} // namespace probe

namespace {

class GameStartup : public ::testing::Test, public GameSceneTest {
protected:
    void SetUp() override {
        probe::DataInGame::skyHoursLeft = -100.0f;
        probe::DataInGame::customerCap = -1;
        probe::DataInGame::money = -1.0f;
        probe::DataInGame::gcStarted = false;
    }
};

TEST_F(GameStartup, ManagersStartSkyThenDayClockThenHubThenSavedWorld) {
    ExtraBuilder() = [](engine::Scene&) { engine::GameObject::Create("Saved")->AddComponent<probe::DataInGame>(); };
    // An open store on the second day at 06:30: re-opening it at start asks the day clock for
    // the morning hire offer, which needs the day index and the clock already loaded.
    engine::PlayerPrefs::SetInt("SaveStatusStore", 1);
    engine::PlayerPrefs::SetInt("SaveX2Customer", 1);
    engine::PlayerPrefs::SetFloat("SaveMoney", 42.0f);
    SaveDay(1, InforNewDay::GetTimeOfDay(6, 30));
    LoadAndStart();

    // The day clock drew the first sky after the sky had its end of day: 14.5 hours left.
    EXPECT_FLOAT_EQ(probe::DataInGame::skyHoursLeft, 14.5f);
    // The saved world starts after the hub: it sees the boosted cap and the loaded wallet.
    EXPECT_TRUE(probe::DataInGame::gcStarted);
    EXPECT_EQ(probe::DataInGame::customerCap, 8);
    EXPECT_FLOAT_EQ(probe::DataInGame::money, 42.0f);
    // The hub re-opened the store after the day clock had loaded day index 1 and 06:30.
    EXPECT_TRUE(Shown(hud().panelHireCashier->gameObject()));
    EXPECT_TRUE(day().isHireCashier);
}

TEST_F(GameStartup, MorningOfferNeedsTheLoadedDayIndex) {
    // Same open store at 06:30, but on the first day: no offer. Guards against the test above
    // passing for a reason other than the order.
    engine::PlayerPrefs::SetInt("SaveStatusStore", 1);
    SaveDay(0, InforNewDay::GetTimeOfDay(6, 30));
    LoadAndStart();
    EXPECT_FALSE(Shown(hud().panelHireCashier->gameObject()));
}

TEST_F(GameStartup, FirstRunGrantsTheStartingWalletAndAClosedStore) {
    LoadAndStart();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 300.0f);
    EXPECT_EQ(gc().energyCurrent, 100);
    EXPECT_EQ(gc().levelStore, 1);
    EXPECT_FLOAT_EQ(gc().exp, 0.0f);
    EXPECT_EQ(gc().statusStore, 0);
    EXPECT_EQ(gc().indexExpansionStore, 0);
    EXPECT_EQ(gc().numberNPCMax, 4);
    EXPECT_EQ(hud().txtMoneyCurrent->text(), "$300");
    EXPECT_EQ(hud().txtEnergyCurrent->text(), "100");
    EXPECT_EQ(hud().txtLvCurrent->text(), "store lv1");
    ASSERT_EQ(FloatingTexts(), 1); // the 300 is shown as a gain
    EXPECT_FLOAT_EQ(LastFloating(), 300.0f);
    EXPECT_NEAR(SignYaw(), 90.0f, 0.01f);
    EXPECT_TRUE(Shown(gc().listWall[0].Get()));
    EXPECT_FALSE(Shown(gc().listWall[1].Get()));
    // Granted and already on disk.
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("SaveMoney"), 300.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveEnergy"), 100);
    EXPECT_EQ(day().txtNewDay->text(), "Day 1");
    EXPECT_EQ(day().txtTimeCurrent->text(), "06:00 AM");
}

TEST_F(GameStartup, RestoredRunBringsBackEverythingTheHubSaved) {
    LoadAndStart();
    gc().UpdateMoney(-50.5f);
    gc().UpdateEnergy(-30);
    gc().UpdateLevelStore();
    hud().SetExp(3);
    gc().statusStore = 1;
    gc().SetStatusStore();
    gc().SetExpansionStore(2);
    gc().OnClickX2Speed();
    gc().OnClickX2CustomerNPC();
    Restart();

    EXPECT_FLOAT_EQ(gc().moneyCurrent, 249.5f);
    EXPECT_EQ(FloatingTexts(), 0); // a restored wallet is no gain
    EXPECT_EQ(hud().txtMoneyCurrent->text(), "$249");
    EXPECT_EQ(gc().energyCurrent, 70);
    EXPECT_EQ(gc().levelStore, 2);
    EXPECT_FLOAT_EQ(gc().exp, 3.0f);
    EXPECT_EQ(hud().txtLvCurrent->text(), "store lv2");
    EXPECT_EQ(gc().statusStore, 1);
    EXPECT_TRUE(day().isNewDay);
    EXPECT_NEAR(SignYaw(), -90.0f, 0.01f);
    EXPECT_FALSE(StripShown());
    EXPECT_EQ(gc().indexExpansionStore, 2);
    EXPECT_FALSE(Shown(gc().listWall[0].Get()));
    EXPECT_TRUE(Shown(gc().listWall[2].Get()));
    EXPECT_FLOAT_EQ(day().timeConfig, 10.0f);
    EXPECT_FLOAT_EQ(gc().speedNpc, 6.0f);
    EXPECT_EQ(gc().numberNPCMax, 8);
    EXPECT_TRUE(Shown(gc().npcMascot->gameObject()));
}

TEST_F(GameStartup, StoredHiresPutStaffOnDutyAndLockTheirButtons) {
    engine::PlayerPrefs::SetInt("SaveHireCashier", 1);
    engine::PlayerPrefs::SetInt("SaveHireCashierNpc", 2);
    engine::PlayerPrefs::SetInt("SaveHireCashierSkin", 3);
    engine::PlayerPrefs::SetInt("SaveCleaningStaff", 1);
    engine::PlayerPrefs::SetInt("SaveCleanerNpc", 1);
    engine::PlayerPrefs::SetInt("SaveCleanerSkin", 4);
    LoadAndStart();
    NPCSalesperson* cashier = gc().npcSalesperson.Get();
    EXPECT_TRUE(Shown(cashier->gameObject()));
    EXPECT_EQ(cashier->idNpc, 2);
    EXPECT_EQ(cashier->idSkin, 3);
    EXPECT_EQ(cashier->transform()->position(), engine::Vector3(-7.0f, 0.0f, 0.0f));
    EXPECT_FALSE(day().btnHireCashier->interactable());
    NPCCleaningStaff* cleaner = gc().npcCleaningStaff.Get();
    EXPECT_TRUE(Shown(cleaner->gameObject()));
    EXPECT_EQ(cleaner->idNpc, 1);
    EXPECT_EQ(cleaner->idSkin, 4);
    EXPECT_EQ(cleaner->resetCount, 1);
    EXPECT_FALSE(day().btnHireCleaner_1->interactable());
    EXPECT_FALSE(day().btnHireCleaner_3->interactable());
}

TEST_F(GameStartup, DayReportIsKeptAcrossACrashAndAnUnreadableOneIsIgnored) {
    LoadAndStart();
    gc().dataEndDay.income = 12.5f;
    gc().dataEndDay.satisfiedCustomers = 3;
    gc().SaveDataEndDay();
    Crash(); // the save flushes, so a crash keeps it
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 12.5f);
    EXPECT_EQ(gc().dataEndDay.satisfiedCustomers, 3);

    engine::PlayerPrefs::SetString("SaveDataEndDay", "{not json");
    Restart();
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 0.0f); // the scene's record stays
    EXPECT_FALSE(warnings.empty());
}

TEST_F(GameStartup, DeveloperReloadKeyOnlyInDeveloperBuilds) {
    LoadAndStart();
    GameController* before = GameController::ins;
    before->isLockPlayer = true; // lives only in this scene's memory
    engine::InputEvents::Get().KeyDown(engine::KeyCode::P);
    h.Frames(3);
    engine::InputEvents::Get().KeyUp(engine::KeyCode::P);
    h.Frames(1);
#ifdef PETSHOP_DEV_TOOLS
    EXPECT_FALSE(GameController::ins->isLockPlayer);
#else
    EXPECT_EQ(GameController::ins, before);
    EXPECT_TRUE(GameController::ins->isLockPlayer);
#endif
}

} // namespace
