// The morning hire offer in the shipped store: when opening the store shows it, what its videos
// hire, and what declining gives back.
#include "engine/PlayerPrefs.h"
#include "game/people/BtnStaff.h"
#include "game/people/CheckOut.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelService.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/Tutorial.h"
#include "tests/game/HudTestSupport.h"

#include <functional>

namespace {

using namespace Tovanix;

// Prefix of the offer's buttons; the tests add a button name to it and tap the result.
constexpr const char* kBody = "HUD/PanelHireCashier/Body/";

class MorningOffer : public hudtest::HudStoreTest {
protected:
    // SetStatusStore takes no argument, so the wanted status is put in the field first: 1 to open,
    // 0 to close.
    static void OpenStore() {
        gc().statusStore = 1;
        gc().SetStatusStore();
    }
    static void CloseStore() {
        gc().statusStore = 0;
        gc().SetStatusStore();
    }
    static bool Offered() { return Shown(hud().panelHireCashier); }
    // Lets one test run many table rows, each from an empty save. The restart is skipped when no
    // UIInGame exists yet, as on the first row. DeleteAll wipes the prefs, so the two tutorial
    // keys are written after it, and a row saves its day only after this call.
    void NewRun() {
        if (UIInGame::ins) h.Restart();
        sdk::Pump::Clear();
        MainThreadDispatcher::ClearQueue();
        ads_test::ResetAdStandIns();
        services_test::ResetServices();
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("SaveNumberTut", 0);
    }
};

// The first row is the one that gets the offer; each later row changes a single condition of it,
// so a failure points at that condition. Day indexes count from 0, so 1 is the second day.
TEST_F(MorningOffer, OpeningTheStoreOffersAHireOnlyOnALaterMorningWithNobodyAtWork) {
    // One minute either side of 07:00; the exact hour is not covered.
    const float at0659 = InforNewDay::GetTimeOfDay(6, 59);
    const float at0701 = InforNewDay::GetTimeOfDay(7, 1);
    struct Case {
        const char* name;
        int dayIndex;
        float clock;
        std::function<void()> before; // what holds just before the store opens
        bool offered;
    } cases[] = {
        {"06:59 on the second day", 1, at0659, [] {}, true},
        {"07:01", 1, at0701, [] {}, false},
        {"the first day", 0, at0659, [] {}, false},
        {"a second opening the same morning",
         1, at0659,
         [] {
             // Uses up the morning's offer, then closes the store so that the OpenStore in the
             // loop is a true second opening.
             OpenStore();
             hud().panelHireCashier->OnClickNoThanks();
             CloseStore();
         },
         false},
        {"the cashier on duty", 1, at0659, [] { BtnStaff::HireCashier(0, 0); }, false},
        {"the cleaner on duty", 1, at0659, [] { BtnStaff::HireCleaner(1, 0); }, false},
        {"the player at the counter", 1, at0659, [] { CheckOut::ins->isCheckOut = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun();
        SaveDay(c.dayIndex, c.clock);
        Start();
        // Checked ahead of before(), because one row opens and declines the offer there.
        ASSERT_FALSE(Offered());
        c.before();
        OpenStore();
        EXPECT_EQ(Offered(), c.offered);
    }
}

TEST_F(MorningOffer, AWatchedVideoHiresTheOfferedEmployeeInItsOwnLook) {
    struct Case {
        const char* button;
        bool rewarded;
    } cases[] = {
        {"BtnHireCashierADS", true},
        {"BtnHireCashierADS", false},
        {"BtnHireCleanerADS", true},
        {"BtnHireCleanerADS", false},
    };
    for (const Case& c : cases) {
        // Compared as std::string, since two const char pointers would compare addresses and not
        // letters.
        const bool cashier = std::string(c.button) == "BtnHireCashierADS";
        SCOPED_TRACE(std::string(c.button) + (c.rewarded ? ", watched" : ", closed early"));
        NewRun();
        SaveDay(1, InforNewDay::GetTimeOfDay(6, 10));
        Start();
        MakeAds(c.rewarded);
        OpenStore();
        ASSERT_TRUE(Offered());
        h.Seconds(0.4);
        ASSERT_TRUE(Tap(std::string(kBody) + c.button));
        // The tap only starts the video; what it hires is checked after WatchVideo.
        ASSERT_TRUE(sdk::MediationAds::IsShowing());
        EXPECT_EQ(sdk::MediationAds::ShowingPlacement(),
                  cashier ? PanelHireCashier::kVideoCashier : PanelHireCashier::kVideoCleaner);
        WatchVideo();

        EXPECT_EQ(Offered(), !c.rewarded) << "an unwatched video leaves the offer up";
        if (cashier) {
            EXPECT_EQ(Shown(gc().npcSalesperson), c.rewarded);
            // The default 0 means not hired, so the key may be absent after an unwatched video.
            EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveHireCashier", 0), c.rewarded ? 1 : 0);
            // A hire also switches off the same employee's two other hire buttons, and the other
            // employee stays hidden.
            EXPECT_EQ(day().btnHireCashier->interactable(), !c.rewarded);
            EXPECT_EQ(hud().panelService->btnStaffs[0]->btnHire->interactable(), !c.rewarded);
            EXPECT_FALSE(Shown(gc().npcCleaningStaff));
            if (c.rewarded) {
                EXPECT_EQ(gc().npcSalesperson->idNpc, 1);
                EXPECT_EQ(gc().npcSalesperson->idSkin, 0);
            }
        } else {
            EXPECT_EQ(Shown(gc().npcCleaningStaff), c.rewarded);
            EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveCleaningStaff", 0), c.rewarded ? 1 : 0);
            EXPECT_EQ(day().btnHireCleaner_1->interactable(), !c.rewarded);
            EXPECT_EQ(hud().panelService->btnStaffs[1]->btnHire->interactable(), !c.rewarded);
            EXPECT_FALSE(Shown(gc().npcSalesperson));
            if (c.rewarded) {
                // With -1 as the default, a key that was never written fails here instead of
                // passing as character 0.
                EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveCleanerNpc", -1), 0);
                EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveCleanerSkin", -1), 1);
            }
        }
        if (!c.rewarded) {
            // Still answerable: declining closes it.
            ASSERT_TRUE(Tap(std::string(kBody) + "BtnNoThanks"));
            EXPECT_FALSE(Offered());
        }
    }
}

TEST_F(MorningOffer, DecliningBringsBackTheTutorialMessageItCovered) {
    SaveDay(1, InforNewDay::GetTimeOfDay(6, 10));
    Start();
    Tutorial& tut = *hud().tutorial;
    // Message panels of its own, whatever the shipped tutorial holds.
    tut.listPanelTut.clear();
    // Three messages make index 2, used below, the last valid one.
    for (int i = 0; i < 3; ++i)
        tut.listPanelTut.emplace_back(engine::GameObject::Create("Message" + std::to_string(i), hud().transform()));
    tut.SetActivePanelTut(2);
    OpenStore();
    ASSERT_TRUE(Offered());
    // Hidden by hand, so finding it shown at the end means that something switched it back on
    // after this line.
    tut.listPanelTut[2]->SetActive(false); // covered while the offer is up
    h.Seconds(0.4);
    ASSERT_TRUE(Tap(std::string(kBody) + "BtnNoThanks"));
    EXPECT_FALSE(Offered());
    EXPECT_TRUE(Shown(tut.listPanelTut[2].Get()));
}

} // namespace
