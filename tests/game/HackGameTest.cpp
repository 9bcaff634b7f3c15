// The developer panel on the shipped store: the floors of level and day, the wallet steps, the
// HUD switch, the skipped tutorial, and owning everything twice over.
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/PlayerPrefs.h"
#include "game/services/Config.h"
#include "game/ui/PanelHackGame.h"
#include "game/ui/PanelSetting.h"
#include "game/ui/Tutorial.h"
#include "game/world/BtnExpansion.h"
#include "game/world/Btn_Licenses.h"
#include "game/world/Licenses_Expansion_Store.h"
#include "game/world/PanelShop.h"
#include "tests/game/HudTestSupport.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Tovanix;
using engine::PlayerPrefs;

// Presses the developer panel's handlers on a running store and reads the result back from the
// live singletons, the HUD labels and the saved preferences. The constructor writes the starting
// wallet before the store loads it; StartWithPanel then loads the store, adds a panel and empties
// the error log, so later error checks cover the presses alone. Crash and Restart bring the store
// back from what was saved. The F10 test skips StartWithPanel, because there the build decides
// whether a panel exists.
class HackGame : public hudtest::HudStoreTest {
protected:
    HackGame() {
        // Has to precede Start. With the ads removed a start checks the wallet for shortages, and
        // 1000 money with 100 energy keeps the pack popups from opening over the HUD.
        PlayerPrefs::SetInt(Config::REMOVE_AD, 1);
        PlayerPrefs::SetFloat("SaveMoney", 1000.0f);
        PlayerPrefs::SetInt("SaveEnergy", 100);
    }
    // The panel as a developer build has it, on the running store.
    PanelHackGame& StartWithPanel() {
        Start();
        auto* hack = engine::GameObject::Create("PanelHackGame")->AddComponent<PanelHackGame>();
        h.Frames(1);
        errors.clear();
        return *hack;
    }
    static Licenses_Expansion_Store& tab() { return *PanelShop::ins->licenses; }
};

TEST_F(HackGame, LevelDayMoneyAndEnergyStepAndStopAtTheirFloors) {
    // Rows run as before, press, check. Their lambdas capture nothing and look the store up when
    // called, so the table can be built before StartWithPanel.
    struct Case {
        const char* name;
        std::function<void(PanelHackGame&)> press;
        std::function<void()> before;
        std::function<void()> check;
    };
    // The upward rows show the steps: 100 to 600 is 500 money, 5 to 105 is 100 energy. The
    // downward rows start with less than that, so 300 and 50 have to stop at 0 instead of going
    // negative. The day label is the index plus one: index 1 pressed up is 2 and reads "Day 3".
    const std::vector<Case> cases = {
        {"level 1 down", [](PanelHackGame& p) { p.OnClickbtnMinusStore(); }, [] { gc().levelStore = 1; },
         [] {
             EXPECT_EQ(gc().levelStore, 1);
             EXPECT_EQ(hud().txtLvCurrent->text(), "store lv1");
         }},
        {"level 3 down", [](PanelHackGame& p) { p.OnClickbtnMinusStore(); }, [] { gc().levelStore = 3; },
         [] { EXPECT_EQ(gc().levelStore, 2); }},
        {"level 2 up", [](PanelHackGame& p) { p.OnClickBtnPlusStore(); }, [] { gc().levelStore = 2; },
         [] {
             EXPECT_EQ(gc().levelStore, 3);
             EXPECT_EQ(hud().txtLvCurrent->text(), "store lv3");
         }},
        {"first day down", [](PanelHackGame& p) { p.OnClickBtnMinusDay(); }, [] { day().indexNewDay = 0; },
         [] {
             EXPECT_EQ(day().indexNewDay, 0);
             // With -1 as the default a missing key fails here; a default of 0 would pass for the
             // stored floor.
             EXPECT_EQ(PlayerPrefs::GetInt("SaveIndexNewDay", -1), 0);
             EXPECT_EQ(day().txtNewDay->text(), "Day 1");
         }},
        {"fourth day down", [](PanelHackGame& p) { p.OnClickBtnMinusDay(); }, [] { day().indexNewDay = 3; },
         [] { EXPECT_EQ(day().indexNewDay, 2); }},
        {"day up", [](PanelHackGame& p) { p.OnClickBtnPlusDay(); }, [] { day().indexNewDay = 1; },
         [] { EXPECT_EQ(day().txtNewDay->text(), "Day 3"); }},
        {"money down past 0", [](PanelHackGame& p) { p.OnClickBtnMinusMoney(); }, [] { gc().moneyCurrent = 300.0f; },
         [] { EXPECT_FLOAT_EQ(gc().moneyCurrent, 0.0f); }},
        {"money up", [](PanelHackGame& p) { p.OnClickBtnPlusMoney(); }, [] { gc().moneyCurrent = 100.0f; },
         [] { EXPECT_FLOAT_EQ(gc().moneyCurrent, 600.0f); }},
        {"energy down past 0", [](PanelHackGame& p) { p.OnClickBtnMinusEnergy(); }, [] { gc().energyCurrent = 50; },
         [] { EXPECT_EQ(gc().energyCurrent, 0); }},
        {"energy up", [](PanelHackGame& p) { p.OnClickBtnPlusEnergy(); }, [] { gc().energyCurrent = 5; },
         [] { EXPECT_EQ(gc().energyCurrent, 105); }},
    };
    PanelHackGame& hack = StartWithPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        gc().exp = 4.0f;
        c.press(hack);
        c.check();
    }
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The level and its emptied experience were flushed together.
    gc().levelStore = 5;
    gc().exp = 7.0f;
    hack.OnClickbtnMinusStore();
    EXPECT_FLOAT_EQ(gc().exp, 0.0f);
    // A crash keeps what was already flushed. The press took level 5 to 4 and experience 7 to 0,
    // and both must come back that way.
    Crash();
    EXPECT_EQ(gc().levelStore, 4);
    EXPECT_FLOAT_EQ(gc().exp, 0.0f);
}

