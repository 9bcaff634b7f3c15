/*
 * Plays the store through its own buttons, view and panels, first the tutorial and then day after
 * day. Start runs two coroutines side by side: Run repeats Round, which goes through the chores in
 * order, and CountDays follows the day index and quits at the day limit. Chores wait many frames
 * between steps, so they read the singletons and references again and judge success by a change in
 * the game's state, not by the tap. A chore that fails simply returns and a later round tries
 * again. The stuck flag ends the loop, and the figures collect what was achieved.
 */
#include "game/ui/AutoPlayer.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/WallClock.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTest.h"
#include "game/people/BtnService.h"
#include "game/people/BtnStaff.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelBankCard.h"
#include "game/people/PanelCastPayment.h"
#include "game/people/PanelService.h"
#include "game/ui/PanelChangePrice.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelStoreEmployee.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/BtnExpansion.h"
#include "game/world/BtnPageInShop.h"
#include "game/world/BtnSelectGoodType.h"
#include "game/world/Btn_Licenses.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GameController.h"
#include "game/world/Garbage.h"
#include "game/world/InforNewDay.h"
#include "game/world/Licenses_Expansion_Store.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/PanelSellShelves.h"
#include "game/world/PanelShop.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Product_Pets_Furniture.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "game/world/SlotsItems.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tovanix {

namespace {

using engine::Vector3;
using engine::WaitForSeconds;
using engine::WaitFrames;
using engine::WaitUntil;
using engine::UiTest;

CharacterControl* Player() { return CharacterControl::ins; }
GameController* Gc() { return GameController::ins; }
UIInGame* Hud() { return UIInGame::ins; }

// A null, hidden or disabled button gives false, so callers pass a raw reference without testing
// it first.
bool Usable(const engine::Button* b) {
    return b && b->gameObject()->activeInHierarchy() && b->interactable();
}

bool HoldsOutPayment(const NPC* head) {
    return head && ((head->money && head->money->activeInHierarchy()) || (head->bankCard && head->bankCard->activeInHierarchy()));
}

// The second test covers the customer whose goods are all off listProduct but who still has to
// pay; without it that customer would look served and the counter would be left.
bool Waiting(const CheckOut* counter) {
    NPC* head = TutorialAutoPlay::HeadOf(counter);
    return head && (!counter->listProduct.empty() || HoldsOutPayment(head));
}

// The loop does not stop at the first hit, so the last row of the type that has a price entry
// wins. Null comes back when there is no controller, no table or no such row.
std::shared_ptr<DataPriceMarket> EntryOf(GoodsType type) {
    GameController* gc = Gc();
    if (!gc || !gc->dataPriceGoods) return nullptr;
    std::shared_ptr<DataPriceMarket> found;
    for (const auto& row : gc->dataPriceGoods->priceGoods)
        if (row.goodsType == type && row.priceMarket) found = row.priceMarket;
    return found;
}

bool IsAdBox(const Box* b) { return b && b->dataBox && b->dataBox->indexBoxRW == 1; }
bool IsFixtureBox(const Box* b) { return b && b->dataBox && IsFixtureType(b->dataBox->goodsType); }

// A rack that takes one more unit of the box: its family, and empty or the same goods with room.
// One already holding the goods comes first, so a type is not spread over every rack.
Rack* RackTaking(const Box* box) {
    // Null means that no rack can take the box now. FillRacks relies on this both to choose a box
    // from the floor and to decide whether the one in the hand must be put down.
    GameController* gc = Gc();
    if (!gc || !box || !box->dataBox || IsAdBox(box) || IsFixtureBox(box) || box->IsEmpty() || !box->HasGoods())
        return nullptr;
    Rack* empty = nullptr;
    for (const auto& s : gc->listShelves) {
        if (!s) continue;
        for (const auto& r : s->listRack) {
            Rack* rack = r.Get();
            if (!rack || !rack->dataRack || !box->CheckPlace(rack)) continue;
            if (rack->IsEmpty()) {
                if (!empty) empty = rack;
            } else if (rack->dataRack->goodsType == box->dataBox->goodsType && rack->HasFreeSlot()) {
                return rack;
            }
        }
    }
    return empty;
}

// Fixtures standing or on their way, by family: the store has room for the goods of these.
std::map<TypeShelves, int> FixturesByFamily() {
    // A family gets a key only when something of it is counted. OrderStock depends on that: it
    // asks whether the key exists and does not look at the number.
    std::map<TypeShelves, int> out;
    GameController* gc = Gc();
    if (!gc) return out;
    for (const auto& s : gc->listShelves)
        if (s) ++out[s->typeShelves];
    // Boxes and pending purchases of every kind pass through here; the ones that are not fixtures
    // add nothing.
    auto count = [&out](GoodsType t) {
        if (auto e = EntryOf(t); e && IsFixtureType(t)) ++out[e->typeShelves];
    };
    for (const auto& b : gc->listBox)
        if (b && b->dataBox) count(b->dataBox->goodsType);
    if (DeliveryTime* d = DeliveryTime::ins)
        for (const auto& item : d->itemsPurchased.itemsPurchaseds) count(item.goodsType);
    // A carried fixture may be the only one of its family. Counting it keeps OrderStock from
    // buying another while it waits to be put down.
    if (CharacterControl* p = Player(); p && p->isShelvesHold && p->shelvesHold) ++out[p->shelvesHold->typeShelves];
    return out;
}

// Empty racks by family, less the goods boxes already lying about or on their way for them.
std::map<TypeShelves, int> RoomByFamily() {
    // One box is reckoned as one rack, whatever it holds, so a value can fall below zero: two
    // empty racks and three boxes on their way give -1. OrderStock reads zero or less as no room.
    std::map<TypeShelves, int> room;
    GameController* gc = Gc();
    if (!gc) return room;
    for (const auto& s : gc->listShelves) {
        if (!s) continue;
        for (const auto& r : s->listRack)
            if (r && r->IsEmpty()) ++room[s->typeShelves];
    }
    auto pending = [&room](GoodsType t) {
        // A fixture box needs floor and not a rack, so it takes nothing off the room.
        if (IsFixtureType(t)) return;
        if (auto e = EntryOf(t)) --room[e->typeShelves];
    };
    for (const auto& b : gc->listBox)
        if (b && b->dataBox && !IsAdBox(b.Get()) && !b->IsEmpty()) pending(b->dataBox->goodsType);
    if (DeliveryTime* d = DeliveryTime::ins)
        for (const auto& item : d->itemsPurchased.itemsPurchaseds) pending(item.goodsType);
    return room;
}

// The cheapest fixture of a family in the catalogue.
GoodsType CheapestFixture(TypeShelves family) {
    GameController* gc = Gc();
    // Null doubles as "nothing found yet", which lets the first match in whatever its price. A
    // later row must be strictly cheaper, so of two equal prices the earlier row stays. Null is
    // returned when the family has no fixture with a price entry.
    GoodsType best = GoodsType::Null;
    float price = 0.0f;
    if (!gc || !gc->dataPriceGoods) return best;
    for (const auto& row : gc->dataPriceGoods->priceGoods)
        if (IsFixtureType(row.goodsType) && row.priceMarket && row.priceMarket->typeShelves == family &&
            (best == GoodsType::Null || row.priceMarket->importPrice < price)) {
            best = row.goodsType;
            price = row.priceMarket->importPrice;
        }
    return best;
}

template <typename T>
void Shuffle(std::vector<T>& v) {
    // A Fisher-Yates shuffle from the back: place i - 1 swaps with a random place from 0 to i - 1.
    // It needs the upper bound of Range to be exclusive, since drawing i itself on the first pass
    // would index past the end.
    for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[std::size_t(engine::Random::Range(0, int(i)))]);
}

} // namespace

