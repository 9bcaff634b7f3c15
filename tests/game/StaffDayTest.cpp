// A day with both employees in the shipped store, played through the HUD: the cashier and the
// pet sitter hired for money in the Staff tab, the cashier serving at the counter, the pet sitter
// caring for a cage and sweeping a pile, a restart in the middle of the day, and the new day
// sending both home so that their rows can hire again.
#include "tests/game/CounterStore.h"
#include "tests/game/PanelsSupport.h"

#include "game/people/BtnService.h"
#include "game/people/BtnStaff.h"
#include "game/people/CheckOut.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/NPC_Pet.h"
#include "game/people/PanelService.h"
#include "game/ui/PanelRateUs.h"
#include "game/world/Garbage.h"

#include <functional>
#include <string>

namespace panelstest {
namespace {

constexpr const char* kOpenServices = "HUD/BtnService";
constexpr const char* kStaffTabRow = "HUD/PanelService/Body/PageService/Row1/BtnBuy";
constexpr const char* kStaffTab = "HUD/PanelService/Body/BtnStaff";
constexpr const char* kCloseServices = "HUD/PanelService/Body/BtnExit";
constexpr const char* kHireCashier = "HUD/PanelService/Body/PageStaff/Cashier/BtnHire";
constexpr const char* kHireCleaner = "HUD/PanelService/Body/PageStaff/Cleaner/BtnHire";
constexpr const char* kEndDay = "HUD/InforStrip/BtnEndDay";
constexpr const char* kNewDay = "HUD/PanelEndDay/BtnStartNewDay";

constexpr float kCashierPrice = 120.0f;
constexpr float kCleanerPrice = 100.0f;

class StaffDay : public PanelStore {
protected:
    static NPCSalesperson& cashier() { return *gc().npcSalesperson; }
    static NPCCleaningStaff& cleaner() { return *gc().npcCleaningStaff; }
    static CheckOut& counter() { return *CheckOut::ins; }
    static bool OnDuty(const NPCSalesperson& n) { return Shown(n.gameObject()) && !n.isGoHome; }
    static bool OnDuty(const NPCCleaningStaff& n) { return Shown(n.gameObject()) && !n.isGoHome; }
    static BtnStaff& row(int i) { return *hud().panelService->btnStaffs[std::size_t(i)]; }

    // Frames until `done`, at most `seconds` of game time; whether it came.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < int(seconds * 60.0); ++i) {
            if (done()) return true;
            h.Frames(1);
        }
        return done();
    }

    void OpenStaffTab() {
        Tap(kOpenServices);
        h.Seconds(0.4); // the panel's pop-in
        Tap(kStaffTab);
    }

    // Whether every hire control of the store (the Staff tab's rows, the strip's buttons) takes taps.
    static bool CashierHireOpen() {
        return row(0).btnHire->interactable() && row(0).btnHireFree->interactable() &&
               day().btnHireCashier->interactable();
    }
    static bool CleanerHireOpen() {
        return row(1).btnHire->interactable() && row(1).btnHireFree->interactable() &&
               day().btnHireCleaner_1->interactable() && day().btnHireCleaner_2->interactable() &&
               day().btnHireCleaner_3->interactable();
    }

    // A shopper at the head of the queue with goods of these prices laid on the counter.
    NPC* ShopperAtCounter(const std::vector<float>& prices) {
        NPC* npc = countertest::MakeCustomer("Shopper" + std::to_string(++shoppers_), prices);
        npc->transform()->SetPosition(counter().Target(npc));
        EXPECT_EQ(npc->idQueuing, 0) << "first in the queue";
        counter().ShowGoods(0);
        return npc;
    }

private:
    int shoppers_ = 0;
};

