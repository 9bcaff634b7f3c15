#pragma once
// The store's own bookkeeping, checked while it plays: a ledger of every change of the wallet in
// whole cents, by kind; every goods unit in one place (a box slot, a rack slot, a customer's hand
// and the unpaid list); nothing growing day after day; no error lines. Its totals are stored
// under "Audit..." keys in the wallet's own flush, so that after a start (a kill included) what
// was flushed can be checked against what the game loaded.
//
// It checks every game hour, when a day begins, at the end and once right after the start, and
// prints one line per day. A broken rule is kept in `failures` (with the game day and time),
// printed as "autoplay check failed: ..." and logged as an error.
#include "engine/Component.h"
#include "engine/Log.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Tovanix {

struct DataBox;

class StoreAudit : public engine::Component {
    ENGINE_COMPONENT(StoreAudit)

    // Set at creation, cleared when the audit is destroyed.
    static inline StoreAudit* ins = nullptr;

    // What a change of the wallet was for.
    enum class Kind : int { Sales = 0, Tips, Rewards, Purchases, Tax, Services, Other };
    static constexpr int kKinds = 7;
    static const char* KindName(Kind kind);

    static constexpr const char* kKeyLedger = "AuditLedger"; // start and every kind, cents
    static constexpr const char* kKeyDay = "AuditDay";       // the day and its own figures
    static constexpr const char* kKeyUnits = "AuditUnits";   // the unit ledger
    static constexpr const char* kKeyBoxes = "AuditBoxes";   // units left in each box, by index
    static constexpr const char* kKeyFloor = "AuditFloor";   // fixtures counted, keys kept aside

    std::vector<std::string> failures; // every broken rule, with the game day and time

    // Runs every check now; appends failures; true when all held.
    bool CheckNow();
    // 0 all held, 1 a check failed. The run's end asks for it: the end's checks run first if
    // nothing ran them yet.
    int ExitStatus() const;

    // The ledger, whole cents.
    std::int64_t startCents() const { return startCents_; }
    std::int64_t booked(Kind kind) const { return booked_[std::size_t(kind)]; }
    std::int64_t LedgerCents() const;
    std::int64_t dayBooked(Kind kind) const { return dayBooked_[std::size_t(kind)]; }
    // The unit ledger: units that came into boxes, paid for (or credited) and thrown away.
    long unitsIn() const { return unitsIn_; }
    long unitsSold() const { return unitsSold_; }
    long unitsDiscarded() const { return unitsDiscarded_; }
    // A start that found the audit's keys: the restart checks ran on it.
    bool restarted() const { return restarted_; }
    // Error lines seen that the audit did not write itself.
    int errorLines() const;

    // Whole cents of an amount, as the wallet rounds it.
    static std::int64_t Cents(double amount);
    static std::string CentsText(std::int64_t cents);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Units {
        long boxes = 0, racks = 0, unpaid = 0;
        long total() const { return boxes + racks + unpaid; }
    };
    struct Growth {
        std::vector<long> days; // the figure at each day's end, oldest first
    };

    static void OnMoney(float asked, float before, float after);
    static void OnLog(engine::LogLevel level, std::string_view message, void* self);
    void Book(float asked, float before, float after);
    Kind Classify(float asked, float before) const;
    void StoreKeys() const;
    void LoadKeys();
    // Boxes no longer in the list with units left in them were thrown away; true if any went.
    bool ForgetGoneBoxes(const std::vector<std::shared_ptr<DataBox>>& boxes);

    // Boxes that came since the last look are units in; boxes gone with units left were thrown
    // away. Called every frame, so no box comes and goes unseen.
    void ObserveBoxes();
    Units CountUnits(std::vector<std::string>* problems) const;
    void CheckLedger(std::vector<std::string>& out) const;
    void CheckDayRecord(std::vector<std::string>& out) const;
    void CheckUnits(std::vector<std::string>& out) const;
    void CheckAside(std::vector<std::string>& out);
    void CheckErrors(std::vector<std::string>& out);
    void RestartChecks();
    void EndOfDay(int endedDay);
    void CheckGrowth(std::vector<std::string>& out, const char* what, Growth& g, long now, long cap);
    void Fail(std::vector<std::string>& found);
    void FinalCheck();
    std::string When() const;
    std::vector<std::string> AsideKeys() const;

    std::int64_t startCents_ = 0;
    std::array<std::int64_t, kKinds> booked_{};
    std::array<std::int64_t, kKinds> dayBooked_{};
    int day_ = -1;          // the day the day figures are for
    int daySales_ = 0;      // sales booked today
    float lastIncome_ = 0;  // the day record's income as last seen
    int lastServed_ = 0;    // the day record's served count as last seen

    long unitsIn_ = 0, unitsSold_ = 0, unitsDiscarded_ = 0;
    int boxIndexSeen_ = 0;
    std::map<int, long> boxUnits_; // units left in each box, by its index, as last seen
    bool unitsKnown_ = false;      // the unit ledger has its start

    long orderedBoxes_ = 0, deliveredBoxes_ = 0; // boxes paid for, and delivered of those
    long orderedSinceLook_ = 0;
    long lastQueue_ = 0;

    int fixturesIndexSeen_ = 0; // the fixture list's counter as last seen
    std::size_t asideKnown_ = 0;  // keys set aside as last seen
    std::size_t asideStored_ = 0; // as the last flush had them

    bool restarted_ = false;
    bool hadShelves_ = false;  // the fixture list was stored at this start
    bool hadMoney_ = false;    // the wallet was stored at this start
    std::int64_t storedMoneyCents_ = 0;
    long storedUnpaid_ = 0;   // unpaid goods stored at this start, credited by the game's start
    std::int64_t storedUnpaidCents_ = 0;
    std::int64_t creditedUnpaidCents_ = 0;
    int unpaidCredits_ = 0;
    bool restartChecked_ = false;
    bool finalChecked_ = false;
    std::vector<std::string> pending_; // found inside the wallet's hook, reported at the next check

    int hour_ = -1;
    bool dayOver_ = false;

    // What the log hook counts; lines may come from other threads.
    struct LogTally {
        std::mutex mutex;
        int errors = 0;     // every error line seen
        int unreported = 0; // of those, not yet in a failure
        std::vector<std::string> first; // the first few unreported ones
        long bytesToday = 0;
        std::atomic<bool> writing{false}; // the audit's own lines are not counted
    };
    std::shared_ptr<LogTally> log_ = std::make_shared<LogTally>();
    engine::Log::Hook chainedHook_ = nullptr;
    void* chainedUser_ = nullptr;
    engine::LogLevel logLevel_ = engine::LogLevel::Info; // the logger's, as at the start

    Growth objects_, pools_, records_, logs_;
    std::set<std::string> reported_;
};

} // namespace Tovanix