// Takes each "--days N" pair out of the list and leaves the other arguments in their order. When
// the option is repeated the last value holds: "--days 2 --days 5" gives 5. On a bad value it
// returns false with the reason in error, and pairs before it are already removed and applied.
bool AutoPlayer::TakeCommandLineOption(std::vector<std::string>& args, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--days") continue;
        if (i + 1 >= args.size()) {
            error = "--days takes a number of days";
            return false;
        }
        const std::string& v = args[i + 1];
        int days = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), days);
        // from_chars stops at the first character that is not part of a number, so "3x" fails
        // because the end is not reached. "abc" and values too large for an int fail through the
        // error code, and 0 or -2 through the last test.
        if (ec != std::errc() || end != v.data() + v.size() || days < 1) {
            error = "--days takes a whole number of days from 1, not '" + v + "'";
            return false;
        }
        commandLineDays = days;
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
        // The next argument has moved into this place and must be looked at too. At i = 0 the
        // unsigned value wraps round and the loop's increment brings it back to 0.
        --i;
    }
    return true;
}

// Picks the moment the game's clock starts from: the stored reading plus one second, a fixed
// morning when there is neither a reading nor saved money, or the real time. A stored reading that
// does not parse also ends in the real time, because the fresh-store branch is only reached when
// the key is absent. runClockInUse then lets Update store the readings.
void AutoPlayer::UseRunClock() {
    using engine::DateTime;
    using engine::PlayerPrefs;
    std::optional<DateTime> start;
    if (PlayerPrefs::HasKey(kClockKey)) {
        start = DateTime::ParseIso(PlayerPrefs::GetString(kClockKey, ""));
        if (start) start = start->AddSeconds(1.0);
        else engine::Log::Warning(engine::Str("AutoPlayer: \"", kClockKey, "\" is not a time; the clock starts now"));
    } else if (!PlayerPrefs::HasKey("SaveMoney")) {
        // A fresh store starts on the same morning every time.
        start = DateTime::FromCivil(2026, 6, 1, 9, 0);
    }
    if (!start) start = engine::WallClock::UtcNow();
    engine::WallClock::SetSource(std::make_shared<engine::RunClock>(*start));
    runClockInUse = true;
}

void AutoPlayer::Update() {
    // Once a second: a restart resumes a second past the stored reading, so no stamp saved with it
    // lies ahead of the resumed clock.
    if (!runClockInUse) return;
    const engine::DateTime now = engine::WallClock::UtcNow();
    // The division drops the milliseconds: 5000 and 5999 both give 5, so the frames between them
    // write nothing.
    const std::int64_t second = now.UnixMilliseconds() / 1000;
    if (second == clockSecondStored_) return;
    clockSecondStored_ = second;
    engine::PlayerPrefs::SetString(kClockKey, now.ToIsoString());
}

void AutoPlayer::Awake() { ins = this; }

void AutoPlayer::OnDestroy() {
    // Only the instance that is registered clears the pointer, so destroying an older one late
    // does not unregister its successor.
    if (ins == this) ins = nullptr;
}

// The day count has its own coroutine because Run can spend a long time inside one chore or the
// tutorial, and the day limit has to be noticed all the same.
void AutoPlayer::Start() {
    StartCoroutine(Run());
    StartCoroutine(CountDays());
}

// Days are counted by the day index, so one the tutorial's trade ends counts too.
engine::Routine AutoPlayer::CountDays() {
    co_await WaitUntil{[] { return InforNewDay::ins != nullptr; }};
    // Days are counted from where this run began. A store resumed at index 4 starts with 0 days
    // played, and index 6 makes it 2.
    const int first = InforNewDay::ins->indexNewDay;
    while (InforNewDay::ins) {
        // Wakes when the difference moves away from the number already recorded, or when the day
        // object is gone. Without that second case the loop would wait on a null pointer.
        co_await WaitUntil{[this, first] { return !InforNewDay::ins || InforNewDay::ins->indexNewDay - first != daysPlayed; }};
        if (!InforNewDay::ins) co_return;
        daysPlayed = InforNewDay::ins->indexNewDay - first;
        // A limit of zero or less means that the run has no end.
        if (daysToPlay > 0 && daysPlayed >= daysToPlay) {
            co_await WaitFrames{5}; // the new day's records land first
            engine::Log::Info(engine::Str("auto player: ", daysPlayed, " days played; quitting"));
            engine::Application::Quit();
            co_return;
        }
    }
}

// Raises the flag that stops Run from starting another round. It does not interrupt a coroutine,
// so a caller has to return by itself afterwards.
void AutoPlayer::BecomeStuck(const std::string& why) {
    stuck = true;
    engine::Log::Error("auto player: stuck: " + why);
    // A bounded run ends here; an open one stays up for whoever watches it.
    if (daysToPlay > 0) engine::Application::Quit();
}

// The completion flag alone is not enough: with a step number from 1 up to just before the last
// step the tutorial still counts as unfinished, and Run plays the rest of it. No tutorial object
// also gives false, which is why Run waits for one before it asks.
bool AutoPlayer::TutorialDone() const {
    Tutorial* t = Tutorial::Current();
    return t && t->tutComplete != 0 && (t->numberTut <= 0 || t->numberTut >= Tutorial::kLastStep);
}

// Either the end-of-day button or the report already on screen counts, and EndTheDay can take up
// from both.
bool AutoPlayer::DayOver() const {
    InforNewDay* day = InforNewDay::ins;
    UIInGame* hud = Hud();
    return day && hud && (Shown(day->btnEndDay.Get()) || Shown(hud->panelEndDay.Get()));
}

// While this is true ServeQueue leaves the counter alone.
bool AutoPlayer::CashierOnDuty() const {
    GameController* gc = Gc();
    NPCSalesperson* cashier = gc ? gc->npcSalesperson.Get() : nullptr;
    return cashier && cashier->gameObject()->activeInHierarchy();
}

