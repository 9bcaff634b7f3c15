/*
 * Keeps a second set of books beside a running store and reports where the two disagree. Awake
 * hooks wallet changes and the log and notes what was stored before the start changes it; Start
 * compares that with the audit's own stored figures. From then on Book sorts each wallet change
 * into a kind, ObserveBoxes follows boxes and deliveries, and CheckNow compares ledgers and
 * records at each new hour or day and at the end. Findings travel as text to Fail, which reports
 * each distinct one once, and they decide the exit status.
 */
#include "game/world/StoreAudit.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelNpcVipTip.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/BtnWaitingBuyGoods.h"
#include "game/world/DataInGame.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/ListDataProductPurchased.h"
#include "game/world/PoolingObj.h"
#include "game/world/Product_Pets_Furniture.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>
#include <unordered_set>

namespace Tovanix {

namespace {

// Units a box record still holds; a fixture box holds its fixture, not units.
long BoxUnits(const DataBox& b) {
    if (IsFixtureType(b.goodsType)) return 0;
    // quantityCurrent counts what has left the box, so a box of 12 with quantityCurrent 5 still
    // holds 7. A count above the maximum gives 0, not a negative stock.
    return std::max(0, b.quantityMax - b.quantityCurrent);
}

template <class T>
bool Shown(const engine::Ref<T>& ref) {
    // An empty reference and an object hidden through its parent both count as not shown.
    auto* c = ref.Get();
    return c && c->gameObject()->activeInHierarchy();
}

// Numbers stored as one line of text: whole cents can pass what an int key holds.
std::string Join(const std::vector<long long>& values) {
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i) s += (i ? " " : "") + std::to_string(values[i]);
    return s;
}

std::vector<long long> Split(const std::string& text) {
    // Reading stops at the first thing that is not a number, and empty text gives an empty list.
    // LoadKeys checks the length before using a list of fixed positions.
    std::vector<long long> values;
    std::istringstream in(text);
    long long v = 0;
    while (in >> v) values.push_back(v);
    return values;
}

// Half the step between two floats at this size, in cents: what one float addition may round.
double HalfStepCents(float v) {
    v = std::fabs(v);
    // The step times 100 gives cents and half of that is the rounding, hence 50. At 131072 the
    // step is 1/64, so the result is about 0.78 cents; at 1000 it is about 0.003.
    return double(std::nextafter(v, std::numeric_limits<float>::max()) - v) * 50.0;
}

// The figures of growth: a figure that rose at each of this many day ends in a row...
constexpr std::size_t kRisingDays = 7;
// ...and by more than half again over them has no plateau: a store of a given size reaches its
// peak of customers, pooled copies and records within a day or two, and what the player adds
// (a fixture, a licence) comes in steps on some days, not on every day of a week.
constexpr double kRisingFactor = 1.5;
// Hard caps: the saved lists hold boxes on the floor, fixtures, at most 5 piles, the unpaid goods
// of at most 8 customers, 2 reward crates and the orders waiting; 2000 records is far beyond any
// store a player can fill. A day's log above 1 MB is a line repeated every frame (the log keeps
// three 5 MB files: a few days of that and the start of the run is gone).
constexpr long kListRecordsCap = 2000;
constexpr long kLogBytesPerDayCap = 1L << 20;

} // namespace

const char* StoreAudit::KindName(Kind kind) {
    switch (kind) {
    case Kind::Sales: return "sales";
    case Kind::Tips: return "tips";
    case Kind::Rewards: return "rewards";
    case Kind::Purchases: return "purchases";
    case Kind::Tax: return "tax";
    case Kind::Services: return "services";
    case Kind::Other: return "other";
    }
    return "?";
}

// Rounds to the nearest cent instead of cutting off: 19.99 held as a float is slightly less than
// that and would otherwise become 1998.
std::int64_t StoreAudit::Cents(double amount) { return std::int64_t(std::llround(amount * 100.0)); }

std::string StoreAudit::CentsText(std::int64_t cents) {
    char buf[48];
    // The sign is taken off first and printed by itself, because -5 / 100 is 0 and would lose it.
    // So -5 becomes \"-0.05\" and -1234 becomes \"-12.34\".
    const std::int64_t a = cents < 0 ? -cents : cents;
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "", (long long)(a / 100), (long long)(a % 100));
    return buf;
}

std::int64_t StoreAudit::LedgerCents() const {
    std::int64_t sum = 0;
    for (std::int64_t v : booked_) sum += v;
    return sum;
}

// ---------------------------------------------------------------------------------------------
// Start-up and the restart checks

