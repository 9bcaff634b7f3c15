/*
 * Turns events and user properties into a typed record plus a JSON line and passes the pair
 * through a consent gate. LogEvent and SetUserProperty build the pair without holding the lock,
 * Record offers it to the gate under the lock, and WriteLocked is the sink both for direct sends
 * and for what SetCollectionConsent releases. All state sits in one State behind a non-recursive
 * mutex, so code that holds it must not call the public methods that lock it. The dependency check
 * only reads a scripted answer from that state and posts it to the main thread.
 */
#include "sdk/Analytics.h"

#include "engine/Log.h"
#include "sdk/JsonLines.h"
#include "sdk/Pump.h"

#include <mutex>

namespace sdk {
namespace {

// The line is made when the record is logged, so a release after consent writes it without
// converting again.
struct Waiting {
    AnalyticsRecord record;
    nlohmann::json line;
};

struct State {
    std::mutex mutex;
    std::vector<AnalyticsRecord> records;
    ConsentGate<Waiting> gate{"analytics", "records", Analytics::kMaxWaiting};
    DependencyStatus scripted = DependencyStatus::Available;
    int frames = 1;
    // Separate from consent: while this is false a record is discarded before it reaches the gate,
    // so enabling it later brings nothing back.
    bool collection = true;
};

State& S() {
    static State s;
    return s;
}

// The visit keeps the stored type: an int 4 was widened to int64 by Parameter and gives type
// "long" with a bare 4, while the text "4" stays quoted.
nlohmann::json ToJson(const Parameter& p) {
    nlohmann::json j{{"name", p.name}, {"type", p.TypeName()}};
    std::visit([&](const auto& v) { j["value"] = v; }, p.value);
    return j;
}

// Under the state's lock, so that the memory copy and the file keep one order.
void WriteLocked(State& s, AnalyticsRecord r, const nlohmann::json& line) {
    s.records.push_back(std::move(r));
    JsonLines::Append(Analytics::kFileName, line);
}

void Record(AnalyticsRecord r, nlohmann::json line) {
    State& s = S();
    bool overflowed = false;
    {
        std::lock_guard lock(s.mutex);
        // The callers' own check released the lock, so collection may have been switched off
        // since.
        if (!s.collection) return;
        overflowed = s.gate.Offer(Waiting{std::move(r), std::move(line)},
                                  [&](Waiting w) { WriteLocked(s, std::move(w.record), w.line); });
    }
    if (overflowed) s.gate.LogOverflow();
}

} // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "UnavailableOther";
}

const char* Parameter::TypeName() const {
    // The indices follow the order of the alternatives in Parameter::Value; reordering them there
    // means changing these cases.
    switch (value.index()) {
    case 0: return "string";
    case 1: return "double";
    default: return "long";
    }
}

// Status and delay are copied under the lock, so scripting another status later does not change a
// check already posted. An empty callback is accepted.
void Analytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onMainThread) {
    DependencyStatus status;
    int frames;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        status = s.scripted;
        frames = s.frames;
    }
    Pump::Install();
    Pump::Post([cb = std::move(onMainThread), status] {
        if (cb) cb(status);
    }, Delivery::MainThread, frames);
}

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.collection = enabled;
}

bool Analytics::collectionEnabled() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.collection;
}

void Analytics::SetCollectionConsent(CollectionConsent consent) {
    State& s = S();
    ConsentGate<Waiting>::Decision d;
    {
        std::lock_guard lock(s.mutex);
        // What waited is written under the same lock that Record takes, so no newer record can get
        // in between.
        d = s.gate.Decide(consent, [&](Waiting w) { WriteLocked(s, std::move(w.record), w.line); });
    }
    s.gate.LogDecision(consent, d);
}

CollectionConsent Analytics::collectionConsent() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.gate.consent();
}

void Analytics::LogEvent(const std::string& name) { LogEvent(name, {}); }

void Analytics::LogEvent(const std::string& name, std::vector<Parameter> parameters) {
    if (!collectionEnabled()) return;
    // An explicit array, so that an event without parameters is written with [] and not null.
    nlohmann::json params = nlohmann::json::array();
    for (const Parameter& p : parameters) params.push_back(ToJson(p));
    nlohmann::json line{{"type", "event"}, {"name", name}, {"parameters", std::move(params)}};
    AnalyticsRecord r;
    r.kind = AnalyticsRecord::Kind::Event;
    r.name = name;
    r.parameters = std::move(parameters);
    Record(std::move(r), std::move(line));
}

void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
    if (!collectionEnabled()) return;
    AnalyticsRecord r;
    r.kind = AnalyticsRecord::Kind::UserProperty;
    r.name = name;
    r.value = value;
    // The line is built from the arguments, not from r, which is being moved in the same call.
    Record(std::move(r), nlohmann::json{{"type", "user_property"}, {"name", name}, {"value", value}});
}

void Analytics::ScriptDependencyStatus(DependencyStatus status, int frames) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.scripted = status;
    s.frames = frames;
}

std::vector<AnalyticsRecord> Analytics::Records() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.records;
}

std::size_t Analytics::waitingCount() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.gate.waitingCount();
}

std::vector<AnalyticsRecord> Analytics::Events() {
    std::vector<AnalyticsRecord> out;
    // Records() returns a copy, so moving elements out of it leaves the stored ones intact.
    for (auto& r : Records())
        if (r.kind == AnalyticsRecord::Kind::Event) out.push_back(std::move(r));
    return out;
}

std::vector<AnalyticsRecord> Analytics::UserProperties() {
    std::vector<AnalyticsRecord> out;
    for (auto& r : Records())
        if (r.kind == AnalyticsRecord::Kind::UserProperty) out.push_back(std::move(r));
    return out;
}

void Analytics::Reset() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.records.clear();
    s.gate.Reset();
    s.scripted = DependencyStatus::Available;
    s.frames = 1;
    s.collection = true;
}

} // namespace sdk