// The sum kept back from spending: 30 plus a share of the day's income, so it grows as the day
// earns. OrderStock, Hire and BuyProgress subtract it from the wallet before they compare prices.
float AutoPlayer::Reserve() const {
    GameController* gc = Gc();
    return 30.0f + (gc ? gc->dataEndDay.income * kTaxShare : 0.0f);
}

engine::Routine AutoPlayer::Run() {
    co_await WaitUntil{[] { return Tutorial::Current() != nullptr && Player() != nullptr; }};
    co_await WaitForSeconds{0.7f}; // the tutorial resumes half a second in
    if (!TutorialDone()) {
        engine::Log::Info("auto player: playing the tutorial from step " + std::to_string(Tutorial::CurrentStep()));
        // stopAt gives Play its last step. If finished is still false when Play returns, the
        // tutorial stalled, and lastStep names the place for the log.
        stopAt = Tutorial::kLastStep;
        co_await Play();
        if (!finished) {
            BecomeStuck("the tutorial did not move on from step " + std::to_string(lastStep));
            co_return;
        }
    }
    // The index counts from 0 and the log from 1, so index 0 is printed as day 1.
    engine::Log::Info("auto player: playing days from day " + std::to_string(InforNewDay::ins ? InforNewDay::ins->indexNewDay + 1 : 0));
    while (!stuck) {
        co_await Round();
        // CountDays waits a few frames before it quits; returning here keeps a new round of chores
        // from starting in that time.
        if (daysToPlay > 0 && daysPlayed >= daysToPlay) co_return;
        co_await WaitForSeconds{0.5f};
    }
}

// One round of the day's chores, the customers first whenever they wait.
engine::Routine AutoPlayer::Round() {
    // If one of these objects is missing the round is skipped, and Run asks again half a second
    // later.
    GameController* gc = Gc();
    InforNewDay* day = InforNewDay::ins;
    if (!gc || !day || !Player() || !CheckOut::ins) co_return;
    // A new index restarts the day's timer; the same index for longer than kDayTimeout marks the
    // run as stuck. The test sits at the start of a round, so a chore in progress finishes before
    // it is noticed.
    if (day->indexNewDay != dayStarted_) {
        dayStarted_ = day->indexNewDay;
        dayStartedAt_ = engine::Time::time();
    } else if (engine::Time::time() - dayStartedAt_ > kDayTimeout) {
        BecomeStuck("day " + std::to_string(day->indexNewDay + 1) + " did not end");
        co_return;
    }
    co_await CloseEverything();
    // The counter is left only when nobody waits. With a customer there, ServeQueue carries on
    // from where the player already stands instead of walking up again.
    if (CheckOut::ins->isCheckOut && !Waiting(CheckOut::ins)) co_await LeaveCheckout();
    co_await ServeQueue();
    // Asked after the queue, so customers who are waiting are served before the report is opened.
    // The hands are emptied next, and none of the chores below run once the day is over.
    if (DayOver()) {
        co_await PutDownHeld();
        co_await EndTheDay();
        co_return;
    }
    // Marked before the two calls, so hiring and buying get one go per day even when they decide
    // against it. Hire comes first and BuyProgress then weighs its prices against what the wages
    // left in the wallet.
    if (dayOfChores_ != day->indexNewDay) {
        dayOfChores_ = day->indexNewDay;
        co_await Hire();
        co_await BuyProgress();
    }
    co_await OpenStore();
    co_await FillRacks();
    co_await ServeQueue();
    // Does nothing while a goods box is in the hand, so a box that FillRacks could not finish puts
    // the fixture off to a later round.
    co_await PlaceFixture();
    co_await Care();
    co_await Sweep();
    co_await ServeQueue();
    co_await OrderStock();
    if (engine::Random::Value() < kPriceChance) co_await SetAPrice();
}

engine::Routine AutoPlayer::CloseEverything() {
    // The ad goes first, since one lying over the other panels would take the taps meant for them.
    co_await CloseAd();
    co_await ClosePopups();
    UIInGame* hud = Hud();
    if (!hud) co_return;
    // The catalogue left open (the licence hint ends in it).
    if (PanelShop* shop = PanelShop::ins; shop && shop->objPanelShop && shop->objPanelShop->activeInHierarchy())
        co_await CloseShop();
    // The greeter's hire offer and a fixture's sale offer that a stray tap opened.
    if (PanelStoreEmployee* p = hud->panelStoreEmployee.Get(); Shown(p) && p->btnNoThanks) {
        Tap(PathOf(p->btnNoThanks->gameObject()));
        co_await WaitForSeconds{0.5f};
    }
    if (PanelSellShelves* p = hud->panelSellShelves.Get(); Shown(p) && p->btnExit) {
        Tap(PathOf(p->btnExit->gameObject()));
        co_await WaitForSeconds{0.5f};
    }
    // This panel is answered and not dismissed: PriceOnPanel sets a price and uses the exit button
    // only if the panel stays open.
    if (PanelChangePrice* p = hud->panelChangePrice.Get(); Shown(p)) co_await PriceOnPanel();
}

engine::Routine AutoPlayer::OpenStore() {
    GameController* gc = Gc();
    InforNewDay* day = InforNewDay::ins;
    if (!gc || !day || gc->statusStore == 1 || day->IsEndDay()) co_return;
    engine::GameObject* board = gc->board.Get();
    UIInGame* hud = Hud();
    if (!board || !hud) co_return;
    const Vector3 at = board->transform()->position();
    // The player stands 1.6 to the -x side of the board and looks at a point 1.35 above its base.
    // For a board at x = 10 that is x = 8.4, facing +x. The pick-up button comes after this
    // because it works on what the view is aimed at.
    co_await StandAndLookAt({at.x - 1.6f, kStreetY, at.z}, at + Vector3(0.0f, 1.35f, 0.0f));
    TapDown(PathOf(hud->btnPickUp->gameObject()));
    co_await WaitForSeconds{1.0f};
    // Only the changed status shows that the tap reached the board. If it did not, the store is
    // still closed and the next round comes back here.
    if (gc->statusStore == 1) engine::Log::Info("auto player: the store is open, day " + std::to_string(day->indexNewDay + 1));
}

