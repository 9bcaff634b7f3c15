/*
 * Reports ad revenue through a consent gate into a list in memory and a JSON lines file. Start
 * must come first, since LogAdRevenue drops what arrives earlier; after that the gate decides
 * whether WriteLocked runs at once, later from SetCollectionConsent, or not at all. The list and
 * the gate are guarded by one mutex, while the started flag is atomic and read without it.
 */
#include "sdk/Attribution.h"

#include "engine/Log.h"
#include "sdk/JsonLines.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace sdk {
namespace {

struct State {
    std::mutex mutex;
    std::atomic<bool> started{false};
    std::vector<AdRevenueRecord> records;
    ConsentGate<AdRevenueRecord> gate{"attribution", "revenue reports", Attribution::kMaxWaiting};
};

State& S() {
    static State s;
    return s;
}

// Under the state's lock, so that the memory copy and the file keep one order.
void WriteLocked(State& s, AdRevenueRecord r) {
    // The fields are copied into the line before the record is moved into the list below.
    nlohmann::json line{{"type", "ad_revenue"}, {"network", r.network}, {"mediation_network", r.mediationNetwork},
                        {"currency", r.currency}};
    // JSON has no NaN or infinity; such an amount is written as null.
    line["amount"] = std::isfinite(r.amount) ? nlohmann::json(r.amount) : nlohmann::json(nullptr);
    s.records.push_back(std::move(r));
    JsonLines::Append(Attribution::kFileName, line);
}

} // namespace

void Attribution::Start() {
    // exchange returns the previous value, so of several concurrent calls just one logs the start.
    if (!S().started.exchange(true)) engine::Log::Info("attribution: ad-revenue module started");
}

bool Attribution::started() { return S().started.load(); }

void Attribution::LogAdRevenue(const std::string& network, int mediationNetwork, double amount,
                               const std::string& currency) {
    State& s = S();
    // Checked ahead of the gate, so a report made before Start does not wait for consent and a
    // later grant cannot bring it back.
    if (!s.started.load()) {
        engine::Log::Warning("attribution: ad revenue logged before Start; dropped");
        return;
    }
    bool overflowed = false;
    {
        std::lock_guard lock(s.mutex);
        overflowed = s.gate.Offer(AdRevenueRecord{network, mediationNetwork, amount, currency},
                                  [&](AdRevenueRecord r) { WriteLocked(s, std::move(r)); });
    }
    if (overflowed) s.gate.LogOverflow();
}

void Attribution::SetCollectionConsent(CollectionConsent consent) {
    State& s = S();
    ConsentGate<AdRevenueRecord>::Decision d;
    {
        std::lock_guard lock(s.mutex);
        // Releasing under the lock keeps waiting reports ahead of those logged by other threads
        // meanwhile.
        d = s.gate.Decide(consent, [&](AdRevenueRecord r) { WriteLocked(s, std::move(r)); });
    }
    s.gate.LogDecision(consent, d);
}

CollectionConsent Attribution::collectionConsent() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.gate.consent();
}

std::vector<AdRevenueRecord> Attribution::Records() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.records;
}

std::size_t Attribution::waitingCount() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.gate.waitingCount();
}

void Attribution::Reset() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.records.clear();
    s.gate.Reset();
    // Start has to be called again after a reset before reports are accepted.
    s.started = false;
}

} // namespace sdk
