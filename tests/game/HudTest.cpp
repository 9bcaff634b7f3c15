// The HUD of the shipping store, played through the event system: its buttons sit above the
// on-screen controls and do what they say, the boosts and the cashier hire are free once and then
// for a video, every popup holds the world's taps while it is open and has a way out.
#include "tests/game/HudTestSupport.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTest.h"
#include "game/people/CheckOut.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelBankCard.h"
#include "game/people/PanelCastPayment.h"
#include "game/people/PanelService.h"
#include "game/ui/PanelChangePrice.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelEnergyPack.h"
#include "game/ui/PanelGift.h"
#include "game/ui/PanelGiftVali.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelIAP.h"
#include "game/ui/PanelLevelUp.h"
#include "game/ui/PanelMoneyPack.h"
#include "game/ui/PanelNpcVipTip.h"
#include "game/ui/PanelOutOfEnergy.h"
#include "game/ui/PanelOutOfMoney.h"
#include "game/ui/PanelRateUs.h"
#include "game/ui/PanelRemoveADS.h"
#include "game/ui/PanelSetting.h"
#include "game/ui/PanelStarterPack.h"
#include "game/ui/PanelStoreEmployee.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/ShowInforItems.h"
#include "game/ui/ShowInforPet.h"
#include "game/ui/Tutorial.h"
#include "game/world/DeliveryTime.h"
#include "game/world/PanelSellShelves.h"
#include "game/world/PanelShop.h"

#include <functional>
#include <string>
#include <vector>