void StoreAudit::Awake() {
    ins = this;
    GameController::onMoneyChanged = &StoreAudit::OnMoney;
    // The hook already installed is kept with its user pointer, so that OnLog can pass messages on
    // to it and OnDestroy can put it back.
    chainedHook_ = engine::Log::hook(&chainedUser_);
    // The level is copied now because OnLog runs under the logger's lock and cannot ask for it
    // there.
    logLevel_ = engine::Log::Level();
    engine::Log::SetHook(&StoreAudit::OnLog, this);

    // What was flushed, read before any start step changes it. An audit added to a store that
    // has started already only starts from what is there.
    using engine::PlayerPrefs;
    const bool late = GameController::ins && GameController::ins->started();
    hadShelves_ = PlayerPrefs::HasKey("SaveDataShelves");
    hadMoney_ = PlayerPrefs::HasKey("SaveMoney");
    // Kept separately from the live wallet: the start may add a credit before RestartChecks
    // compares this figure with the stored ledger.
    storedMoneyCents_ = hadMoney_ ? Cents(PlayerPrefs::GetFloat("SaveMoney", 0.0f)) : 0;
    std::optional<ListDataProductPurchased> unpaid;
    if (!late)
        unpaid = engine::JsonUtility::FromJsonStrict<ListDataProductPurchased>(
            PlayerPrefs::GetString(DataInGame::kKeyProductPurchased, ""));
    // Unreadable text, like a late audit, leaves no unpaid goods to expect. The sum is a float on
    // purpose, so that it rounds the way the credit it is compared with does.
    if (unpaid) {
        // Summed as the start's credit sums them.
        float sum = 0.0f;
        for (const auto& p : unpaid->dataProducts) sum += p.price;
        storedUnpaid_ = long(unpaid->dataProducts.size());
        storedUnpaidCents_ = Cents(sum);
    }
    asideKnown_ = AsideKeys().size();
    // An audit that joins late is not treated as a restart even if its keys exist, because the
    // stored values may no longer be the ones it was stored with.
    restarted_ = !late && PlayerPrefs::HasKey(kKeyLedger);
    if (restarted_) {
        LoadKeys();
        // Set aside after the last flush of the audit (by an earlier start that was killed) counts.
        asideKnown_ = std::min(asideKnown_, asideStored_);
    } else {
        // Without a ledger to continue, the wallet as stored becomes the starting point, and later
        // changes are booked on top of it.
        startCents_ = storedMoneyCents_;
    }
}

void StoreAudit::LoadKeys() {
    using engine::PlayerPrefs;
    std::vector<long long> l = Split(PlayerPrefs::GetString(kKeyLedger));
    // A list that is too short is ignored as a whole, so the ledger is not half loaded. The kinds
    // are stored by position: reordering them would move old sums to other kinds.
    if (l.size() >= 1 + kKinds) {
        startCents_ = l[0];
        for (int k = 0; k < kKinds; ++k) booked_[std::size_t(k)] = l[std::size_t(1 + k)];
    }
    std::vector<long long> d = Split(PlayerPrefs::GetString(kKeyDay));
    if (d.size() >= 2 + kKinds) {
        day_ = int(d[0]);
        daySales_ = int(d[1]);
        for (int k = 0; k < kKinds; ++k) dayBooked_[std::size_t(k)] = d[std::size_t(2 + k)];
    }
    // The day record and the day index flush together; the audit's day figures may lag them.
    if (day_ != PlayerPrefs::GetInt("SaveIndexNewDay", 0)) {
        day_ = PlayerPrefs::GetInt("SaveIndexNewDay", 0);
        daySales_ = 0;
        dayBooked_.fill(0);
    }
    std::vector<long long> u = Split(PlayerPrefs::GetString(kKeyUnits));
    if (u.size() >= 6) {
        unitsIn_ = long(u[0]);
        unitsSold_ = long(u[1]);
        unitsDiscarded_ = long(u[2]);
        boxIndexSeen_ = int(u[3]);
        orderedBoxes_ = long(u[4]);
        deliveredBoxes_ = long(u[5]);
        // Set once the complete unit list has been read. RestartChecks uses it to choose between
        // comparing with the ledger and starting a new one.
        unitsKnown_ = true;
    }
    std::vector<long long> b = Split(PlayerPrefs::GetString(kKeyBoxes));
    // Index and units alternate; a lone last number without its partner is skipped.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) boxUnits_[int(b[i])] = long(b[i + 1]);
    std::vector<long long> f = Split(PlayerPrefs::GetString(kKeyFloor));
    if (f.size() >= 2) {
        fixturesIndexSeen_ = int(f[0]);
        asideStored_ = std::size_t(f[1]);
    }
}

// The positions written here are the ones LoadKeys reads, so a change of order has to be made in
// both. The values are just set; reaching the disk is left to a flush elsewhere, which keeps them
// in step with the game's own keys.
void StoreAudit::StoreKeys() const {
    using engine::PlayerPrefs;
    std::vector<long long> l{startCents_};
    for (std::int64_t v : booked_) l.push_back(v);
    PlayerPrefs::SetString(kKeyLedger, Join(l));
    std::vector<long long> d{day_, daySales_};
    for (std::int64_t v : dayBooked_) d.push_back(v);
    PlayerPrefs::SetString(kKeyDay, Join(d));
    PlayerPrefs::SetString(kKeyUnits, Join({unitsIn_, unitsSold_, unitsDiscarded_, boxIndexSeen_, orderedBoxes_,
                                            deliveredBoxes_}));
    std::vector<long long> b;
    for (const auto& [index, units] : boxUnits_) {
        b.push_back(index);
        b.push_back(units);
    }
    PlayerPrefs::SetString(kKeyBoxes, Join(b));
    PlayerPrefs::SetString(kKeyFloor, Join({fixturesIndexSeen_, (long long)asideKnown_}));
}

// Books the last known units of vanished boxes as thrown away. A box last seen with 4 units adds
// 4, while one emptied before it went adds 0, since its units were already counted on the racks.
// Returns whether a box was dropped, so that the caller knows to store the figures.
bool StoreAudit::ForgetGoneBoxes(const std::vector<std::shared_ptr<DataBox>>& boxes) {
    std::set<int> present;
    for (const auto& b : boxes)
        if (b) present.insert(b->index);
    bool gone = false;
    for (auto it = boxUnits_.begin(); it != boxUnits_.end();) {
        if (present.contains(it->first)) {
            ++it;
            continue;
        }
        unitsDiscarded_ += it->second;
        // erase hands back the next valid position; the erased one must not be advanced.
        it = boxUnits_.erase(it);
        gone = true;
    }
    return gone;
}

