#include "sdk/Attribution.h"

#include "engine/Log.h"
#include "sdk/JsonLines.h"

#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>

namespace sdk {
namespace {

struct State {
    std::mutex mutex;
    std::atomic<bool> started{false};
    std::vector<AdRevenueRecord> records;
    std::deque<AdRevenueRecord> waiting;
    CollectionConsent consent = CollectionConsent::Pending;
    bool overflowWarned = false;
};

State& S() {
    static State s;
    return s;
}

// Under the state's lock, so that the memory copy and the file keep one order.
void WriteLocked(State& s, AdRevenueRecord r) {
    nlohmann::json line{{"type", "ad_revenue"}, {"network", r.network}, {"mediation_network", r.mediationNetwork},
                        {"currency", r.currency}};
    // JSON has no NaN or infinity; such an amount is written as null.
    line["amount"] = std::isfinite(r.amount) ? nlohmann::json(r.amount) : nlohmann::json(nullptr);
    s.records.push_back(std::move(r));
    JsonLines::Append(Attribution::kFileName, line);
}

} // namespace

void Attribution::Start() {
    if (!S().started.exchange(true)) engine::Log::Info("attribution: ad-revenue module started");
}

bool Attribution::started() { return S().started.load(); }

void Attribution::LogAdRevenue(const std::string& network, int mediationNetwork, double amount,
                               const std::string& currency) {
    State& s = S();
    if (!s.started.load()) {
        engine::Log::Warning("attribution: ad revenue logged before Start; dropped");
        return;
    }
    bool overflowed = false;
    {
        std::lock_guard lock(s.mutex);
        AdRevenueRecord r{network, mediationNetwork, amount, currency};
        switch (s.consent) {
        case CollectionConsent::Granted:
            WriteLocked(s, std::move(r));
            return;
        case CollectionConsent::Refused:
            return;
        case CollectionConsent::Pending:
            if (s.waiting.size() >= kMaxWaiting) {
                s.waiting.pop_front();
                overflowed = !s.overflowWarned;
                s.overflowWarned = true;
            }
            s.waiting.push_back(std::move(r));
            break;
        }
    }
    if (overflowed)
        engine::Log::Warning(engine::Str("attribution: ", kMaxWaiting,
                                         " revenue reports wait for consent; the oldest are dropped"));
}

void Attribution::SetCollectionConsent(CollectionConsent consent) {
    State& s = S();
    std::size_t sent = 0;
    std::size_t dropped = 0;
    bool changed = false;
    {
        std::lock_guard lock(s.mutex);
        changed = s.consent != consent;
        s.consent = consent;
        if (consent == CollectionConsent::Pending) return;
        s.overflowWarned = false;
        if (consent == CollectionConsent::Granted) {
            sent = s.waiting.size();
            for (AdRevenueRecord& r : s.waiting) WriteLocked(s, std::move(r));
        } else {
            dropped = s.waiting.size();
        }
        s.waiting.clear();
    }
    if (!changed) return;
    if (consent == CollectionConsent::Granted)
        engine::Log::Info(engine::Str("attribution: collection granted; ", sent, " waiting reports sent"));
    else
        engine::Log::Info(engine::Str("attribution: collection refused; ", dropped, " waiting reports dropped"));
}

CollectionConsent Attribution::collectionConsent() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.consent;
}

std::vector<AdRevenueRecord> Attribution::Records() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.records;
}

std::size_t Attribution::waitingCount() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.waiting.size();
}

void Attribution::Reset() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.records.clear();
    s.waiting.clear();
    s.consent = CollectionConsent::Pending;
    s.overflowWarned = false;
    s.started = false;
}

} // namespace sdk