engine::Routine AutoPlayer::EndTheDay() {
    UIInGame* hud = Hud();
    InforNewDay* day = InforNewDay::ins;
    if (!hud || !day) co_return;
    // Kept to prove the change of day at the end; a tap that went nowhere leaves the index as it
    // was, and a later round finds the day still over and tries again.
    const int before = day->indexNewDay;
    // The report may already be open, and then the button that opens it is passed over and the
    // routine goes straight to starting the new day.
    if (Shown(day->btnEndDay.Get()) && !Shown(hud->panelEndDay.Get())) {
        Tap(PathOf(day->btnEndDay->gameObject()));
        co_await WaitForSeconds{1.5f}; // the report's rows come in
    }
    PanelEndDay* report = hud->panelEndDay.Get();
    if (!Shown(report) || !report->btnStartNewDay) co_return;
    ++figures.reports;
    co_await WaitForSeconds{0.5f};
    Tap(PathOf(report->btnStartNewDay->gameObject()));
    co_await WaitForSeconds{1.0f};
    if (!InforNewDay::ins || InforNewDay::ins->indexNewDay <= before) co_return;
    engine::Log::Info(engine::Str("auto player: day ", before + 1, " ended, day ", InforNewDay::ins->indexNewDay + 1,
                                  " begun (served ", figures.served, " so far)"));
    co_await WaitFrames{1}; // the count of days catches up
}

engine::Routine AutoPlayer::LeaveCheckout() {
    UIInGame* hud = Hud();
    CheckOut* counter = CheckOut::ins;
    if (!hud || !counter || !counter->isCheckOut) co_return;
    co_await ClosePopups();
    Tap(PathOf(hud->btnLeaveCheckOut->gameObject()));
    co_await WaitForSeconds{0.5f};
}

// Works off the waiting customers from behind the counter and leaves it at the end. Round calls it
// several times between chores, so it has to be cheap when nobody waits or a cashier is on duty:
// it then returns before touching the hands or moving.
engine::Routine AutoPlayer::ServeQueue() {
    CheckOut* counter = CheckOut::ins;
    UIInGame* hud = Hud();
    if (!counter || !hud || CashierOnDuty() || !Waiting(counter)) co_return;
    co_await PutDownHeld();
    if (!counter->isCheckOut) {
        const Vector3 at = counter->transform()->position();
        // The place behind the counter is 1.7 to its +z side, with the view turned back and down
        // to a point half a unit above the counter's origin.
        co_await StandAndLookAt({at.x, kFloorY, at.z + 1.7f}, at + Vector3(0.0f, 0.5f, 0.0f));
        TapDown(PathOf(hud->btnPickUp->gameObject()));
        co_await WaitForSeconds{1.0f};
        // The tap did not take the counter. Nothing is retried here; the next call walks up again.
        if (!counter->isCheckOut) co_return;
    }
    // Everyone in the queue, while the next one comes up within a few seconds.
    for (int served = 0; served < 12 && counter->isCheckOut; ++served) {
        // Taken anew for each customer, so the 4 seconds run from the end of the last service and
        // not from the start of the queue. The loop's limit of 12 brings the player back to the
        // other chores even when customers keep coming.
        const float t0 = engine::Time::time();
        co_await WaitUntil{[counter, t0] { return Waiting(counter) || engine::Time::time() - t0 > 4.0f; }};
        // The wait also ends when the time is up, so the queue is asked once more to tell a new
        // customer from a timeout.
        if (!Waiting(counter)) break;
        co_await ServeAtCounter();
        co_await WaitForSeconds{0.8f};
        co_await CloseAd();
        co_await ClosePopups(); // the VIP guest's tip offer
    }
    co_await LeaveCheckout();
}

// Enters the amount on the cash or card panel and confirms it, sometimes after a deliberate wrong
// try. The panel closing is the sign that the amount was accepted; while it stays open the payment
// is not done. Returns at once if the panel is not on screen.
engine::Routine AutoPlayer::PayAtPanel(CheckOut* counter, bool cash) {
    UIInGame* hud = Hud();
    engine::Component* panel = cash ? static_cast<engine::Component*>(hud ? hud->panelCastPayment.Get() : nullptr)
                                    : static_cast<engine::Component*>(hud ? hud->panelBankCard.Get() : nullptr);
    if (!Shown(panel)) co_return;
    const std::string body = cash ? "HUD/PanelCastPayment/Body/" : "HUD/PanelBankCard/Body/";
    // Change is handled in whole cents. Rounding matters because a float product can land just
    // under the cent: 334.99997 gives 335, where a plain cast would give 334.
    const int change = int(std::lround(counter->moneyChange * 100.0f));
    const std::string bill = engine::FormatFixed(counter->salesRevenue, 2);
    // Cash uses only the cents and card only the text, so each call passes both forms of the
    // amount. The result tells whether the entry went through.
    auto enter = [this, cash](const std::string& typed, int cents) {
        return cash ? CountOutChange(cents) : TypeAmount(typed);
    };
    // Before what it counts: an ad or an offer that came up over the panel is closed, and what
    // was entered is cleared.
    auto clear = [this, body]() -> engine::Routine {
        co_await CloseAd();
        co_await ClosePopups();
        Tap(body + "BtnReset");
        co_await WaitForSeconds{0.3f};
    };
    // Checks now and then that a wrong amount is refused. A bill of 12.50 is typed as 13.50, and
    // 3.20 of change is counted out as 321 cents. The panel must still be open afterwards; if it
    // closed, the slip was taken, which is logged as an error. Neither figure moves unless both
    // the entry and the OK went through, since otherwise nothing was tested.
    if (engine::Random::Value() < wrongAmountChance) {
        // A slip first: a cent too much change, or the bill mistyped by a dollar.
        const bool entered = enter(engine::FormatFixed(counter->salesRevenue + 1.0f, 2), change + 1);
        const bool confirmed = Tap(body + "BtnOk");
        co_await WaitForSeconds{0.5f};
        if (!Shown(panel)) {
            if (entered && confirmed) {
                ++figures.wrongAmountsTaken;
                engine::Log::Error("auto player: a wrong " + std::string(cash ? "change" : "card amount") + " was taken");
            }
            co_return;
        }
        if (entered && confirmed) ++figures.wrongAmountsRefused;
        co_await clear();
    }
    // Cleared before every try: what an earlier visit to this panel typed (a slip, taps cut short
    // by an ad) is still on it.
    for (int attempt = 0; attempt < 3 && Shown(panel); ++attempt) {
        co_await clear();
        const bool entered = enter(bill, change);
        // OK is tapped only after a complete entry. A half-typed amount is left unconfirmed and
        // cleared by the next try.
        const bool confirmed = entered && Tap(body + "BtnOk");
        co_await WaitForSeconds{0.5f};
        if (!Shown(panel)) {
            ++figures.served;
            ++(cash ? figures.cashPayments : figures.cardPayments);
            co_return;
        }
        // A refusal is certain only if the entry and the OK both went through and no ad is up. In
        // other cases a tap may have gone astray, and the loop tries again, three times at most.
        if (entered && confirmed && AdClose() == nullptr) {
            engine::Log::Error("auto player: the right " + std::string(cash ? "change" : "card amount ") +
                               (cash ? "" : bill) + " was refused");
            co_return;
        }
    }
}