void StoreAudit::Start() {
    GameController* gc = GameController::ins;
    InforNewDay* dayClock = InforNewDay::ins;
    if (dayClock) {
        // A day that turned since the figures were stored starts with empty sums, or the income
        // check would compare two different days.
        if (day_ != dayClock->indexNewDay) {
            day_ = dayClock->indexNewDay;
            daySales_ = 0;
            dayBooked_.fill(0);
        }
        hour_ = int(dayClock->currentTime / 3600.0f);
    }
    if (gc) {
        // The starting values for recognising sales: Classify looks at how far the income has
        // moved since lastIncome_.
        lastIncome_ = gc->dataEndDay.income;
        lastServed_ = gc->dataEndDay.satisfiedCustomers;
        // Sales of today from before the audit kept the day's figures: taken as the record says.
        if (!restarted_ && daySales_ == 0) dayBooked_[std::size_t(Kind::Sales)] = Cents(gc->dataEndDay.income);
    }
    // The credit for unpaid goods has to be booked by now, as these checks compare it. Setting
    // restartChecked_ afterwards closes the period in which Book accepts that credit and Classify
    // accepts first-run money.
    RestartChecks();
    restartChecked_ = true;
    StoreKeys();
    CheckNow();
}

void StoreAudit::RestartChecks() {
    std::vector<std::string> found;
    GameController* gc = GameController::ins;
    DataInGame* data = DataInGame::ins;
    long unseenPlainBoxes = 0;
    if (restarted_) {
        // The wallet flushed and the audit's ledger flushed with it.
        const std::int64_t expected = startCents_ + LedgerCents() - creditedUnpaidCents_;
        // The credit is subtracted because it is already in the ledger, while the stored wallet
        // was read before it was paid. Start 10000, earlier bookings 5000 and a credit of 300 give
        // 10000 + 5300 - 300 = 15000, which the stored wallet must equal.
        if (storedMoneyCents_ != expected)
            found.push_back("restart: the stored wallet " + CentsText(storedMoneyCents_) +
                            " does not match the stored ledger " + CentsText(expected));
        if (!hadShelves_) found.push_back("restart: no fixture list was stored; the starter layout came again");
        if (!hadMoney_) found.push_back("restart: no wallet was stored; the first-run money came again");
        // The counter is expected only to grow, so a lower value means that an older or empty
        // fixture list was loaded.
        if (data && data->dataControlerShelves.sumIndexShelves < fixturesIndexSeen_)
            found.push_back(engine::Str("restart: the fixture counter went back from ", fixturesIndexSeen_, " to ",
                                        data->dataControlerShelves.sumIndexShelves));
    }
    // The amounts are compared only when no further text was set aside. Otherwise the unpaid list
    // itself may be what could not be read, and CheckAside reports that case.
    if (storedUnpaid_ > 0 && creditedUnpaidCents_ != storedUnpaidCents_ && AsideKeys().size() == asideKnown_)
        found.push_back("restart: goods carried out unpaid worth " + CentsText(storedUnpaidCents_) + " were credited " +
                        CentsText(creditedUnpaidCents_));
    if (unpaidCredits_ > 1) found.push_back(engine::Str("restart: the unpaid goods were credited ", unpaidCredits_, " times"));
    if (data && gc && storedUnpaid_ > 0 && !data->dataProductPurchased.dataProducts.empty())
        found.push_back("restart: the unpaid list was credited but is not empty");

    // Unpaid goods priced at nothing are cleared without a credit: gone all the same.
    if (data && storedUnpaid_ > 0 && unpaidCredits_ == 0 && data->dataProductPurchased.dataProducts.empty())
        unitsSold_ += storedUnpaid_;
    if (data) {
        // Boxes the last flush of the audit did not see: delivered (or granted) then.
        const auto& boxes = data->dataControllerBox.dataBoxes;
        // boxIndexSeen_ stays unchanged during this loop, so new boxes are counted whatever their
        // order in the list. The second loop below raises it.
        for (const auto& b : boxes) {
            if (!b || b->index <= boxIndexSeen_) continue;
            if (unitsKnown_) {
                unitsIn_ += BoxUnits(*b);
                if (b->indexBoxRW == 0) ++unseenPlainBoxes;
            }
        }
        // Runs before the units are refreshed, so that vanished boxes are booked with the figures
        // stored for them.
        ForgetGoneBoxes(boxes);
        for (const auto& b : boxes)
            if (b) {
                boxUnits_[b->index] = BoxUnits(*b);
                boxIndexSeen_ = std::max(boxIndexSeen_, b->index);
            }
        // Raised but not lowered, so a counter that went back does not weaken the next comparison.
        fixturesIndexSeen_ = std::max(fixturesIndexSeen_, data->dataControlerShelves.sumIndexShelves);
    }
    const long queue = DeliveryTime::ins ? long(DeliveryTime::ins->itemsPurchased.itemsPurchaseds.size()) : 0;
    if (unitsKnown_) {
        const Units u = CountUnits(nullptr);
        // What came in, less what was sold and thrown away, must still be in boxes, on racks or in
        // the unpaid list. Moving a unit between those places changes none of the three sums.
        const long expected = unitsIn_ - unitsSold_ - unitsDiscarded_;
        if (u.total() != expected)
            found.push_back(engine::Str("restart: ", u.total(), " unit(s) in the store (", u.boxes, " in boxes, ", u.racks,
                                        " on racks, ", u.unpaid, " unpaid) where the stored unit ledger says ",
                                        expected));
        // Deliveries after the audit's last flush: plain boxes it has not seen (a reward crate's
        // boxes look the same, so no more than the orders missing from the queue).
        deliveredBoxes_ += std::clamp(orderedBoxes_ - deliveredBoxes_ - queue, 0L, unseenPlainBoxes);
        // The correction above is limited by the unseen plain boxes. With 10 ordered, 6 delivered
        // and 1 waiting, 3 are unaccounted for: three unseen boxes raise delivered to 9 and the
        // check holds, two raise it to 8 and the difference is reported.
        if (orderedBoxes_ - deliveredBoxes_ != queue)
            found.push_back(engine::Str("restart: ", orderedBoxes_, " box(es) paid for and ", deliveredBoxes_,
                                        " delivered, but ", queue, " wait in the queue"));
    } else {
        // No unit ledger yet (a first run, an old save): it starts from what is there.
        const Units u = CountUnits(nullptr);
        // The opening figures are chosen so that both balances hold at once: units in minus sold
        // and discarded equals the count, and ordered minus delivered equals the queue.
        unitsIn_ = u.total() + unitsSold_ + unitsDiscarded_;
        orderedBoxes_ = deliveredBoxes_ + queue;
        unitsKnown_ = true;
    }
    // The baseline for ObserveBoxes, which works out deliveries from the change in queue length.
    lastQueue_ = queue;
    if (found.empty() && restarted_)
        engine::Log::Info(engine::Str("StoreAudit: the restart checks held (wallet ", CentsText(storedMoneyCents_),
                                      ", ", unitsIn_ - unitsSold_ - unitsDiscarded_, " unit(s))"));
    Fail(found);
}

