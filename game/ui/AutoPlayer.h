#pragma once
// A scripted player for whole days, acting as a person would: only through taps on the on-screen
// controls (the UI event system), the aim ray and taps on the counter's goods. From a first run it
// plays the tutorial to its end (a save already past it goes straight on); then every day it
// opens the store, orders the stock it can afford, carries and unpacks the boxes, sets prices
// near the market price now and then, serves every customer at the counter (now and then with a
// wrong amount first), sweeps, cares for the pets, hires staff, buys licences, expansions and a
// fixture for goods no rack takes, ends the day with its report and begins the next. Every choice
// comes from engine::Random, so a seeded run plays the same game (as far as the wall clock, which
// paces the interstitials, lets it).
#include "game/ui/TutorialAutoPlay.h"
#include "game/world/GoodsType.h"
#include "game/world/TypeShelves.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tovanix {

class AutoPlayer : public TutorialAutoPlay {
    ENGINE_COMPONENT(AutoPlayer)

    static constexpr float kPriceChance = 0.05f;      // a round looks at one rack's price
    static constexpr float kDayTimeout = 900.0f;      // scaled seconds a day may take before the player is stuck
    static constexpr float kTaxShare = 0.1f;

    // Set while a player is in the scene; the program asks it for the exit status.
    static inline AutoPlayer* ins = nullptr;
    // What --days asked for; the Autoplay scene hands it to its player.
    static inline int commandLineDays = 0;
    // Takes "--days N" out of the arguments (before the engine reads its own); false with a message
    // for a bad value.
    static bool TakeCommandLineOption(std::vector<std::string>& args, std::string& error);

    // A headless run reads the wall clock from its own frames (the ads' pacing and the save stamps
    // read it), so that a seed repeats its game at any machine speed; the clock goes on after a
    // restart from where the store last saved it. Call before the store is built.
    static constexpr const char* kClockKey = "AutoplayClock";
    static void UseRunClock();
    static inline bool runClockWhenHeadless = false; // the program sets it; tests keep their own clocks
    static inline bool runClockInUse = false;        // set by UseRunClock; the player then stores the clock

    int daysPlayed = 0; // days ended and the next begun in this run
    int daysToPlay = 0; // the run quits once this many are played; 0: no bound
    float wrongAmountChance = 0.2f; // a payment starts with a wrong amount

    // What it did, for tests and the log.
    struct Figures {
        int served = 0;
        int cashPayments = 0;
        int cardPayments = 0;
        int wrongAmountsRefused = 0;
        int wrongAmountsTaken = 0; // a wrong amount the game accepted: a fault
        int unitsPlaced = 0;
        int boxesEmptied = 0;
        int boxesOrdered = 0;
        int pricesSet = 0;
        int piles = 0; // garbage piles swept
        int petCare = 0; // unhappy pets tended
        int hires = 0;
        int licences = 0;
        int expansions = 0;
        int fixturesPlaced = 0;
        int reports = 0;
    } figures;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

protected:
    engine::Routine PayAtPanel(CheckOut* counter, bool cash) override;

private:
    std::int64_t clockSecondStored_ = -1;
    engine::Routine Run();
    engine::Routine CountDays();
    engine::Routine Round();
    engine::Routine EndTheDay();
    engine::Routine OpenStore();
    engine::Routine ServeQueue();
    engine::Routine LeaveCheckout();
    engine::Routine PutDownHeld();
    engine::Routine FillRacks();
    engine::Routine PlaceFixture();
    engine::Routine Sweep();
    engine::Routine Care();
    engine::Routine OrderStock();
    engine::Routine SetAPrice();
    engine::Routine PriceOnPanel();
    engine::Routine Hire();
    engine::Routine BuyProgress();
    engine::Routine CloseEverything();
    engine::Routine OpenShop();
    engine::Routine ScrollTo(engine::Component* target);
    engine::Routine CloseShop();

    bool TutorialDone() const;
    bool DayOver() const;
    bool CashierOnDuty() const;
    float Reserve() const; // money kept back for the day's tax and a margin
    void BecomeStuck(const std::string& why);

    int dayOfChores_ = -1; // the day whose once-a-day chores (hires, licences) are done
    int dayStarted_ = -1;
    float dayStartedAt_ = 0.0f;
    float lastOrderAt_ = -1000.0f;
};

} // namespace Tovanix