TEST_F(StaffDay, BothHiredForMoneyWorkTheDayStayOnThroughARestartAndGoHomeAtTheNewDay) {
    // Day 2, mid-morning, the store closed: no shopper of its own comes to the counter.
    PlayerPrefs::SetInt("SaveEnergy", 10);
    PlayerPrefs::SetFloat("SaveMoney", 500.0f);
    PlayerPrefs::SetInt("SaveIndexNewDay", 1);
    PlayerPrefs::SetFloat("SaveTimeNewDay", InforNewDay::GetTimeOfDay(9, 0));
    Start();
    ASSERT_EQ(gc().statusStore, 0);
    Rack* cage = StarterRack(0, 0);
    NPC_Pet* pet = cage->listGoodsObj[0]->GetComponent<NPC_Pet>();
    ASSERT_NE(pet, nullptr) << "the starter cage holds a pet";
    pet->UpgradeIdPetHappiness(80 - pet->idPetHappiness);
    gc().CheckSpawnGarbage();
    ASSERT_EQ(gc().listGarbage.size(), 1u);
    Garbage* pile = gc().listGarbage.front().Get();
    const int cap = gc().numberNPCMax;

    // The Staff tab for its energy, then both rows for money.
    Tap(kOpenServices);
    h.Seconds(0.4);
    Tap(kStaffTabRow);
    EXPECT_EQ(gc().energyCurrent, 0);
    Tap(kStaffTab);
    ASSERT_TRUE(CashierHireOpen());
    ASSERT_TRUE(CleanerHireOpen());
    Tap(kHireCashier);
    Tap(kHireCleaner);
    Tap(kCloseServices);
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 500.0f - kCashierPrice - kCleanerPrice);
    EXPECT_EQ(PlayerPrefs::GetInt("SaveHireCashier", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("SaveCleaningStaff", 0), 1);
    ASSERT_TRUE(OnDuty(cashier()));
    ASSERT_TRUE(OnDuty(cleaner()));
    EXPECT_FALSE(CashierHireOpen());
    EXPECT_FALSE(CleanerHireOpen());
    const int cashierLook[2] = {cashier().idNpc, cashier().idSkin};
    const int cleanerLook[2] = {cleaner().idNpc, cleaner().idSkin};

    // The cashier takes the counter and serves the shopper alone; the bill is booked once.
    ASSERT_TRUE(RunUntil([] { return cashier().isWorking; }, 30.0)) << "the cashier never reached the counter";
    const float before = gc().moneyCurrent;
    NPC* shopper = ShopperAtCounter({3.0f, 4.5f});
    ASSERT_TRUE(RunUntil([&] { return shopper->isGoHome; }, 6.0)) << "the shopper was never served";
    h.Seconds(3.0);
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 7.5f);
    EXPECT_FLOAT_EQ(gc().moneyCurrent, before + 7.5f);
    EXPECT_EQ(gc().dataEndDay.satisfiedCustomers, 1);
    EXPECT_FALSE(counter().isSalePersonCheckOut);

    // Meanwhile the pet sitter has seen to the cage, then the pile.
    ASSERT_TRUE(RunUntil([&] { return pet->idPetHappiness >= NPCCleaningStaff::kContent; }, 40.0))
        << "the pet is at " << pet->idPetHappiness;
    EXPECT_EQ(cage->dataRack->idPetHappiness, NPCCleaningStaff::kContent);
    ASSERT_TRUE(RunUntil([&] { return !pile->gameObject()->activeSelf(); }, 40.0)) << "the pile was never swept";
    EXPECT_TRUE(gc().listGarbage.empty());
    EXPECT_EQ(gc().numberNPCMax, cap + 1);
    EXPECT_FALSE(gc().isLockPlayer) << "the pet sitter's sweep never holds the player";
    const float moneyBeforeRestart = gc().moneyCurrent;

    // A restart in the middle of the day: both are on duty again, in the same looks, and nobody
    // is charged again.
    ASSERT_FALSE(day().IsEndDay());
    Restart();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, moneyBeforeRestart);
    ASSERT_TRUE(OnDuty(cashier()));
    ASSERT_TRUE(OnDuty(cleaner()));
    EXPECT_EQ(cashier().idNpc, cashierLook[0]);
    EXPECT_EQ(cashier().idSkin, cashierLook[1]);
    EXPECT_EQ(cleaner().idNpc, cleanerLook[0]);
    EXPECT_EQ(cleaner().idSkin, cleanerLook[1]);
    OpenStaffTab();
    EXPECT_FALSE(CashierHireOpen()) << "a hired row takes no taps after the restart";
    EXPECT_FALSE(CleanerHireOpen());
    Tap(kCloseServices);
    ASSERT_TRUE(RunUntil([] { return cashier().isWorking; }, 30.0)) << "back at the counter";
    NPC* second = ShopperAtCounter({2.0f});
    ASSERT_TRUE(RunUntil([&] { return second->isGoHome; }, 6.0));
    EXPECT_FLOAT_EQ(gc().dataEndDay.income, 9.5f) << "the day's record went on";
    // The pet sitter, back before the cages were, still finds the one that needs it.
    cage = StarterRack(0, 0);
    pet = cage->listGoodsObj[0]->GetComponent<NPC_Pet>();
    pet->UpgradeIdPetHappiness(75 - pet->idPetHappiness);
    ASSERT_TRUE(RunUntil([&] { return pet->idPetHappiness >= NPCCleaningStaff::kContent; }, 40.0))
        << "the pet is at " << pet->idPetHappiness << "; the pet sitter stands at "
        << cleaner().transform()->position().x << ", " << cleaner().transform()->position().z;

    // The day ends; the new day sends both home, hides them and opens their rows again.
    day().currentTime = InforNewDay::kEndOfDaySeconds;
    h.Frames(2);
    Tap(kEndDay);
    Tap(kNewDay);
    EXPECT_EQ(day().indexNewDay, 2);
    EXPECT_TRUE(cashier().isGoHome);
    EXPECT_TRUE(cleaner().isGoHome);
    EXPECT_EQ(PlayerPrefs::GetInt("SaveHireCashier", 0), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("SaveCleaningStaff", 0), 0);
    ASSERT_TRUE(RunUntil([] { return !Shown(cashier().gameObject()) && !Shown(cleaner().gameObject()); }, 40.0))
        << "still about: cashier " << Shown(cashier().gameObject()) << ", pet sitter "
        << Shown(cleaner().gameObject());
    EXPECT_FALSE(cashier().isGoHome);
    EXPECT_FALSE(cleaner().isGoHome);
    EXPECT_EQ(cleaner().transform()->position(), NPCCleaningStaff::kParkingPoint);

    // The new day may ask for a rating first.
    if (Shown(hud().panelRateUs)) {
        h.Seconds(0.4);
        Tap("HUD/PanelRateUs/Body/BtnExit");
        h.Seconds(0.4);
    }
    OpenStaffTab();
    EXPECT_TRUE(CashierHireOpen());
    EXPECT_TRUE(CleanerHireOpen());
    const float money = gc().moneyCurrent;
    Tap(kHireCleaner);
    EXPECT_FLOAT_EQ(gc().moneyCurrent, money - kCleanerPrice);
    EXPECT_TRUE(OnDuty(cleaner())) << "hired for the new day";
    EXPECT_FALSE(Shown(cashier().gameObject()));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
} // namespace panelstest