// ---------------------------------------------------------------------------------------------
// The ledger

void StoreAudit::OnMoney(float asked, float before, float after) {
    if (ins) ins->Book(asked, before, after);
}

// A wallet change arrives as bare amounts, so its kind is inferred from the state of the game at
// that moment. The first match wins, which makes the order of the tests matter: amounts that fit
// two kinds go to the earlier one.
StoreAudit::Kind StoreAudit::Classify(float asked, float before) const {
    using engine::PlayerPrefs;
    GameController* gc = GameController::ins;
    InforNewDay* dayClock = InforNewDay::ins;
    const std::int64_t cents = Cents(asked);
    UIInGame* hud = UIInGame::ins;
    const bool reportShown = hud && Shown(hud->panelEndDay);
    const bool taxToday = dayClock && PlayerPrefs::GetInt(PanelEndDay::kKeyTaxDay, -1) == dayClock->indexNewDay;
    // A sale is recognised by the income having moved by exactly the same cents: income going from
    // 120.00 to 135.50 together with a change of +15.50 is a sale.
    if (cents > 0) {
        // Money arriving in an empty wallet during the start, with none stored before, is the
        // opening balance and not earnings.
        if (!hadMoney_ && !restartChecked_ && before == 0.0f && !PlayerPrefs::HasKey("SaveMoney")) return Kind::Other;
        // A sale books the day's income just before the wallet.
        if (gc && Cents(gc->dataEndDay.income) - Cents(lastIncome_) == cents) return Kind::Sales;
        if (hud && Shown(hud->panelNpcVipTip) && Cents(hud->panelNpcVipTip->totalMoney) == cents) return Kind::Tips;
        // The doubled income gives the tax back, clearing what was taken.
        if (reportShown && taxToday && PlayerPrefs::GetFloat(PanelEndDay::kKeyTaxTaken, -1.0f) == 0.0f) return Kind::Tax;
        return Kind::Rewards;
    }
    // The tax day and amount must be stored before the wallet moves, as this compares the payment
    // with them. A payment made while the report is shown but differing in cents goes on to the
    // tests below.
    if (reportShown && taxToday && Cents(PlayerPrefs::GetFloat(PanelEndDay::kKeyTaxTaken, 0.0f)) == -cents)
        return Kind::Tax;
    if (Product_Pets_Furniture* cart = Product_Pets_Furniture::ins; cart && !cart->listWaitingBuyGoods.empty()) {
        // The cart has to be still filled when the wallet changes. Either total may match, so a
        // purchase is recognised with or without the coupon.
        if (Cents(cart->totalBuy) == -cents || Cents(cart->CouponTotal()) == -cents) return Kind::Purchases;
    }
    // Staff, licences, expansions.
    return Kind::Services;
}

void StoreAudit::Book(float asked, float before, float after) {
    const std::int64_t cents = Cents(asked);
    GameController* gc = GameController::ins;
    // The start's one credit for goods carried out unpaid.
    const bool unpaidCredit = !restartChecked_ && storedUnpaid_ > 0 && unpaidCredits_ == 0 && cents > 0 && hadMoney_;
    // The credited goods also leave the unit ledger as sold, since they no longer count as unpaid
    // stock once their list is cleared.
    if (unpaidCredit) {
        ++unpaidCredits_;
        creditedUnpaidCents_ += cents;
        unitsSold_ += storedUnpaid_;
    }
    if (cents != 0) {
        const Kind kind = unpaidCredit ? Kind::Rewards : Classify(asked, before);
        // The run's total and the day's total take the same amount; the first is compared with the
        // wallet, the second with the day record.
        booked_[std::size_t(kind)] += cents;
        dayBooked_[std::size_t(kind)] += cents;
        if (kind == Kind::Sales) {
            ++daySales_;
            // The units are read from the counter at the moment of payment, so its list must not
            // have been cleared before the wallet changes.
            if (CheckOut* counter = CheckOut::ins) unitsSold_ += long(counter->productPurchased.size());
        }
        if (kind == Kind::Purchases)
            if (Product_Pets_Furniture* cart = Product_Pets_Furniture::ins)
                for (const auto& r : cart->listWaitingBuyGoods)
                    if (const BtnWaitingBuyGoods* row = r.Get()) {
                        // Counted twice for different uses: orderedBoxes_ is the lasting total,
                        // while orderedSinceLook_ lets the next ObserveBoxes separate new orders
                        // from deliveries.
                        orderedBoxes_ += row->quantity;
                        orderedSinceLook_ += row->quantity;
                    }
        const std::int64_t moved = Cents(after) - Cents(before);
        // The change the wallet really made is compared with the one asked for, so an amount that
        // was cut or applied twice shows up. The finding waits in pending_ until the next CheckNow
        // reports it.
        if (moved != cents)
            pending_.push_back("the wallet moved " + CentsText(moved) + " for a change of " + CentsText(cents) +
                               " (" + KindName(kind) + ") from " + CentsText(Cents(before)));
    }
    // Moved on after each booking, so that two sales within one frame are each measured against
    // the income before them.
    if (gc) lastIncome_ = gc->dataEndDay.income;
    // Written before the wallet's save: both reach the disk in one flush.
    StoreKeys();
}

