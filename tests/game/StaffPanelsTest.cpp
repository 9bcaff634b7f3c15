// The services panel and its Staff tab in the shipped store, tapped through the UI event system:
// energy services, hiring for money or a video, what a hire leaves after a crash, and stored
// looks the panel cannot show.
#include "engine/PlayerPrefs.h"
#include "game/people/BtnService.h"
#include "game/people/BtnStaff.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelService.h"
#include "tests/game/HudTestSupport.h"

#include <algorithm>

namespace {

using namespace Tovanix;

// Drives the shipped store's services panel by tapping object paths, then checks the panel, the
// game state and the stored preferences against each other. The tests seed the store first, call
// Start so the game reads those values, open the panel and tap a row. The Staff tab can be reached
// once service row 1 is owned, so the hiring tests store that row as bought or buy it on the way.
// State carries between cases through PlayerPrefs, so looping tests clear or overwrite the keys
// they depend on.
constexpr const char* kOpen = "HUD/BtnService";
constexpr const char* kStaffTab = "HUD/PanelService/Body/BtnStaff";
// The index i is also the one BtnService::SaveKey takes, so a row's button and its stored purchase
// share a number.
std::string Row(int i, const char* button) {
    return "HUD/PanelService/Body/PageService/Row" + std::to_string(i) + "/" + button;
}
std::string Staff(const char* row, const char* button) {
    return std::string("HUD/PanelService/Body/PageStaff/") + row + "/" + button;
}

// Accessors look the panel up again on each call, since a restart or crash inside a test replaces
// the scene objects.
class StaffPanels : public hudtest::HudStoreTest {
protected:
    // Call before Start. dayIndex counts from zero, so 0 is the first day.
    void Seed(int energy, float money, int dayIndex) {
        engine::PlayerPrefs::SetInt("SaveEnergy", energy);
        engine::PlayerPrefs::SetFloat("SaveMoney", money);
        SaveDay(dayIndex, 21600.0f);
    }
    PanelService& panel() { return *hud().panelService; }
    // Row 0 is the cashier and row 1 the cleaner.
    BtnStaff& row(int i) { return *panel().btnStaffs[std::size_t(i)]; }
    // A fresh run with fresh ad stand-ins, for a table of video cases.
    void NewRun() {
        // No game exists before the first Start, so only later runs have one to restart. The
        // preferences are wiped after this, which also removes anything the old run stored while
        // closing.
        if (UIInGame::ins) h.Restart();
        sdk::Pump::Clear();
        MainThreadDispatcher::ClearQueue();
        ads_test::ResetAdStandIns();
        services_test::ResetServices();
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void OpenStaffTab() {
        ASSERT_TRUE(Tap(kOpen));
        h.Seconds(0.4);
        ASSERT_TRUE(Tap(kStaffTab));
    }
};

// Prices show as pairs around the limit: row 0 takes 16 energy (16 leaves 0, 15 is refused with
// toast 16), row 1 takes 10 in the same way, and row 2 takes 20. Row 0 can be bought without
// becoming owned.
TEST_F(StaffPanels, ServiceRowsChargeEnergyOnlyWhenThereIsEnough) {
    struct Case {
        const char* name;
        int energy, day, row;
        bool storedBought;
        bool tapLands; // the buy button is there to tap
        int energyAfter;
        int toast; // -1: none
        bool ownedAfter, staffTabAfter;
    };
    const Case cases[] = {
        {"boxes, exactly 16", 16, 1, 0, false, true, 0, 19, false, false},
        {"boxes, 15", 15, 1, 0, false, true, 15, 16, false, false},
        {"staff tab, exactly 10", 10, 1, 1, false, true, 0, -1, true, true},
        {"staff tab, 9", 9, 1, 1, false, true, 9, 16, false, false},
        {"staff tab on the first day", 50, 0, 1, false, false, 50, -1, false, false},
        {"row 2, exactly 20", 20, 2, 2, false, true, 0, -1, true, false},
        {"row 2 bought, first day", 50, 0, 2, true, false, 50, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have bought a row: without this, the case with 9 energy would find
        // row 1 already owned.
        for (int i = 0; i < 3; ++i) engine::PlayerPrefs::DeleteKey(BtnService::SaveKey(i));
        if (c.storedBought) engine::PlayerPrefs::SetInt(BtnService::SaveKey(c.row), 1);
        Seed(c.energy, 100.0f, c.day);
        Start();
        ASSERT_TRUE(Tap(kOpen));
        h.Seconds(0.4);
        // Cleared after the panel opens, so a toast seen below comes from the tap on the row.
        hud().lastToastId = -1;
        if (c.tapLands) ASSERT_TRUE(Tap(Row(c.row, "BtnBuy")));
        else Refused(Row(c.row, "BtnBuy"));
        // Of the table's cases, only the unbought Staff tab on the first day gets here; row 2 on
        // that day is already bought.
        if (c.row != 0 && !c.storedBought && !c.tapLands) {
            EXPECT_TRUE(Shown(engine::UiTest::FindAny(Row(c.row, "BtnCommingSoon")))) << "coming soon instead";
        }
        EXPECT_EQ(gc().energyCurrent, c.energyAfter);
        EXPECT_EQ(hud().lastToastId, c.toast);
        EXPECT_EQ(Shown(engine::UiTest::FindAny(Row(c.row, "BtnOwned"))), c.ownedAfter);
        EXPECT_EQ(Shown(panel().btnStaff), c.staffTabAfter);
        if (c.row != 0) {
            EXPECT_EQ(engine::PlayerPrefs::GetInt(BtnService::SaveKey(c.row), 0) == 1, c.ownedAfter);
        }
        Restart();
    }
}

// The starting money of 120 is exactly the cashier's price, so the hire must succeed and leave 0.
TEST_F(StaffPanels, EachShowingDrawsACandidateUntilTheHireForMoneyWhichLocksTheRow) {
    engine::PlayerPrefs::SetInt(BtnService::SaveKey(1), 1);
    Seed(0, 120.0f, 1);
    Start();
    std::vector<std::string> names;
    for (int showing = 0; showing < 6; ++showing) {
        OpenStaffTab();
        const std::string name = row(0).txtNameNPC->text();
        const auto& list = row(0).indexGender == 1 ? BtnStaff::MaleNames() : BtnStaff::FemaleNames();
        EXPECT_NE(std::find(list.begin(), list.end(), name), list.end()) << name << " is not a name of its gender";
        EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveHireCashierNpc", -1), row(0).indexGender);
        // Name and skin together identify a candidate, so the same name with another skin counts
        // as different.
        names.push_back(name + std::to_string(row(0).indexSkin));
        ASSERT_TRUE(Tap("HUD/PanelService/Body/BtnExit"));
    }
    std::sort(names.begin(), names.end());
    // unique drops only neighbouring repeats, hence the sort. The distance to its result is the
    // number of different candidates, and two among six showings are enough.
    EXPECT_GT(std::unique(names.begin(), names.end()) - names.begin(), 1) << "a new candidate each showing";

    OpenStaffTab();
    // Copied before the hire, so the later checks compare with the candidate that was on show when
    // the button was tapped.
    const int gender = row(0).indexGender, skin = row(0).indexSkin;
    ASSERT_TRUE(Tap(Staff("Cashier", "BtnHire")));
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 0.0f) << "exactly the price";
    EXPECT_TRUE(Shown(gc().npcSalesperson));
    EXPECT_EQ(gc().npcSalesperson->idNpc, gender);
    EXPECT_EQ(gc().npcSalesperson->idSkin, skin);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveHireCashier"), 1);
    EXPECT_FALSE(row(0).btnHire->interactable());
    EXPECT_FALSE(row(0).btnHireFree->interactable());
    EXPECT_FALSE(day().btnHireCashier->interactable());
    ASSERT_TRUE(Tap("HUD/PanelService/Body/BtnExit"));
    OpenStaffTab();
    EXPECT_EQ(row(0).indexGender, gender) << "the hired one shows again";
    EXPECT_EQ(row(0).indexSkin, skin);
    EXPECT_FALSE(row(0).btnHire->interactable());

    // The cleaner's row, short of money: toast 5, nothing hired or charged.
    hud().lastToastId = -1;
    // The cashier took the last of the money. The click's own result is not checked; toast 5
    // proves that it arrived.
    engine::UiTest::Click(Staff("Cleaner", "BtnHire"));
    h.Frames(2);
    EXPECT_EQ(hud().lastToastId, 5);
    EXPECT_FALSE(Shown(gc().npcCleaningStaff));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveCleaningStaff", 0), 0);
}

TEST_F(StaffPanels, AVideoHiresTheCleanerOnlyWhenWatchedToTheEnd) {
    for (bool rewarded : {false, true}) {
        SCOPED_TRACE(rewarded ? "watched" : "closed early");
        NewRun();
        engine::PlayerPrefs::SetInt(BtnService::SaveKey(1), 1);
        Seed(0, 0.0f, 1);
        Start();
        MakeAds(rewarded);
        OpenStaffTab();
        ASSERT_TRUE(Tap(Staff("Cleaner", "BtnHireFree")));
        ASSERT_TRUE(sdk::MediationAds::IsShowing());
        EXPECT_EQ(sdk::MediationAds::ShowingPlacement(), BtnStaff::kVideoCleaner);
        WatchVideo();
        EXPECT_EQ(Shown(gc().npcCleaningStaff), rewarded);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveCleaningStaff", 0), rewarded ? 1 : 0);
        // An unfinished video must leave both places to hire open, this row and the day screen's
        // button; a finished one locks both.
        EXPECT_EQ(row(1).btnHire->interactable(), !rewarded);
        EXPECT_EQ(day().btnHireCleaner_1->interactable(), !rewarded);
        EXPECT_FLOAT_EQ(gc().moneyCurrent, 0.0f);
    }
}

TEST_F(StaffPanels, APurchaseSurvivesACrashRightAfterIt) {
    engine::PlayerPrefs::SetInt(BtnService::SaveKey(1), 0);
    Seed(10, 150.0f, 1);
    Start();
    ASSERT_TRUE(Tap(kOpen));
    h.Seconds(0.4);
    ASSERT_TRUE(Tap(Row(1, "BtnBuy")));
    ASSERT_TRUE(Tap(kStaffTab));
    ASSERT_TRUE(Tap(Staff("Cashier", "BtnHire")));
    // What is checked from here on had to be stored at the purchases themselves. Payment and goods
    // are checked in pairs: 10 - 10 = 0 energy with the tab owned, 150 - 120 = 30 money with the
    // cashier hired.
    Crash();
    EXPECT_EQ(gc().energyCurrent, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(BtnService::SaveKey(1), 0), 1) << "the energy paid for the Staff tab";
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 30.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveHireCashier", 0), 1) << "the money paid for the cashier";
    EXPECT_TRUE(Shown(gc().npcSalesperson));
}

TEST_F(StaffPanels, AStoredLookOutsideTheListsShowsTheFirstAndIsLogged) {
    struct Case {
        int body, skin;
        int shownBody, shownSkin;
    };
    // Body and skin are corrected separately: body -1 with skin 1 becomes 0 and keeps skin 1,
    // while body 1 with skin 7 stays 1 and gets skin 0. The first pair is valid and must log
    // nothing.
    const Case cases[] = {{1, 1, 1, 1}, {2, 0, 0, 0}, {-1, 1, 0, 1}, {1, 7, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored body " << c.body << " skin " << c.skin);
        std::vector<std::string> warnings;
        engine::PlayerPrefs::SetInt(BtnService::SaveKey(1), 1);
        // With the cashier already hired, the panel shows the stored look instead of drawing a new
        // candidate over it.
        engine::PlayerPrefs::SetInt("SaveHireCashier", 1);
        engine::PlayerPrefs::SetInt("SaveHireCashierNpc", c.body);
        engine::PlayerPrefs::SetInt("SaveHireCashierSkin", c.skin);
        Seed(0, 0.0f, 1);
        // Set before Start so that warnings logged while the store loads count too. The lambda
        // captures nothing and reaches the list through the out pointer.
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* out) {
                if (level >= engine::LogLevel::Warning && m.find("is not one of") != std::string_view::npos)
                    static_cast<std::vector<std::string>*>(out)->emplace_back(m);
            },
            &warnings);
        Start();
        OpenStaffTab();
        EXPECT_EQ(row(0).indexGender, c.shownBody);
        EXPECT_EQ(row(0).indexSkin, c.shownSkin);
        const auto& sprites = c.shownBody == 1 ? row(0).listSprMale : row(0).listSprFmale;
        EXPECT_EQ(row(0).imgIconNpc->sprite(), sprites[std::size_t(c.shownSkin)]);
        const bool clamped = c.body != c.shownBody || c.skin != c.shownSkin;
        EXPECT_EQ(!warnings.empty(), clamped);
        EXPECT_EQ(gc().npcSalesperson->idNpc, c.shownBody) << "the cashier wears what the panel shows";
        // The hook holds the address of this pass's warnings, so it must be removed before that
        // list goes out of scope.
        engine::Log::SetHook(nullptr, nullptr);
        Restart();
    }
}

} // namespace
