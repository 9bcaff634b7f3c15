#pragma once
// Stand-in for the analytics service: an availability check answered later on the main thread,
// events with ordered, typed parameters, and user properties. Everything sent is kept in memory
// for tests and appended as JSON lines to "analytics.jsonl" in the data directory:
//   {"type":"event","name":"day_passed","parameters":[{"name":"day","type":"string","value":"4"}]}
//   {"type":"user_property","name":"days_playing","value":"1"}
// Nothing is sent without the player's consent: until it is given, what is logged waits in memory
// (the newest kMaxWaiting records); a refusal drops it and everything after.
// Sending is safe from any thread.
#include "sdk/CollectionConsent.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

struct Parameter {
    using Value = std::variant<std::string, double, std::int64_t>;
    std::string name;
    Value value;

    Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    Parameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    Parameter(std::string n, double v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, std::int64_t v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, int v) : name(std::move(n)), value(std::int64_t(v)) {}

    // "string", "double" or "long".
    const char* TypeName() const;
    bool operator==(const Parameter&) const = default;
};

struct AnalyticsRecord {
    enum class Kind { Event, UserProperty };
    Kind kind = Kind::Event;
    std::string name;
    std::vector<Parameter> parameters; // events
    std::string value;                 // user properties
};

class Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr std::size_t kMaxWaiting = 500;

    // Checks the service; `onMainThread` gets the status at a later frame start.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onMainThread);
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool collectionEnabled();
    // Pending at the start of a process. Granted sends what waited, in the order it was logged,
    // before anything logged later; Refused drops it.
    static void SetCollectionConsent(CollectionConsent consent);
    static CollectionConsent collectionConsent();

    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, std::vector<Parameter> parameters);
    static void SetUserProperty(const std::string& name, const std::string& value);

    // --- tests ---
    // The status the next checks report (Available until told otherwise) and how many frames later.
    static void ScriptDependencyStatus(DependencyStatus status, int frames = 1);
    // What was sent (and written), in order; records still waiting for consent are not in it.
    static std::vector<AnalyticsRecord> Records();
    static std::size_t waitingCount();
    static std::vector<AnalyticsRecord> Events();
    static std::vector<AnalyticsRecord> UserProperties();
    static void Reset();
};

} // namespace sdk