void StoreAudit::CheckLedger(std::vector<std::string>& out) const {
    GameController* gc = GameController::ins;
    if (!gc) return;
    const std::int64_t expected = startCents_ + LedgerCents();
    // Whole cents are exact up to $131072; above that a float wallet holds only what its step allows.
    const double diff = std::fabs(double(gc->moneyCurrent) * 100.0 - double(expected));
    // The tolerance is half a cent or the float's rounding, whichever is larger. At 200000 the
    // rounding is about 0.78 cents, so a wallet one whole cent off is still reported.
    if (diff > std::max(0.5, HalfStepCents(gc->moneyCurrent))) {
        std::string kinds;
        for (int k = 0; k < kKinds; ++k)
            kinds += engine::Str(k ? ", " : "", KindName(Kind(k)), " ", CentsText(booked_[std::size_t(k)]));
        out.push_back("the wallet " + CentsText(Cents(gc->moneyCurrent)) + " is not the start " +
                      CentsText(startCents_) + " plus the ledger (" + kinds + ") = " + CentsText(expected));
    }
}

void StoreAudit::CheckDayRecord(std::vector<std::string>& out) const {
    GameController* gc = GameController::ins;
    InforNewDay* dayClock = InforNewDay::ins;
    // Once the clock has turned but the audit has not, the two sides describe different days, so
    // nothing is compared until Update has reset the figures.
    if (!gc || !dayClock || dayClock->indexNewDay != day_) return;
    const float income = gc->dataEndDay.income;
    // The record adds sales up as floats, and each addition may round by half a step. At an income
    // of 5000 that is about 0.024 cents, so 300 sales allow about 7.8 cents in total, including
    // the fixed half cent.
    const double tol = 0.5 + double(daySales_) * HalfStepCents(income);
    const std::int64_t sales = dayBooked_[std::size_t(Kind::Sales)];
    if (std::fabs(double(income) * 100.0 - double(sales)) > tol)
        out.push_back("the day record's income " + CentsText(Cents(income)) + " is not the day's sales " +
                      CentsText(sales));
}

// ---------------------------------------------------------------------------------------------
// Units

void StoreAudit::ObserveBoxes() {
    DataInGame* data = DataInGame::ins;
    // Nothing is followed before RestartChecks has set the opening figures, or the boxes already
    // there could be counted twice.
    if (!data || !unitsKnown_) return;
    bool changed = false;
    const auto& boxes = data->dataControllerBox.dataBoxes;
    for (const auto& b : boxes) {
        if (!b) continue;
        const long units = BoxUnits(*b);
        // A higher index than seen so far marks a new box, and only then do its units count as
        // coming in. New boxes have to stand in the list in rising order: one met after a higher
        // index falls to the branch below and adds nothing to unitsIn_.
        if (b->index > boxIndexSeen_) {
            unitsIn_ += units;
            boxIndexSeen_ = b->index;
            boxUnits_[b->index] = units;
            changed = true;
            continue;
        }
        auto it = boxUnits_.find(b->index);
        if (it == boxUnits_.end()) {
            boxUnits_[b->index] = units;
            changed = true;
        } else if (it->second != units) {
            // Units moved between a box and a rack change the box's figure but not unitsIn_,
            // because they stay in the store. The figure must be current in case the box
            // disappears next.
            it->second = units;
            changed = true;
        }
    }
    // The call stands first in the expression so that it runs even when changed is already true.
    // It is skipped only when nothing changed and no more boxes are remembered than the list
    // holds.
    if (boxUnits_.size() > boxes.size() || changed) changed = ForgetGoneBoxes(boxes) || changed;
    if (DeliveryTime* delivery = DeliveryTime::ins) {
        // What left the queue since the last look, less what was ordered meanwhile, was delivered.
        const long queue = long(delivery->itemsPurchased.itemsPurchaseds.size());
        // If 5 waited before, 3 were ordered and 6 wait now, then 5 + 3 - 6 = 2 were delivered. If
        // 5 waited, none was ordered and 7 wait now, the result is -2 and counts as 2 orders made
        // without a payment.
        const long delivered = lastQueue_ + orderedSinceLook_ - queue;
        if (delivered != 0 || orderedSinceLook_ != 0) changed = true;
        deliveredBoxes_ += std::max(0L, delivered);
        // Orders that came without a payment (a gift, a scripted order) are orders all the same.
        orderedBoxes_ += std::max(0L, -delivered);
        lastQueue_ = queue;
        orderedSinceLook_ = 0;
    }
    if (data->dataControlerShelves.sumIndexShelves > fixturesIndexSeen_) {
        fixturesIndexSeen_ = data->dataControlerShelves.sumIndexShelves;
        changed = true;
    }
    // Joins the next flush of the game.
    if (changed) StoreKeys();
}

