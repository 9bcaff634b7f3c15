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
};

State& S() {
    static State s;
    return s;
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
    {
        std::lock_guard lock(s.mutex);
        s.records.push_back(AdRevenueRecord{network, mediationNetwork, amount, currency});
    }
    nlohmann::json line{{"type", "ad_revenue"}, {"network", network}, {"mediation_network", mediationNetwork},
                        {"currency", currency}};
    // JSON has no NaN or infinity; such an amount is written as null.
    line["amount"] = std::isfinite(amount) ? nlohmann::json(amount) : nlohmann::json(nullptr);
    JsonLines::Append(kFileName, line);
}

std::vector<AdRevenueRecord> Attribution::Records() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.records;
}

void Attribution::Reset() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.records.clear();
    s.started = false;
}

} // namespace sdk