// A box in the hand that no rack takes is put down where the player stands; an empty one goes
// into the can.
engine::Routine AutoPlayer::PutDownHeld() {
    CharacterControl* player = Player();
    UIInGame* hud = Hud();
    if (!player || !hud) co_return;
    if (player->isShelvesHold) co_return; // a fixture is put down by PlaceFixture
    Box* held = player->goodshold.Get();
    if (!held) co_return;
    // An empty box has no further use, so it goes to the can and not back on the floor, where it
    // would only lie about.
    if (held->IsEmpty()) {
        co_await ThrowIntoCan();
        if (!Player()->goodshold) ++figures.boxesEmptied;
        co_return;
    }
    Tap(PathOf(hud->btnThrow->gameObject()));
    co_await WaitForSeconds{0.5f};
}

// Carries one goods box to the racks and holds the place button until the box is out, no rack
// takes more or the aim misses. A box already in the hand is used first if a rack will have it;
// otherwise one is drawn at random from those on the floor that fit.
engine::Routine AutoPlayer::FillRacks() {
    GameController* gc = Gc();
    UIInGame* hud = Hud();
    CharacterControl* player = Player();
    if (!gc || !hud || !player || player->isShelvesHold) co_return;
    Box* box = player->goodshold.Get();
    if (box && !RackTaking(box)) {
        co_await PutDownHeld();
        box = nullptr;
    }
    if (!box) {
        std::vector<Box*> boxes;
        for (const auto& b : gc->listBox)
            if (RackTaking(b.Get())) boxes.push_back(b.Get());
        if (boxes.empty()) co_return;
        box = boxes[std::size_t(engine::Random::Range(0, int(boxes.size())))];
        // Picking up takes many frames, in which the box can be destroyed. The reference can then
        // be tested where the plain pointer could not, and the comparison below makes sure that
        // this very box ended up in the hand.
        engine::Ref<Box> ref(box);
        co_await PickUpBox(box);
        if (!ref || !Player() || Player()->goodshold.Get() != ref.Get()) co_return;
    }
    engine::Ref<Box> ref(box);
    // A box kept from an earlier round may be open already, and then the button is left alone.
    if (box->dataBox->statusBox != StatusBox::Open) {
        Tap(PathOf(hud->btnOpenBox->gameObject()));
        co_await WaitForSeconds{0.6f};
    }
    // Racks fill while the place button is held: one rack at a time until the box is out.
    for (int round = 0; round < 10 && ref && !ref->IsEmpty(); ++round) {
        // Chosen again on each pass, because the last rack may now be full and another has to take
        // the rest.
        Rack* rack = RackTaking(ref.Get());
        if (!rack) break;
        const int before = ref->dataBox->quantityCurrent;
        co_await StandAndLookAt(InFrontOf(rack), RackCentre(rack));
        // A refused press holds nothing, so the loop can leave without a release. After an
        // accepted one the release below must follow before the next walk or tap.
        if (!UiTest::Press(PathOf(hud->btnPlace->gameObject()))) {
            engine::Log::Info("auto player: the place button refused: " + UiTest::lastRefusal());
            break;
        }
        co_await WaitForSeconds{1.5f};
        UiTest::Release();
        co_await WaitForSeconds{0.5f};
        if (!ref) break;
        figures.unitsPlaced += ref->dataBox->quantityCurrent - before;
        if (ref->dataBox->quantityCurrent == before) break; // the aim missed the rack: next round
        // A new goods type's first box opens the price panel by itself.
        if (PanelChangePrice* p = hud->panelChangePrice.Get(); Shown(p)) co_await PriceOnPanel();
    }
    // Asked once more because the breaks in the loop skip the check at its end, and an open panel
    // would cover the buttons of the next chore.
    if (PanelChangePrice* p = hud->panelChangePrice.Get(); Shown(p)) co_await PriceOnPanel();
    if (Player() && Player()->goodshold && (!ref || ref->IsEmpty())) {
        co_await ThrowIntoCan();
        if (Player() && !Player()->goodshold) ++figures.boxesEmptied;
    }
}

// A delivered fixture: opened in the hand and put down on free floor, 5 m ahead of the view.
engine::Routine AutoPlayer::PlaceFixture() {
    GameController* gc = Gc();
    UIInGame* hud = Hud();
    CharacterControl* player = Player();
    if (!gc || !hud || !player) co_return;
    // A fixture still in the hand from an earlier round skips the pick-up and goes straight to the
    // search for a place.
    if (!player->isShelvesHold) {
        if (player->goodshold) co_return;
        Box* box = nullptr;
        for (const auto& b : gc->listBox)
            if (IsFixtureBox(b.Get()) && !IsAdBox(b.Get())) {
                box = b.Get();
                break;
            }
        if (!box) co_return;
        engine::Ref<Box> ref(box);
        co_await PickUpBox(box);
        if (!ref || !Player() || Player()->goodshold.Get() != ref.Get()) co_return;
        // Opening a fixture box puts the fixture itself in the hand, so isShelvesHold tells
        // whether the tap worked.
        Tap(PathOf(hud->btnOpenBox->gameObject()));
        co_await WaitForSeconds{0.6f};
        player = Player();
        if (!player || !player->isShelvesHold) co_return;
    }
    // Rows beside the starter cages first, each fixture facing into the store as they do, so
    // customers reach its front; then any free floor, away from the door and the counter.
    std::vector<Vector3> spots;
    for (float x : {10.1f, 12.5f, 2.9f}) spots.push_back({x, kFloorY, 4.5f});
    for (float x : {5.3f, 7.7f, 10.1f, 12.5f}) spots.push_back({x, kFloorY, 1.0f});
    // The first seven spots are the planned rows, and only there is the fixture turned to a set
    // yaw. Spots added after this point keep the yaw the fixture has.
    const std::size_t rows = spots.size();
    // Both steps are exact in floating point, so the end values are included: 6 values of x and 7
    // of z, 42 more spots.
    for (float x = 12.0f; x >= 2.0f; x -= 2.0f)
        for (float z = 6.5f; z >= -2.5f; z -= 1.5f) spots.push_back({x, kFloorY, z});
    const Vector3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const Vector3& spot = spots[i];
        for (const Vector3& d : dirs) {
            // The player stands 5 back from the spot along the viewing direction. For the spot at
            // z = 4.5 and the direction +z the feet are at z = -0.5. A direction that would put
            // the feet outside the store is passed over.
            const Vector3 feet = spot - d * 5.0f;
            if (!InsideStore(feet)) continue;
            co_await StandAndLookAt(feet, spot + Vector3(0.0f, 1.4f, 0.0f));
            player = Player();
            if (!player || !player->isShelvesHold || !player->shelvesHold) co_return;
            // Turns until the yaw is within 1 degree of 180. Four taps are the limit, so an angle
            // that never gets there cannot hold up the search, and the placement is then tried as
            // it stands.
            for (int turn = 0; i < rows && turn < 4; ++turn) {
                const float yaw = player->shelvesHold->transform()->eulerAngles().y;
                if (std::fabs(yaw - 180.0f) < 1.0f || !Usable(hud->btnRotateLeft.Get())) break;
                Tap(PathOf(hud->btnRotateLeft->gameObject()));
                co_await WaitForSeconds{0.3f};
                if (!Player() || !Player()->shelvesHold) co_return;
            }
            co_await WaitFrames{6}; // the placement test runs on the physics steps
            player = Player();
            if (!player || !player->isShelvesHold) co_return;
            // The fixture does not fit when seen from here; the next direction or spot is tried.
            if (!player->isCanShelvesPlace) continue;
            // The moving panel's put-down, or the place button held as for goods.
            if (Usable(hud->btnPlaceShelves.Get())) {
                Tap(PathOf(hud->btnPlaceShelves->gameObject()));
            } else if (Shown(hud->btnPlace.Get()) && UiTest::Press(PathOf(hud->btnPlace->gameObject()))) {
                co_await WaitForSeconds{0.3f};
                UiTest::Release();
            }
            co_await WaitForSeconds{0.5f};
            // A free hand is the proof that it was put down. If it is still carried, the search
            // goes on from the next direction.
            if (Player() && !Player()->isShelvesHold) {
                ++figures.fixturesPlaced;
                engine::Log::Info(engine::Str("auto player: a fixture put down at ", spot.x, ", ", spot.z));
                co_return;
            }
        }
    }
    // The fixture stays in the hand. FillRacks does nothing while it is carried, and a later round
    // searches the floor again.
    engine::Log::Warning("auto player: no free floor for the carried fixture");
}