// Adds up the units from the saved records. With a problems list it also walks the live objects
// and notes where they disagree with those records; callers that pass null just want the sums.
StoreAudit::Units StoreAudit::CountUnits(std::vector<std::string>* problems) const {
    Units u;
    DataInGame* data = DataInGame::ins;
    GameController* gc = GameController::ins;
    if (!data) return u;
    for (const auto& b : data->dataControllerBox.dataBoxes)
        if (b) u.boxes += BoxUnits(*b);
    for (const auto& s : data->dataControlerShelves.dataShelves)
        if (s)
            for (const auto& r : s->dataRacks)
                if (r) u.racks += std::max(0, r->quantityCurrent);
    // Each entry of the unpaid list stands for one unit, so its length is the count.
    u.unpaid = long(data->dataProductPurchased.dataProducts.size());
    if (!problems || !gc) return u;

    // Every unit object in one place, and each place's record agrees with the objects in it.
    std::unordered_set<const engine::GameObject*> seen;
    auto place = [&](const engine::GameObject* obj, const std::string& where) {
        if (!obj) return;
        // The set is shared by boxes, racks and customers, so the second place that shows the same
        // object is the one named in the finding.
        if (!seen.insert(obj).second)
            problems->push_back("unit '" + obj->name() + "' is in two places (again in " + where + ")");
        if (!obj->activeSelf()) problems->push_back("unit '" + obj->name() + "' in " + where + " is back in the pool");
    };
    for (const auto& ref : gc->listBox) {
        const Box* box = ref.Get();
        // Boxes that are switched off are back in the pool and hold nothing of the store's.
        if (!box || !box->dataBox || !box->gameObject()->activeSelf()) continue;
        const std::string where = engine::Str("box ", box->dataBox->index);
        long objects = 0;
        for (const auto& obj : box->listGoodsObj)
            if (obj) {
                ++objects;
                place(obj.Get(), where);
            }
        // Fixture boxes are left out because BoxUnits gives 0 for them while they may still hold
        // an object.
        if (!IsFixtureType(box->dataBox->goodsType) && objects != BoxUnits(*box->dataBox))
            problems->push_back(engine::Str(where, " records ", BoxUnits(*box->dataBox), " unit(s) and holds ", objects));
        const auto& records = data->dataControllerBox.dataBoxes;
        // Found by pointer and not by content: the box must share the very record in the saved
        // list, or its changes would not be saved.
        if (std::find(records.begin(), records.end(), box->dataBox) == records.end())
            problems->push_back(where + " is on the floor but not in the saved box list");
    }
    std::unordered_set<const Rack*> racks;
    long rackObjects = 0;
    for (const auto& sref : gc->listShelves) {
        const Shelves* shelves = sref.Get();
        if (!shelves || !shelves->gameObject()->activeSelf()) continue;
        for (const auto& rref : shelves->listRack) {
            const Rack* rack = rref.Get();
            // A rack listed under more than one fixture is counted once, which keeps rackObjects
            // comparable with the recorded total.
            if (!rack || !racks.insert(rack).second) continue;
            const std::string where = engine::Str("fixture ", shelves->dataShelves ? shelves->dataShelves->index : 0,
                                                  " rack ", rack->index);
            long objects = 0;
            for (const auto& obj : rack->listGoodsObj)
                if (obj) {
                    ++objects;
                    place(obj.Get(), where);
                }
            rackObjects += objects;
            const int recorded = rack->dataRack ? rack->dataRack->quantityCurrent : 0;
            if (objects != recorded)
                problems->push_back(engine::Str(where, " records ", recorded, " unit(s) and shows ", objects));
        }
    }
    // Catches what the rack-by-rack comparison cannot: a saved fixture with no active object in
    // the store, or a standing one missing from the saved list.
    if (rackObjects != u.racks)
        problems->push_back(engine::Str("the saved fixtures record ", u.racks, " unit(s) on racks; the racks show ",
                                        rackObjects));
    // A customer's list keeps what was scanned into the bag (back in the pool, still unpaid)
    // until the payment: only what it holds or has laid on the counter is in its hand.
    std::unordered_set<const engine::GameObject*> inHands;
    const engine::Transform* counter = CheckOut::ins ? CheckOut::ins->transform() : nullptr;
    for (const auto& nref : gc->listNPCInStore)
        if (const NPC* npc = nref.Get())
            for (const auto& ref : npc->listGoodsObj) {
                const engine::GameObject* obj = ref.Get();
                // Repeats among the customers' own lists are passed over here. An object that also
                // sits in a box or on a rack still reaches place and is reported.
                if (!obj || !obj->activeSelf() || !inHands.insert(obj).second) continue;
                const engine::Transform* t = obj->transform();
                if (t->IsChildOf(npc->transform()) || (counter && t->IsChildOf(counter)))
                    place(obj, "the hand of '" + npc->name() + "'");
            }
    std::set<int> fixtures;
    for (const auto& s : data->dataControlerShelves.dataShelves)
        if (s && !fixtures.insert(s->index).second)
            problems->push_back(engine::Str("fixture ", s->index, " is saved twice"));
    return u;
}

void StoreAudit::CheckUnits(std::vector<std::string>& out) const {
    if (!unitsKnown_) return;
    // Findings about single places are added first, so they stand ahead of the overall difference
    // they may explain.
    const Units u = CountUnits(&out);
    const long expected = unitsIn_ - unitsSold_ - unitsDiscarded_;
    // With 24 units in, 10 sold and 2 thrown away, 12 must be found, for example 5 in boxes, 6 on
    // racks and 1 unpaid.
    if (u.total() != expected)
        out.push_back(engine::Str(u.total(), " unit(s) in the store (", u.boxes, " in boxes, ", u.racks, " on racks, ",
                                  u.unpaid, " unpaid) where ", unitsIn_, " came in boxes, ", unitsSold_,
                                  " were paid for and ", unitsDiscarded_, " thrown away: ", expected));
    if (DeliveryTime* delivery = DeliveryTime::ins) {
        const long queue = long(delivery->itemsPurchased.itemsPurchaseds.size());
        if (orderedBoxes_ - deliveredBoxes_ != queue)
            out.push_back(engine::Str(orderedBoxes_, " box(es) paid for and ", deliveredBoxes_, " delivered, but ",
                                      queue, " wait in the queue"));
    }
}

