#pragma once
// Stand-in for the attribution SDK's ad-revenue module: start, then log ad revenue (network,
// mediation-network code, amount, currency). Kept in memory for tests and appended as JSON lines to
// "attribution.jsonl" in the data directory. Safe from any thread; a log before Start is dropped
// with a warning, as the real module ignores it.
#include <string>
#include <vector>

namespace sdk {

struct AdRevenueRecord {
    std::string network;
    int mediationNetwork = 0;
    double amount = 0;
    std::string currency;
    bool operator==(const AdRevenueRecord&) const = default;
};

class Attribution {
public:
    static constexpr const char* kFileName = "attribution.jsonl";

    static void Start();
    static bool started();
    static void LogAdRevenue(const std::string& network, int mediationNetwork, double amount,
                             const std::string& currency);

    // --- tests ---
    static std::vector<AdRevenueRecord> Records();
    static void Reset();
};

} // namespace sdk