TEST_F(HackGame, OwningEverythingBuysOnlyWhatIsNotOwnedAndASecondPressChangesNothing) {
    // Pressed before the catalogue was ever opened.
    PanelHackGame& hack = StartWithPanel();
    // The ownership loops would pass on an empty list without checking a single row.
    ASSERT_FALSE(tab().listBtnlicenses.empty());
    const std::size_t productsBefore = PanelShop::ins->listLicensesProduct.size();
    const float money = gc().moneyCurrent;

    hack.OnClickUnlockAllLicense();
    EXPECT_GT(PanelShop::ins->listLicensesProduct.size(), productsBefore);
    for (auto& row : tab().listBtnlicenses) EXPECT_TRUE(row->IsOwned()) << row->index;
    // Copies, so the second press is compared with the lists as the first one left them; a
    // reference would compare a list with itself.
    const auto products = PanelShop::ins->listLicensesProduct;
    const auto pets = PanelShop::ins->dataSaveGoodsInLicenses.listLicensesPet;
    // A set drops repeats: a list of A, B, B would give 2 against 3.
    EXPECT_EQ(std::set<GoodsType>(products.begin(), products.end()).size(), products.size()) << "no product twice";
    EXPECT_EQ(std::set<GoodsType>(pets.begin(), pets.end()).size(), pets.size()) << "no pet twice";
    hack.OnClickUnlockAllLicense();
    EXPECT_EQ(PanelShop::ins->listLicensesProduct, products);
    EXPECT_EQ(PanelShop::ins->dataSaveGoodsInLicenses.listLicensesPet, pets);

    hack.OnClickUnlockAllSection();
    for (auto& row : tab().listBtnExpansions) {
        if (row->hasWallSet) {
            EXPECT_EQ(row->statusUnlock, 1) << row->index;
        }
    }
    const int next = PlayerPrefs::GetInt(Licenses_Expansion_Store::kNextKey, 0);
    const int stage = gc().indexExpansionStore;
    // The stage is an index into listWall, so with six wall sets the last stage is 5. Casting
    // before the subtraction keeps the comparison signed.
    EXPECT_EQ(stage, int(gc().listWall.size()) - 1) << "the outermost wall set stands";
    hack.OnClickUnlockAllSection();
    EXPECT_EQ(PlayerPrefs::GetInt(Licenses_Expansion_Store::kNextKey, 0), next) << "not raised by a second press";
    EXPECT_EQ(gc().indexExpansionStore, stage);
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money) << "the developer pays nothing";
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Kept over a restart.
    Restart();
    for (auto& row : tab().listBtnlicenses) EXPECT_TRUE(row->IsOwned()) << row->index;
    EXPECT_EQ(PanelShop::ins->listLicensesProduct, products);
}