// ---------------------------------------------------------------------------------------------
// Stored text set aside, error lines, growth

std::vector<std::string> StoreAudit::AsideKeys() const {
    std::vector<std::string> keys;
    // Matched by a part of the key's name, so an ordinary key containing this text would be
    // counted as well.
    for (const auto& e : engine::PlayerPrefs::KeysForDump())
        if (e.key.find("_Unreadable_") != std::string::npos) keys.push_back(e.key);
    return keys;
}

void StoreAudit::CheckAside(std::vector<std::string>& out) {
    std::vector<std::string> keys = AsideKeys();
    if (keys.size() > asideKnown_) {
        std::string names;
        for (const auto& k : keys) names += (names.empty() ? "" : ", ") + k;
        // The number counts just the new keys, while the names listed are those of all keys set
        // aside so far.
        out.push_back(engine::Str(keys.size() - asideKnown_, " stored text(s) set aside as unreadable: ", names));
    }
    if (keys.size() != asideKnown_) {
        // Follows the count downwards too. If it fell from 3 to 2 and the old 3 were kept, the
        // next text set aside would go unnoticed.
        asideKnown_ = keys.size();
        StoreKeys();
    }
}

void StoreAudit::OnLog(engine::LogLevel level, std::string_view message, void* self) {
    auto* audit = static_cast<StoreAudit*>(self);
    // Passed on before the filters below, so the earlier hook also receives the messages the tally
    // leaves out.
    if (audit->chainedHook_) audit->chainedHook_(level, message, audit->chainedUser_);
    // Runs under the logger's lock: nothing here may ask the logger anything.
    LogTally& tally = *audit->log_;
    // Messages below the log level are not counted, and neither are the audit's own error lines:
    // counting those would make each finding cause another at the next check.
    if (level < audit->logLevel_ || tally.writing) return;
    std::lock_guard lock(tally.mutex);
    // The extra byte stands for the line break.
    tally.bytesToday += long(message.size()) + 1;
    if (level < engine::LogLevel::Error) return;
    // The scripted player's report of being stuck has its own exit status; what it finds wrong
    // with the game counts.
    for (std::string_view own : {"auto player: stuck", "scripted player: step "})
        if (message.starts_with(own)) return;
    ++tally.errors;
    // Every error is counted but the text of just the first three is kept. Five errors since the
    // last check give a count of 5 and three quoted lines.
    if (++tally.unreported <= 3) tally.first.emplace_back(message);
}

void StoreAudit::CheckErrors(std::vector<std::string>& out) {
    std::lock_guard lock(log_->mutex);
    if (log_->unreported == 0) return;
    std::string first;
    for (const std::string& line : log_->first) first += (first.empty() ? "" : " | ") + line;
    out.push_back(engine::Str(log_->unreported, " error line(s) logged: ", first));
    // Only the unreported count and the quoted lines are cleared; the running total that
    // errorLines returns keeps growing.
    log_->unreported = 0;
    log_->first.clear();
}

void StoreAudit::CheckGrowth(std::vector<std::string>& out, const char* what, Growth& g, long now, long cap) {
    g.days.push_back(now);
    // A cap of 0 means that there is none. This test comes before the history check, so it works
    // from the first day on.
    if (cap > 0 && now > cap) out.push_back(engine::Str(what, " at ", now, " is above ", cap));
    // Seven rises need eight values, so nothing is judged until the list is longer than
    // kRisingDays.
    if (g.days.size() <= kRisingDays) return;
    const std::size_t n = g.days.size();
    for (std::size_t i = n - kRisingDays; i < n; ++i)
        if (g.days[i] <= g.days[i - 1]) return;
    // The value just before the seven rises. With 100 there, a steady climb to 151 is reported but
    // one to 150 is not, since the factor must be exceeded; a single flat day within the span ends
    // the test earlier.
    const long from = g.days[n - 1 - kRisingDays];
    if (double(now) > double(from) * kRisingFactor)
        out.push_back(engine::Str(what, " rose at each of the last ", kRisingDays, " day ends, from ", from, " to ", now));
}