// Looks for cage racks whose pets have fallen below the happiness at which NPC draws its line, and
// starts the care only if there is one. The hands are emptied before the count, so a held box is
// put down even when no pet needs anything.
engine::Routine AutoPlayer::Care() {
    co_await PutDownHeld();
    GameController* gc = Gc();
    if (!gc) co_return;
    int unhappy = 0;
    for (const auto& s : gc->listShelves)
        if (s && s->typeShelves == TypeShelves::Cage)
            for (const auto& r : s->listRack)
                if (r && !r->IsEmpty() && r->dataRack && r->dataRack->idPetHappiness < NPC::kPetHappinessMin) ++unhappy;
    if (unhappy == 0) co_return;
    figures.petCare += unhappy;
    co_await CarePets();
}

engine::Routine AutoPlayer::Sweep() {
    GameController* gc = Gc();
    UIInGame* hud = Hud();
    if (!gc || !hud || gc->listGarbage.empty()) co_return;
    co_await PutDownHeld();
    // A copy, because piles can leave the controller's list while the routine waits, which would
    // upset a loop over the list itself. Each entry is tested again before its turn.
    std::vector<engine::Ref<Garbage>> piles = gc->listGarbage;
    for (const auto& pile : piles) {
        if (!pile || !pile->gameObject()->activeInHierarchy()) continue;
        co_await SweepPile(pile.Get());
        co_await WaitForSeconds{2.0f}; // the sweep's close-up
        // A pile counts as swept when it is destroyed or hidden; one that is still there waits for
        // a later round.
        if (!pile || !pile->gameObject()->activeInHierarchy()) ++figures.piles;
        co_await ClosePopups();
    }
}

// A tile below or above the visible part of its list: the list is dragged until it shows.
engine::Routine AutoPlayer::ScrollTo(engine::Component* target) {
    if (!target) co_return;
    // A target outside any scroll list needs no dragging.
    auto* list = target->gameObject()->GetComponentInParent<engine::ScrollRect>();
    if (!list) co_return;
    const std::string listPath = PathOf(list->gameObject());
    for (int drag = 0; drag < 6; ++drag) {
        // All the points are read again after each drag, because the target has moved with its
        // list. The middle 70 % of the height counts as visible, which keeps the tap away from the
        // edges. Six drags are the limit.
        auto at = UiTest::ScreenPointOf(PathOf(target->gameObject()));
        auto centre = UiTest::ScreenPointOf(listPath);
        auto bottom = UiTest::ScreenPointOf(listPath, engine::Vector2(0.5f, 0.15f));
        auto top = UiTest::ScreenPointOf(listPath, engine::Vector2(0.5f, 0.85f));
        if (!at || !centre || !bottom || !top || (at->y > bottom->y && at->y < top->y)) co_return;
        // The pointer carries the list: up brings what lies below into view.
        const float by = std::clamp(centre->y - at->y, -(top->y - bottom->y), top->y - bottom->y);
        // The drag would bring the target to the centre but is held to the height of the visible
        // band. With the centre at 400 and the band from 200 to 600, a target at 100 is dragged by
        // 300 and lands at 400, while one at -500 moves by 400 and needs another drag.
        UiTest::Drag(listPath, *centre, *centre + engine::Vector2(0.0f, by));
        co_await WaitForSeconds{0.3f};
    }
}

engine::Routine AutoPlayer::OpenShop() {
    UIInGame* hud = Hud();
    if (!hud || !hud->btnShop) co_return;
    // Emptying the hands can mean a walk to the can, so it is finished before the catalogue covers
    // the view.
    co_await PutDownHeld();
    Tap(PathOf(hud->btnShop->gameObject()));
    co_await WaitForSeconds{0.6f};
}

engine::Routine AutoPlayer::CloseShop() {
    // An ad that came up over the catalogue takes the tap first.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Looked up on each attempt; the loop ends as soon as the catalogue is hidden, so normally
        // one tap is enough.
        PanelShop* shop = PanelShop::ins;
        if (!shop || !shop->objPanelShop || !shop->objPanelShop->activeInHierarchy() || !shop->btnExit) break;
        co_await CloseAd();
        Tap(PathOf(shop->btnExit->gameObject()));
        co_await WaitForSeconds{0.6f};
    }
}