TEST_F(HackGame, SkippingTheTutorialEndsItAndHidesItsHints) {
    // Overrides the finished tutorial set by the base fixture, and must come before the store
    // loads.
    PlayerPrefs::SetInt("Tutorials", 0);
    PlayerPrefs::SetInt("SaveNumberTut", 3);
    PanelHackGame& hack = StartWithPanel();
    Tutorial* tut = Tutorial::Current();
    ASSERT_NE(tut, nullptr);
    hack.OnClickSkipTut();
    EXPECT_EQ(tut->tutComplete, 1);
    EXPECT_EQ(tut->numberTut, 0);
    // Both defaults differ from the expected value, 0 against 1 here and -1 against 0 below, so a
    // missing key cannot pass.
    EXPECT_EQ(PlayerPrefs::GetInt("Tutorials", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("SaveNumberTut", -1), 0);
    for (auto& panel : tut->listPanelTut) EXPECT_FALSE(Shown(panel)) << panel->name();
    EXPECT_FALSE(Shown(tut->handTut_10));
    EXPECT_FALSE(Shown(tut->arrowTut));
}

TEST_F(HackGame, TheHudSwitchHidesAndBringsBackWhatWasShown) {
    PanelHackGame& hack = StartWithPanel();
    ASSERT_TRUE(hud().canvasGroup);
    PanelSetting& settings = *hud().panelSetting;
    // Switching off hides the settings in both rounds, so switching on must recall how they were.
    // Code that simply reopened them would pass the first round and fail the second.
    for (bool settingsOpen : {true, false}) {
        SCOPED_TRACE(settingsOpen ? "settings open" : "settings closed");
        settings.gameObject()->SetActive(settingsOpen);
        hack.OnClickTurnOffUI();
        EXPECT_FLOAT_EQ(hud().canvasGroup->alpha(), 0.0f);
        EXPECT_FALSE(Shown(settings.gameObject()));
        hack.OnClickTurnOnUI();
        EXPECT_FLOAT_EQ(hud().canvasGroup->alpha(), 1.0f);
        EXPECT_EQ(Shown(settings.gameObject()), settingsOpen);
    }
}

TEST_F(HackGame, F10ShowsAndHidesTheWindowOverTheHud) {
    Start();
#if PETSHOP_DEV_TOOLS
    PanelHackGame* hack = engine::FindObjectOfType<PanelHackGame>(true);
    ASSERT_NE(hack, nullptr) << "a developer build has the panel";
    ASSERT_FALSE(Shown(hack->objPanel));
    for (bool shown : {true, false}) {
        // A frame down and a frame up make one full press, so the second round is a new press and
        // not the same key still held.
        engine::InputEvents::Get().KeyDown(PanelHackGame::kToggleKey);
        h.Frames(1);
        engine::InputEvents::Get().KeyUp(PanelHackGame::kToggleKey);
        h.Frames(1);
        EXPECT_EQ(Shown(hack->objPanel), shown);
    }
    hack->Toggle();
    ASSERT_TRUE(Shown(hack->objPanel));
    const float money = gc().moneyCurrent;
    EXPECT_TRUE(Tap("HUD/PanelHackGame/Window/BtnPlusMoney"));
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money + float(PanelHackGame::kMoneyStep));
    EXPECT_TRUE(Tap("HUD/PanelHackGame/Window/BtnMinusHUD"));
    // The window lies under the HUD in the hierarchy, yet must keep an alpha of 1 while the HUD's
    // is 0; otherwise the switch would hide the button that brings the HUD back.
    EXPECT_FLOAT_EQ(engine::CanvasGroup::Effective(hud().btnShop->gameObject()).alpha, 0.0f);
    EXPECT_FLOAT_EQ(engine::CanvasGroup::Effective(hack->objPanel.Get()).alpha, 1.0f) << "its own buttons stay in sight";
    EXPECT_TRUE(Tap("HUD/PanelHackGame/Window/BtnPlusHUD"));
    Tap("HUD/PanelHackGame/Window/BtnClose");
    EXPECT_FALSE(Shown(hack->objPanel));
#else
    EXPECT_EQ(engine::FindObjectOfType<PanelHackGame>(true), nullptr) << "a player's build has no developer panel";
#endif
}

} // namespace
