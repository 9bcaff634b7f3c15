#pragma once
// Stand-in for the attribution SDK's ad-revenue module: start, then log ad revenue (network,
// mediation-network code, amount, currency). Kept in memory for tests and appended as JSON lines to
// "attribution.jsonl" in the data directory. Safe from any thread; a log before Start is dropped
// with a warning, as the real module ignores it. As with analytics, nothing is written without the
// player's consent: a log after Start waits in memory (the newest kMaxWaiting) until it is granted,
// and a refusal drops it and everything after.
#include "sdk/CollectionConsent.h"

#include <cstddef>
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
    static constexpr std::size_t kMaxWaiting = 500;

    static void Start();
    static bool started();
    static void LogAdRevenue(const std::string& network, int mediationNetwork, double amount,
                             const std::string& currency);
    // Pending at the start of a process; Granted writes what waited, in order, Refused drops it.
    static void SetCollectionConsent(CollectionConsent consent);
    static CollectionConsent collectionConsent();

    // --- tests ---
    // What was written, in order; reports still waiting for consent are not in it.
    static std::vector<AdRevenueRecord> Records();
    static std::size_t waitingCount();
    static void Reset();
};

} // namespace sdk