// Goods for the empty racks, of every licensed kind a rack of the store takes, within what the
// wallet holds after the reserve; and a fixture for licensed goods that no fixture takes yet.
engine::Routine AutoPlayer::OrderStock() {
    GameController* gc = Gc();
    PanelShop* shop = PanelShop::ins;
    // At least 20 seconds lie between two orders. The time is taken before the shop opens, so an
    // order that fails waits as long as one that works.
    if (!gc || !shop || engine::Time::time() - lastOrderAt_ < 20.0f) co_return;
    std::map<TypeShelves, int> room = RoomByFamily();
    const std::map<TypeShelves, int> fixtures = FixturesByFamily();
    // This is spent on paper first: each pick lowers it, and a negative value simply makes
    // everything too dear.
    float budget = gc->moneyCurrent - Reserve();
    // The goods the licences let the player order.
    std::vector<GoodsType> goods;
    std::map<TypeShelves, bool> licensedFamilies;
    // The product and pet licences are merged, and a type named more than once is kept once. Types
    // without a price entry are dropped here, so the loop over goods below can use the entry
    // without testing it.
    for (const auto* list : {&shop->dataSaveGoodsInLicenses.listLicensesProduct, &shop->dataSaveGoodsInLicenses.listLicensesPet})
        for (GoodsType type : *list) {
            auto entry = EntryOf(type);
            if (!entry || IsFixtureType(type) || std::find(goods.begin(), goods.end(), type) != goods.end()) continue;
            licensedFamilies[entry->typeShelves] = true;
            goods.push_back(type);
        }
    // One fixture for a licensed kind with nowhere to go comes first: it opens a whole kind of trade.
    GoodsType fixture = GoodsType::Null;
    for (const auto& [family, licensed] : licensedFamilies) {
        // Only the first family without a fixture gets one in an order; any others wait for a
        // later one.
        if (!licensed || fixtures.count(family) || fixture != GoodsType::Null) continue;
        const GoodsType kind = CheapestFixture(family);
        auto entry = EntryOf(kind);
        // A fixture must leave at least 50 of the budget for goods: with 120 to spend it may cost
        // up to 70.
        if (!entry || entry->importPrice > budget - 50.0f) continue;
        fixture = kind;
        budget -= entry->importPrice;
    }
    // Room and money may run out before the list does. The random order keeps the same goods from
    // winning each time.
    Shuffle(goods);
    std::vector<GoodsType> picks;
    for (GoodsType type : goods) {
        auto entry = EntryOf(type);
        // Each pick uses up one rack and its price, so with room for two and three kinds of one
        // family the third is passed over.
        if (room[entry->typeShelves] <= 0 || entry->importPrice > budget) continue;
        picks.push_back(type);
        --room[entry->typeShelves];
        budget -= entry->importPrice;
    }
    if (fixture != GoodsType::Null) picks.push_back(fixture);
    if (picks.empty()) co_return;
    lastOrderAt_ = engine::Time::time();
    co_await OpenShop();
    Product_Pets_Furniture* catalogue = Product_Pets_Furniture::ins; // made when the shop first opens
    if (!catalogue) {
        co_await CloseShop();
        co_return;
    }
    // A cart left from an order an ad broke into is cleared first.
    if (!catalogue->listWaitingBuyGoods.empty() && catalogue->btnClear) {
        Tap(PathOf(catalogue->btnClear->gameObject()));
        co_await WaitForSeconds{0.2f};
    }
    auto page = [catalogue](GoodsType type) -> std::string {
        // The tile's category page: products, pets or fixtures.
        const int index = IsFixtureType(type) ? 2 : GameController::IsPet(type) ? 1 : 0;
        for (const auto& b : catalogue->listBtnSelectGoodTypes)
            if (b && b->index == index && b->btn) return PathOf(b->btn->gameObject());
        return {};
    };
    int boxes = 0;
    for (GoodsType type : picks) {
        Tap(page(type));
        co_await WaitForSeconds{0.3f};
        SlotsItems* tile = nullptr;
        for (const auto& t : catalogue->listSlotsItems)
            if (t && t->goodsType == type && Usable(t->btnPrice.Get())) {
                tile = t.Get();
                break;
            }
        // With no tile that can be tapped this pick is dropped and the rest of the order goes on.
        if (!tile) continue;
        co_await ScrollTo(tile->btnPrice.Get());
        if (Tap(PathOf(tile->btnPrice->gameObject()))) ++boxes;
        co_await WaitForSeconds{0.2f};
    }
    const float before = gc->moneyCurrent;
    if (catalogue->btnBuy) Tap(PathOf(catalogue->btnBuy->gameObject()));
    co_await WaitForSeconds{0.4f};
    // Less money in the wallet is the proof of the purchase. Without it the cart is emptied, so
    // that its contents do not slip into the next order.
    if (gc->moneyCurrent < before) {
        figures.boxesOrdered += boxes;
        engine::Log::Info(engine::Str("auto player: ordered ", boxes, " boxes for $", engine::FormatFixed(before - gc->moneyCurrent, 2)));
    } else if (catalogue->btnClear) {
        Tap(PathOf(catalogue->btnClear->gameObject()));
    }
    co_await CloseShop();
    co_await ClosePopups(); // an out-of-money offer
}

// Walks to a random stocked rack that has a price label and opens the price panel from there.
// Racks without goods or without a label are not considered.
engine::Routine AutoPlayer::SetAPrice() {
    GameController* gc = Gc();
    UIInGame* hud = Hud();
    if (!gc || !hud) co_return;
    std::vector<Rack*> racks;
    for (const auto& s : gc->listShelves)
        if (s)
            for (const auto& r : s->listRack)
                if (r && !r->IsEmpty() && r->priceOnShelf) racks.push_back(r.Get());
    if (racks.empty()) co_return;
    co_await PutDownHeld();
    Rack* rack = racks[std::size_t(engine::Random::Range(0, int(racks.size())))];
    engine::Ref<Rack> ref(rack);
    // The aim is the label and not the middle of the rack as in FillRacks, because the pick-up
    // button acts on what the view meets.
    co_await StandAndLookAt(InFrontOf(rack), rack->priceOnShelf->transform()->position());
    // The rack may be gone after the walk, and then there is nothing to tap.
    if (!ref) co_return;
    TapDown(PathOf(hud->btnPickUp->gameObject()));
    co_await WaitForSeconds{0.6f};
    if (Shown(hud->panelChangePrice.Get())) co_await PriceOnPanel();
}

// The open price panel: stepped by the cent to a few cents under the market price (free of
// energy, and under the price at which customers turn away), then set.
engine::Routine AutoPlayer::PriceOnPanel() {
    UIInGame* hud = Hud();
    PanelChangePrice* panel = hud ? hud->panelChangePrice.Get() : nullptr;
    if (!Shown(panel)) co_return;
    co_await WaitForSeconds{0.4f}; // it scales in
    // Prices are compared in whole cents. As floats, the current price and the target might never
    // be exactly equal, and the stepping would swing between plus and minus.
    const int market = int(std::lround(panel->marketPrice * 100.0f));
    // The draw takes up to a few cents off but never goes under the panel's minimum. At a market
    // price of 12.00 and a draw of 3 the target is 1197; with a minimum of 11.99 it becomes 1199.
    const int target = std::max(int(std::lround(panel->priceMin * 100.0f)), market - engine::Random::Range(0, 6));
    // One tap moves the price by a cent and the price is read again each time. After 200 taps, or
    // when a tap is refused, the price reached so far is the one that gets set.
    for (int i = 0; i < 200 && Shown(panel); ++i) {
        const int now = int(std::lround(panel->priceCurrent * 100.0f));
        if (now == target) break;
        if (!Tap(PathOf((now < target ? panel->btnPlus : panel->btnMinus)->gameObject()))) break;
    }
    Tap(PathOf(panel->btnSetPrice->gameObject()));
    co_await WaitForSeconds{0.4f};
    // A panel still open means that the price was not accepted. It is left by the exit and not
    // counted, so that it does not block the next chore.
    if (Shown(panel)) {
        Tap(PathOf(panel->btnExit->gameObject()));
        co_await WaitForSeconds{0.4f};
    } else {
        ++figures.pricesSet;
    }
}