// Prints the summary line of the day that ended and adds its figures to the growth histories. It
// has to run once per day and before the day's bookings are cleared, since it reads them.
void StoreAudit::EndOfDay(int endedDay) {
    GameController* gc = GameController::ins;
    DataInGame* data = DataInGame::ins;
    const Units u = CountUnits(nullptr);
    engine::Engine* engine = engine::Engine::Current();
    const long objects = engine ? long(engine->objectCount()) : 0;
    // Payments are booked as negative amounts; the minus turns them into a positive cost.
    const std::int64_t costs = -(dayBooked_[std::size_t(Kind::Purchases)] + dayBooked_[std::size_t(Kind::Services)]);
    std::printf("autoplay day=%d served=%d income=%s costs=%s tax=%s money=%s level=%d racks=%ld objects=%ld\n",
                endedDay + 1, lastServed_, CentsText(dayBooked_[std::size_t(Kind::Sales)]).c_str(),
                CentsText(costs).c_str(), CentsText(-dayBooked_[std::size_t(Kind::Tax)]).c_str(),
                CentsText(gc ? Cents(gc->moneyCurrent) : 0).c_str(), gc ? gc->levelStore : 0, u.racks, objects);
    std::fflush(stdout);

    std::vector<std::string> found;
    long pooled = 0;
    if (PoolingObj* pool = PoolingObj::ins)
        for (const auto& p : pool->listPool) pooled += long(p.listPoolObject.size());
    long records = u.unpaid;
    if (data)
        records += long(data->dataControllerBox.dataBoxes.size() + data->dataControlerShelves.dataShelves.size() +
                        data->dataControllerGarbage.dataGarbages.size() +
                        data->listDataBoxReward.dataBoxRewards.size());
    if (DeliveryTime* delivery = DeliveryTime::ins) records += long(delivery->itemsPurchased.itemsPurchaseds.size());
    CheckGrowth(found, "live objects", objects_, objects, 0);
    CheckGrowth(found, "pooled copies", pools_, pooled, 0);
    CheckGrowth(found, "saved records", records_, records, kListRecordsCap);
    long logBytes = 0;
    {
        std::lock_guard lock(log_->mutex);
        logBytes = log_->bytesToday;
        // Read and reset under one lock, so bytes logged by another thread fall into one day or
        // the next and are not lost.
        log_->bytesToday = 0;
    }
    CheckGrowth(found, "the day's log bytes", logs_, logBytes, kLogBytesPerDayCap);
    Fail(found);
}

// ---------------------------------------------------------------------------------------------
// Running the checks

std::string StoreAudit::When() const {
    InforNewDay* dayClock = InforNewDay::ins;
    if (!dayClock) return "day ?";
    return engine::Str("day ", dayClock->indexNewDay + 1, " ", InforNewDay::GetTimeOfDayString(dayClock->currentTime));
}

void StoreAudit::Fail(std::vector<std::string>& found) {
    for (const std::string& what : found) {
        // The text without the time is the key, so a lasting difference is reported once and not
        // at every hourly check. Changed figures make a new text and are reported again.
        if (!reported_.insert(what).second) continue;
        std::string line = When() + ": " + what;
        std::printf("autoplay check failed: %s\n", line.c_str());
        std::fflush(stdout);
        // Raised around the error line so that OnLog leaves it out of the tally.
        log_->writing = true;
        engine::Log::Error("StoreAudit: " + line);
        log_->writing = false;
        failures.push_back(std::move(line));
    }
}

bool StoreAudit::CheckNow() {
    // Brings the unit and delivery ledgers up to date first; a box delivered since the last look
    // would otherwise appear as surplus stock.
    ObserveBoxes();
    std::vector<std::string> found;
    // Takes over the wallet findings from Book and leaves pending_ empty, so they are handed on
    // once.
    found.swap(pending_);
    CheckLedger(found);
    CheckDayRecord(found);
    CheckUnits(found);
    CheckAside(found);
    CheckErrors(found);
    const bool held = found.empty();
    Fail(found);
    // Tells whether this round found nothing. A difference that was reported earlier and still
    // exists gives false, though Fail stays silent about it.
    return held;
}

void StoreAudit::Update() {
    ObserveBoxes();
    GameController* gc = GameController::ins;
    InforNewDay* dayClock = InforNewDay::ins;
    if (dayClock) {
        if (dayClock->indexNewDay != day_) {
            const int ended = day_;
            // The old day is closed before its sums are cleared, and the new index is stored after
            // that. In another order the summary would print empty figures.
            EndOfDay(ended);
            day_ = dayClock->indexNewDay;
            daySales_ = 0;
            dayBooked_.fill(0);
            StoreKeys();
            // Set here so that the check below serves as the new hour's check and is not repeated
            // on the next frame.
            hour_ = int(dayClock->currentTime / 3600.0f);
            CheckNow();
        } else if (int hour = int(dayClock->currentTime / 3600.0f); hour != hour_) {
            hour_ = hour;
            CheckNow();
        }
    }
    if (gc) {
        // Refreshed at the end of the frame, after EndOfDay has used the previous values. It also
        // picks up income changes that came without a wallet change.
        lastIncome_ = gc->dataEndDay.income;
        lastServed_ = gc->dataEndDay.satisfiedCustomers;
    }
    if (engine::Engine::Current()->quitRequested()) FinalCheck();
}

void StoreAudit::FinalCheck() {
    // Not once the store is being torn down: half of it would be gone.
    if (finalChecked_ || !GameController::ins || !DataInGame::ins) return;
    // Update, ExitStatus and OnDestroy may each call this, and the flag lets the check run once.
    // It is not set when the store is missing, so a later call can still do the work.
    finalChecked_ = true;
    CheckNow();
}

int StoreAudit::errorLines() const {
    std::lock_guard lock(log_->mutex);
    return log_->errors;
}

int StoreAudit::ExitStatus() const {
    // The status has to include the last check, which may not have run yet; hence the cast in a
    // const method.
    const_cast<StoreAudit*>(this)->FinalCheck();
    return failures.empty() ? 0 : 1;
}

void StoreAudit::OnDestroy() {
    // Comes before the hooks are removed, so the closing check still has what the log reported up
    // to now.
    FinalCheck();
    if (GameController::onMoneyChanged == &StoreAudit::OnMoney) GameController::onMoneyChanged = nullptr;
    void* user = nullptr;
    // The earlier hook is put back only while this audit's own hook is the installed one; a hook
    // set later by someone else stays in place.
    if (engine::Log::hook(&user) == &StoreAudit::OnLog && user == this)
        engine::Log::SetHook(chainedHook_, chainedUser_);
    if (ins == this) ins = nullptr;
}

} // namespace Tovanix