namespace hudtest {
namespace {

using namespace Tovanix;
using engine::UiTest;

// Plays the store's HUD mostly by tapping buttons by path, then checks which panels show, whether
// the world's taps are held (isClickUI) and what the game state and saved marks became.
// Preferences are written before Start because the store reads them while loading, and a Crash
// afterwards shows which marks were flushed. The video tests need a fixed order: NewRun where runs
// repeat, preferences, Start, MakeAds, the tap, then WatchVideo. Tests that open the catalogue
// close it through this path, so the next step starts with the HUD uncovered.
constexpr const char* kShopExit = "HUD/PanelShop/Window/Tabs/BtnExit";

class Hud : public HudStoreTest {
protected:
    static CheckOut& counter() { return *CheckOut::ins; }
    static bool CatalogueOpen() { return Shown(hud().panelShop->objPanelShop.Get()); }
    static NPCSalesperson& cashier() { return *gc().npcSalesperson; }
    // Picks a badge of the hire button by child position: 1 is the video badge, 2 the free one.
    // Reordering the button's children breaks the tests that use it.
    static engine::GameObject* Badge(int child) {
        return hud().btnHireCashier->transform()->GetChild(child)->gameObject();
    }
};

TEST_F(Hud, EveryRegistryFieldIsFilled) {
    Start();
    UIInGame& u = hud();
    // Each field is reduced to a bool beside its name, so one run reports every unfilled field by
    // name instead of stopping at the first.
    const std::vector<std::pair<const char*, bool>> fields = {
        {"panelCastPayment", bool(u.panelCastPayment)},     {"panelBankCard", bool(u.panelBankCard)},
        {"panelChangePrice", bool(u.panelChangePrice)},     {"panelShop", bool(u.panelShop)},
        {"showInforItems", bool(u.showInforItems)},         {"showInforPet", bool(u.showInforPet)},
        {"panelEndDay", bool(u.panelEndDay)},               {"panelSetting", bool(u.panelSetting)},
        {"panelSellShelves", bool(u.panelSellShelves)},     {"tutorial", bool(u.tutorial)},
        {"panelLevelUp", bool(u.panelLevelUp)},             {"panelNpcVipTip", bool(u.panelNpcVipTip)},
        {"panelHireCashier", bool(u.panelHireCashier)},     {"panelService", bool(u.panelService)},
        {"panelRateUs", bool(u.panelRateUs)},               {"panelRemoveADS", bool(u.panelRemoveADS)},
        {"panelIAP", bool(u.panelIAP)},                     {"panelOutOfMoney", bool(u.panelOutOfMoney)},
        {"panelOutOfEnergy", bool(u.panelOutOfEnergy)},     {"panelMoneyPack", bool(u.panelMoneyPack)},
        {"panelEnergyPack", bool(u.panelEnergyPack)},       {"panelWelcomePack", bool(u.panelWelcomePack)},
        {"panelStoreEmployee", bool(u.panelStoreEmployee)}, {"panelGift", bool(u.panelGift)},
        {"panelStarterPack", bool(u.panelStarterPack)},     {"panelGiftVali", bool(u.panelGiftVali)},
        {"pointTxtInfor", bool(u.pointTxtInfor)},           {"txtInforWrongPref", bool(u.txtInforWrongPref)},
        {"btnPlusMoney", bool(u.btnPlusMoney)},             {"btnPlusEnergy", bool(u.btnPlusEnergy)},
        {"panelLoading", bool(u.panelLoading)},
    };
    for (const auto& [name, set] : fields) EXPECT_TRUE(set) << name;
    EXPECT_EQ(PanelSetting::ins, u.panelSetting.Get()) << "reachable before it is first opened";
    EXPECT_FLOAT_EQ(u.breakTimeInter, 4.0f);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The look field of the controls covers the whole screen: every HUD button must be the first
// thing under its own centre.
TEST_F(Hud, HudButtonsTakeTheirTapsOverTheControls) {
    Start();
    // These widgets show only in certain states of the game, so they are switched on by hand; a
    // hidden button could not be found under its own centre.
    day().panelInforEndDay->SetActive(true);
    for (auto* b : {hud().btnX2Speed.Get(), hud().btnCustomer.Get(), day().btnEndDay.Get()})
        b->gameObject()->SetActive(true);
    hud().salePerson->SetActive(true);
    // The delivery widget shows whenever an order is on its way.
    Tovanix::DeliveryTime::ins->imgInforDeliveryTime->gameObject()->SetActive(true);
    h.Frames(1);
    for (const char* path : {"HUD/BtnX2Speed", "HUD/BtnCustomer", "HUD/SalePerson/BtnHireCashier",
                             "HUD/InforStrip/BtnEndDay", "HUD/TopBar/BtnPlusMoney", "HUD/TopBar/BtnPlusEnergy",
                             "HUD/BtnShop", "HUD/BtnSetting", "HUD/BtnService"}) {
        SCOPED_TRACE(path);
        engine::GameObject* button = UiTest::FindAny(path);
        ASSERT_NE(button, nullptr);
        auto at = UiTest::ScreenPointOf(path);
        ASSERT_TRUE(at.has_value());
        engine::GameObject* hit = UiTest::WhatIsAt(*at);
        ASSERT_NE(hit, nullptr);
        // The topmost thing may be a child of the button, such as its label, so the walk climbs
        // from the hit to the root and accepts the button anywhere on the way. A hit on an overlay
        // beside the button never meets it and fails with the overlay's name.
        bool own = false;
        for (engine::Transform* t = hit->transform(); t; t = t->parent()) own = own || t->gameObject() == button;
        EXPECT_TRUE(own) << "covered by " << hit->name();
    }
}

TEST_F(Hud, ShopButtonOpensTheCatalogueOnlyAtStepZeroOrAboveNine) {
    // The steps sit on both edges of the closed range: 0 opens, 1 and 9 do not, 10 opens again.
    struct Case {
        int step;
        bool opens;
    } cases[] = {{0, true}, {1, false}, {9, false}, {10, true}, {40, true}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        hud().tutorial->numberTut = c.step;
        // Tap reports a failure if the button refuses it, so in the closed range too the button
        // must take the tap and the catalogue still stay shut.
        Tap("HUD/BtnShop");
        EXPECT_EQ(CatalogueOpen(), c.opens);
        EXPECT_EQ(player().isClickUI, c.opens) << "the world's taps";
        EXPECT_EQ(Shown(hud().uiControll), !c.opens) << "the controls";
        if (c.opens) {
            EXPECT_TRUE(Shown(hud().panelShop->listPageObj[0])) << "the products page";
            Refused("HUD/BtnService");
            // Closes the catalogue so that the next step's result is not left over from this one.
            Tap(kShopExit);
            EXPECT_FALSE(player().isClickUI);
        }
    }
}

TEST_F(Hud, PlusButtonsOpenTheRewardPage) {
    Start();
    for (const char* path : {"HUD/TopBar/BtnPlusMoney", "HUD/TopBar/BtnPlusEnergy"}) {
        SCOPED_TRACE(path);
        Tap(path);
        ASSERT_TRUE(CatalogueOpen());
        const auto& pages = hud().panelShop->listPageObj;
        // Exactly the page at index 3 may show. The check after the loop ties that page to
        // panelIAP, so a reordered page list fails as well.
        for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(Shown(pages[i]), i == 3) << "page " << i;
        EXPECT_EQ(hud().panelIAP->gameObject(), pages[3].Get());
        EXPECT_TRUE(player().isClickUI);
        EXPECT_FALSE(Shown(hud().uiControll));
        EXPECT_FALSE(Shown(hud().btnShop));
        Tap(kShopExit);
        EXPECT_FALSE(player().isClickUI);
        EXPECT_TRUE(Shown(hud().btnShop));
    }
}

TEST_F(Hud, FirstSpeedBoostIsFreeAndItsMarkSurvivesACrash) {
    SaveDay(3, InforNewDay::GetTimeOfDay(10, 0));
    Start();
    ASSERT_TRUE(Shown(hud().btnX2Speed));
    // Child 2 of the button is the free badge and child 1 the video badge, the same order as on
    // the hire button.
    EXPECT_TRUE(hud().btnX2Speed->transform()->GetChild(2)->gameObject()->activeSelf()) << "the free badge";
    Tap("HUD/BtnX2Speed");
    EXPECT_TRUE(gc().isX2Speed);
    EXPECT_FLOAT_EQ(day().timeConfig, 10.0f);
    EXPECT_FALSE(Shown(hud().btnX2Speed));
    Crash();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(UIInGame::kKeyFirstX2Speed, 0), 1) << "flushed at once";
    // Reads the badge's own switch, so the result does not depend on whether the button above it
    // is showing after the restart.
    EXPECT_TRUE(hud().btnX2Speed->transform()->GetChild(1)->gameObject()->activeSelf()) << "now the video badge";
}

TEST_F(Hud, TheHudHireIsFreeOnceAndLastsTheDay) {
    SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
    Start();
    // Puts the player at the counter, which is what brings up the hire offer checked next.
    counter().HitCheckOut();
    h.Frames(1);
    ASSERT_TRUE(Shown(hud().salePerson));
    EXPECT_FALSE(Badge(1)->activeSelf());
    EXPECT_TRUE(Badge(2)->activeSelf()) << "free";
    Tap("HUD/SalePerson/BtnHireCashier");
    EXPECT_TRUE(Shown(cashier().gameObject()));
    EXPECT_FALSE(Shown(hud().salePerson));
    // Waits at most 600 frames and stops as soon as the cashier works. If it never arrives the
    // loop still ends, and the counter check below reports it.
    for (int i = 0; i < 600 && !cashier().isWorking; ++i) h.Frames(1); // its walk to the counter
    EXPECT_FALSE(counter().isCheckOut) << "the cashier takes the counter; the player is back in the store";
    EXPECT_TRUE(Shown(player().gameObject()));
    EXPECT_TRUE(Shown(hud().uiControll));
    // Two things are kept apart here: the hire itself is not saved, so the cashier is gone after
    // the crash below, while the mark that the free hire was used is saved and turns the next
    // offer into a video.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SaveHireCashier")) << "a HUD hire is not re-created";

    Crash();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(UIInGame::kKeyFirstHireCashier, 0), 1) << "flushed at once";
    EXPECT_FALSE(Shown(cashier().gameObject())) << "gone after a restart on the same day";
    counter().HitCheckOut();
    h.Frames(1);
    EXPECT_TRUE(Badge(1)->activeSelf()) << "the next hire is for a video";
    EXPECT_FALSE(Badge(2)->activeSelf());
}

class HudVideo : public Hud {
protected:
    // A fresh game on a fresh store, with the ad stand-ins as a new process has them.
    void NewRun() {
        // There is no store to restart on the first pass. The old store goes first, then the
        // callbacks it left in the pump and the queue, so that none of them can reach the next
        // run. Preferences are wiped after that, which also removes the finished tutorial set by
        // the fixture's constructor, so it is written again.
        if (UIInGame::ins) h.Restart();
        sdk::Pump::Clear();
        MainThreadDispatcher::ClearQueue();
        ads_test::ResetAdStandIns();
        services_test::ResetServices();
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
    }
};

TEST_F(HudVideo, LaterSpeedBoostsAndEveryCustomerBoostTakeAVideo) {
    struct Case {
        const char* path;
        const char* placement;
        bool rewarded;
    } cases[] = {
        {"HUD/BtnX2Speed", "X2Speed", true},
        {"HUD/BtnX2Speed", "X2Speed", false},
        {"HUD/BtnCustomer", "X2Customer", true},
        {"HUD/BtnCustomer", "X2Customer", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.path << (c.rewarded ? " watched" : " closed early"));
        NewRun();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        // Marks the free speed boost as used; without it the speed rows would get their boost with
        // no video. The customer rows do not depend on it.
        engine::PlayerPrefs::SetInt(UIInGame::kKeyFirstX2Speed, 1);
        SaveDay(3, InforNewDay::GetTimeOfDay(10, 0));
        Start();
        MakeAds(c.rewarded);
        const bool speed = std::string(c.path) == "HUD/BtnX2Speed";
        engine::GameObject* button = UiTest::FindAny(c.path);
        ASSERT_TRUE(Shown(button));
        Tap(c.path);
        ASSERT_TRUE(sdk::MediationAds::IsShowing()) << "no boost without the video";
        EXPECT_EQ(sdk::MediationAds::ShowingPlacement(), c.placement);
        // Checked while the video is still showing: the boost may come from the finished video,
        // not from the tap.
        EXPECT_FALSE(speed ? gc().isX2Speed : gc().isX2Customer);
        WatchVideo();
        // The same line covers both outcomes: a watched video must turn the boost on, one closed
        // early must leave it off.
        EXPECT_EQ(speed ? gc().isX2Speed : gc().isX2Customer, c.rewarded);
        if (!speed) {
            EXPECT_EQ(gc().numberNPCMax, c.rewarded ? GameController::kCustomerCapBoosted : GameController::kCustomerCap);
        }
        EXPECT_EQ(Shown(button), !c.rewarded) << "a video not watched leaves the button";
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST_F(HudVideo, TheSecondHudHireTakesAVideo) {
    for (bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "watched" : "closed early");
        NewRun();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt(UIInGame::kKeyFirstHireCashier, 1);
        SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
        Start();
        MakeAds(rewarded);
        counter().HitCheckOut();
        h.Frames(1);
        Tap("HUD/SalePerson/BtnHireCashier");
        ASSERT_TRUE(sdk::MediationAds::IsShowing());
        EXPECT_EQ(sdk::MediationAds::ShowingPlacement(), "HireCashier");
        WatchVideo();
        // The wait is skipped when the video was closed early, since no cashier is coming and it
        // would run through all 600 frames.
        for (int i = 0; i < 600 && rewarded && !cashier().isWorking; ++i) h.Frames(1); // its walk to the counter
        EXPECT_EQ(Shown(cashier().gameObject()), rewarded);
        EXPECT_EQ(Shown(hud().salePerson), !rewarded);
        // A video closed early leaves the player at the counter with the offer still up; a watched
        // one hands the counter to the cashier.
        EXPECT_EQ(counter().isCheckOut, !rewarded);
    }
}

TEST_F(HudVideo, AVideoEndingAfterTheStoreIsGoneGrantsNothing) {
    engine::PlayerPrefs::SetInt(UIInGame::kKeyFirstX2Speed, 1);
    SaveDay(3, InforNewDay::GetTimeOfDay(10, 0));
    Start();
    MakeAds(true);
    Tap("HUD/BtnX2Speed");
    ASSERT_TRUE(sdk::MediationAds::IsShowing());
    // Replaces the store while its video is still up. WatchVideo then waits for the close and 1.5
    // s more, so the late reward has time to arrive and must find no store to act on.
    h.Load("Demo");
    WatchVideo();
    EXPECT_EQ(UIInGame::ins, nullptr);
    // Compared with 1 and not with 0, so a missing key and a stored 0 both count as no boost.
    EXPECT_NE(engine::PlayerPrefs::GetInt("SaveX2Speed", 0), 1) << "no boost for a store that is gone";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Every popup stops the world's taps while it is up (its dim backing covers the HUD too), and
// its close button gives them back.
TEST_F(Hud, EveryPopupHoldsTheWorldsTapsUntilItsCloseButton) {
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* close;
    };
    // Turns a pointer to a HUD field into an opening action. hud() is evaluated when the action
    // runs, not when it is made, which matters because the table is built before Start, while
    // there is no HUD yet.
    auto opener = [](auto field) {
        return [field] { (hud().*field)->OpenPanel(); };
    };
    const std::vector<Case> cases = {
        {"welcome back", opener(&UIInGame::panelWelcomePack), "HUD/PanelWelcomePack/Body/BtnExit"},
        {"morning hire", [] { hud().panelHireCashier->ActivePanel(); }, "HUD/PanelHireCashier/Body/BtnNoThanks"},
        {"rate us",
         [] {
             // Rate-us goes through the HUD's own entry instead of OpenPanel, with the day index
             // set just before the call.
             day().indexNewDay = 2;
             hud().ActiveRateUs();
         },
         "HUD/PanelRateUs/Body/BtnExit"},
        {"starter pack", opener(&UIInGame::panelStarterPack), "HUD/PanelStarterPack/Body/BtnExit"},
        {"remove ads", opener(&UIInGame::panelRemoveADS), "HUD/PanelRemoveADS/Body/BtnExit"},
        {"money packs", opener(&UIInGame::panelMoneyPack), "HUD/PanelMoneyPack/Body/BtnExit"},
        {"energy packs", opener(&UIInGame::panelEnergyPack), "HUD/PanelEnergyPack/Body/BtnExit"},
        {"out of money", opener(&UIInGame::panelOutOfMoney), "HUD/PanelOutOfMoney/Body/BtnExit"},
        {"out of energy", opener(&UIInGame::panelOutOfEnergy), "HUD/PanelOutOfEnergy/Body/BtnExit"},
        {"greeter", opener(&UIInGame::panelStoreEmployee), "HUD/PanelStoreEmployee/Body/BtnExit"},
        {"gift", opener(&UIInGame::panelGift), "HUD/PanelGift/Body/BtnExit"},
        {"suitcase", opener(&UIInGame::panelGiftVali), "HUD/PanelGiftVali/Body/BtnExit"},
        {"settings", [this] { Tap("HUD/BtnSetting"); }, "HUD/PanelSetting/Body/BtnExit"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        h.Seconds(1.0); // the pop-in; rate-us brings its buttons in after its body
        // Cuts the popup's path out of its close button's path: "HUD/PanelGift/Body/BtnExit" gives
        // "HUD/PanelGift". A new row therefore needs "/Body" in its path; without it the whole
        // path is kept and the button is checked instead of the popup.
        engine::GameObject* popup = UiTest::FindAny(std::string(c.close).substr(0, std::string(c.close).find("/Body")));
        ASSERT_TRUE(Shown(popup));
        EXPECT_TRUE(player().isClickUI);
        // Both HUD buttons must be out of reach, not merely without effect: Refused fails if the
        // click lands at all.
        Refused("HUD/BtnShop");
        Refused("HUD/BtnService");
        Tap(c.close);
        EXPECT_FALSE(Shown(popup));
        EXPECT_FALSE(player().isClickUI);
        // Opening the catalogue proves the HUD is uncovered again. It is closed straight after, or
        // it would hold the world's taps when the next popup is tested.
        Tap("HUD/BtnShop");
        EXPECT_TRUE(CatalogueOpen()) << "the HUD takes taps again";
        Tap(kShopExit);
    }
    // The table opens each of these popups once, so a higher count would mean that one opened a
    // second time.
    EXPECT_EQ(hud().panelRateUs->openCount, 1);
    EXPECT_EQ(hud().panelStarterPack->openCount, 1);
}

TEST_F(Hud, APopupOverTheCatalogueLeavesItTheWorldsTaps) {
    Start();
    Tap("HUD/BtnShop");
    ASSERT_TRUE(player().isClickUI);
    hud().panelOutOfMoney->OpenPanel();
    h.Seconds(0.4);
    // Closing the popup must not simply clear isClickUI, because the catalogue beneath it still
    // needs the flag. It may drop only when the last of the two closes.
    Tap("HUD/PanelOutOfMoney/Body/BtnExit");
    EXPECT_TRUE(CatalogueOpen());
    EXPECT_TRUE(player().isClickUI) << "the catalogue is still open";
    Tap(kShopExit);
    EXPECT_FALSE(player().isClickUI);
}

TEST_F(Hud, DeveloperButtonsOnlyInADeveloperBuild) {
    SaveDay(2, InforNewDay::GetTimeOfDay(9, 0));
    Start();
#if PETSHOP_DEV_TOOLS
    Tap("HUD/BtnCleaningStaff");
    EXPECT_TRUE(Shown(gc().npcCleaningStaff->gameObject()));
    const int level = gc().levelStore;
    // One tap raises both the level and the day: the level by 1 from whatever the store started
    // on, the day index from the saved 2 to 3, which is also written to the preferences.
    Tap("HUD/BtnHackLv");
    EXPECT_EQ(gc().levelStore, level + 1);
    EXPECT_EQ(day().indexNewDay, 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveIndexNewDay", 0), 3);
#else
    // In a player's build the objects must be absent from the scene, not just hidden, and the
    // HUD's fields for them must be empty.
    EXPECT_EQ(UiTest::FindAny("HUD/BtnHackLv"), nullptr);
    EXPECT_EQ(UiTest::FindAny("HUD/BtnCleaningStaff"), nullptr);
    EXPECT_FALSE(hud().btnHackLv);
    EXPECT_FALSE(hud().btnCleaningStaff);
#endif
}

} // namespace
} // namespace hudtest