// The day's staff through the services panel: its Staff tab bought once, then the cashier and
// the pet sitter for the day, each only when the wallet can spare a good deal more than the wage.
engine::Routine AutoPlayer::Hire() {
    UIInGame* hud = Hud();
    GameController* gc = Gc();
    InforNewDay* day = InforNewDay::ins;
    PanelService* services = hud ? hud->panelService.Get() : nullptr;
    // Both staff rows are indexed below, so fewer than two stops here. Nobody is hired on the
    // first day, index 0.
    if (!gc || !day || !services || services->btnStaffs.size() < 2 || day->indexNewDay < 1) co_return;
    // Without a cage in the store a pet sitter would have nothing to do.
    const bool pets = [gc] {
        for (const auto& s : gc->listShelves)
            if (s && s->typeShelves == TypeShelves::Cage) return true;
        return false;
    }();
    BtnStaff* cashier = services->btnStaffs[0].Get();
    BtnStaff* sitter = services->btnStaffs[1].Get();
    const float spare = gc->moneyCurrent - Reserve();
    // The wallet is tested before the chance is drawn. At a wage of 20 the cashier needs more than
    // 120 to spare and then comes on about three days in ten; the sitter needs more than 80 and
    // comes on about half of them.
    const bool wantCashier = cashier && spare > cashier->price * 6.0f && engine::Random::Value() < 0.3f;
    const bool wantSitter = sitter && pets && spare > sitter->price * 4.0f && engine::Random::Value() < 0.5f;
    if (!wantCashier && !wantSitter) co_return;
    engine::GameObject* open = UiTest::FindAny("HUD/BtnService");
    if (!open || !Tap(PathOf(open))) co_return;
    co_await WaitForSeconds{0.6f};
    // A hidden Staff button means that the tab is not bought yet. It costs energy and not money,
    // so the energy is checked first. If it stays hidden, the hiring is skipped and the panel is
    // closed.
    if (!Shown(services->btnStaff.Get())) {
        for (BtnService* row : services->gameObject()->GetComponentsInChildren<BtnService>(true))
            if (row->index == 1 && Usable(row->btnBuy.Get()) && gc->energyCurrent >= BtnService::kEnergyPrice[1])
                Tap(PathOf(row->btnBuy->gameObject()));
        co_await WaitForSeconds{0.4f};
    }
    if (Shown(services->btnStaff.Get())) {
        Tap(PathOf(services->btnStaff->gameObject()));
        co_await WaitForSeconds{0.4f};
        // A null stands for the one who is not wanted today and is skipped.
        for (BtnStaff* row : {wantCashier ? cashier : nullptr, wantSitter ? sitter : nullptr}) {
            if (!row || !Usable(row->btnHire.Get())) continue;
            const float before = gc->moneyCurrent;
            Tap(PathOf(row->btnHire->gameObject()));
            co_await WaitForSeconds{0.5f};
            // The wage leaving the wallet confirms the hire.
            if (gc->moneyCurrent < before) {
                ++figures.hires;
                engine::Log::Info(std::string("auto player: hired the ") + (row == cashier ? "cashier" : "pet sitter"));
            }
        }
    }
    if (Shown(services) && services->btnExit) Tap(PathOf(services->btnExit->gameObject()));
    co_await WaitForSeconds{0.5f};
}

// A licence or the next expansion, when the store's level allows it and the wallet can spare it.
engine::Routine AutoPlayer::BuyProgress() {
    GameController* gc = Gc();
    PanelShop* shop = PanelShop::ins;
    Licenses_Expansion_Store* tab = Licenses_Expansion_Store::ins;
    // Page 1 of the shop is opened below, so at least two pages must exist.
    if (!gc || !shop || !tab || shop->listBtnPageInShops.size() < 2) co_return;
    Btn_Licenses* licence = nullptr;
    // Takes the first licence in list order that passes, not the cheapest. 100 must remain on top
    // of the reserve: at a price of 150 and a reserve of 50 the wallet has to hold 300.
    for (const auto& r : tab->listBtnlicenses)
        if (r && !r->IsOwned() && gc->levelStore >= r->lv && float(r->price) + 100.0f <= gc->moneyCurrent - Reserve()) {
            licence = r.Get();
            break;
        }
    const int next = tab->NextExpansion();
    BtnExpansion* expansion = nullptr;
    // NextExpansion counts from 1 and the list from 0. The test for 1 comes first, because a
    // negative number turned into an unsigned one would become huge. An expansion has to leave 200
    // over the reserve.
    if (next >= 1 && std::size_t(next) <= tab->listBtnExpansions.size())
        if (BtnExpansion* r = tab->listBtnExpansions[std::size_t(next - 1)].Get();
            r && r->statusUnlock == 0 && gc->levelStore >= r->lv && float(r->price) + 200.0f <= gc->moneyCurrent - Reserve())
            expansion = r;
    if (!licence && !expansion) co_return;
    co_await OpenShop();
    BtnPageInShop* page = shop->listBtnPageInShops[1].Get();
    if (page && page->btn) Tap(PathOf(page->btn->gameObject()));
    co_await WaitForSeconds{0.5f};
    // A licence that can be tapped goes before an expansion, and only one of the two is bought in
    // a visit, since the prices were checked one by one against the same wallet.
    if (licence && Usable(licence->btnPurchase.Get())) {
        Tap(PathOf(licence->btnPurchase->gameObject()));
        co_await WaitForSeconds{0.4f};
        // The licence's own state decides whether it was bought, not the tap.
        if (licence->IsOwned()) {
            ++figures.licences;
            engine::Log::Info("auto player: bought the licence " + (licence->txtName ? licence->txtName->text() : std::string()));
        }
    } else if (expansion && tab->btnExpanion) {
        // Expansions have their own tab on this page, and their purchase button is tested only
        // after that tab has opened.
        Tap(PathOf(tab->btnExpanion->gameObject()));
        co_await WaitForSeconds{0.4f};
        if (Usable(expansion->btnPurchase.Get())) {
            Tap(PathOf(expansion->btnPurchase->gameObject()));
            co_await WaitForSeconds{0.4f};
            if (expansion->statusUnlock == 1) {
                ++figures.expansions;
                engine::Log::Info(engine::Str("auto player: bought store expansion ", expansion->index));
            }
        }
    }
    co_await CloseShop();
    co_await ClosePopups();
}

} // namespace Tovanix
