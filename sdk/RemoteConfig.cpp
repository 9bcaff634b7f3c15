/*
 * Keeps configuration values in three layers: in-app defaults, the last fetched JSON object and
 * the active one. FetchAsync fills the fetched layer from the server file, ActivateAsync copies it
 * over the active layer, and only then do reads see the new values; a key the active layer lacks
 * falls back to its default. The typed reads look a key up and convert what they find. One mutex
 * guards the shared state and is released before a caller's callback runs, so the callback can
 * read values.
 */
#include "sdk/RemoteConfig.h"

#include "engine/DataPaths.h"
#include "engine/Log.h"
#include "sdk/Pump.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>

namespace sdk {
namespace {

using nlohmann::json;

// fetched and active are JSON objects from the start, so lookups by key work before the first
// fetch. haveFetched tells a server file holding an empty object from no fetch at all.
struct State {
    std::mutex mutex;
    std::map<std::string, json> defaults;
    json fetched = json::object();
    json active = json::object();
    bool haveFetched = false;
    ConfigInfo info;
    std::filesystem::path source;
    FetchScript script = FetchScript::FromSource;
    bool activateFails = false;
    int frames = 1;
};

State& S() {
    static State s;
    return s;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Accepts booleans, the integers 1 and 0, and the same as text in either case with blanks around,
// so " TRUE " reads as true. The integer 2, the float 1.0 and the text "yes" give nullopt.
std::optional<bool> ToBool(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        if (n == 0 || n == 1) return n == 1;
        return std::nullopt;
    }
    if (v.is_string()) {
        std::string t = Lower(Trim(v.get<std::string>()));
        if (t == "true" || t == "1") return true;
        if (t == "false" || t == "0") return false;
    }
    return std::nullopt;
}

std::optional<double> ParseDouble(const std::string& text) {
    std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    const char* first = t.data();
    if (*first == '+') ++first;
    double d = 0;
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), d);
    if (end != t.data() + t.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double: hand it over as the infinity it stands for.
        return t[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc()) return std::nullopt;
    return d;
}

std::optional<double> ToDouble(const json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return ParseDouble(v.get<std::string>());
    return std::nullopt;
}

// Integers and integer text are read directly, without a detour through double, which holds every
// whole number exactly only up to 2^53. Floats and text such as "4e0" go to the whole-number test
// at the end.
std::optional<std::int64_t> ToLong(const json& v) {
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return std::int64_t(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    std::optional<double> d;
    if (v.is_number_float()) d = v.get<double>();
    if (v.is_string()) {
        std::string t = Trim(v.get<std::string>());
        const char* first = t.data();
        if (!t.empty() && *first == '+') ++first;
        std::int64_t n = 0;
        auto [end, ec] = std::from_chars(first, t.data() + t.size(), n);
        if (!t.empty() && ec == std::errc() && end == t.data() + t.size()) return n;
        // Reached by text that is not a plain int64. "9223372036854775808" is one too large, comes
        // back as a double of about 9.22e18 and fails the 9.2e18 bound below, which keeps the cast
        // inside the int64 range.
        d = ParseDouble(t);
    }
    // A whole number written as 4.0 or "4e0" still reads; 4.5 does not.
    if (d && std::isfinite(*d) && std::trunc(*d) == *d && *d >= -9.2e18 && *d <= 9.2e18) return std::int64_t(*d);
    return std::nullopt;
}

json DefaultToJson(const ConfigDefault& d) {
    return std::visit([](const auto& v) { return json(v); }, d);
}

// The value a read sees: active remote first, then the in-app default.
const json* Lookup(State& s, const std::string& key, ValueSource* source) {
    // A null from the server counts as not sent, so the default shows through. The returned
    // pointer leads into the shared state and is good only while the caller holds the mutex.
    if (auto it = s.active.find(key); it != s.active.end() && !it->is_null()) {
        if (source) *source = ValueSource::RemoteValue;
        return &*it;
    }
    if (auto it = s.defaults.find(key); it != s.defaults.end()) {
        if (source) *source = ValueSource::DefaultValue;
        return &it->second;
    }
    if (source) *source = ValueSource::StaticValue;
    return nullptr;
}

// The caller must already hold the mutex.
std::filesystem::path SourcePathLocked(State& s) {
    return s.source.empty() ? engine::DataPaths::File(RemoteConfig::kDefaultFileName) : s.source;
}

// Reads the server file; nullopt (logged) when there is none or it is not a JSON object.
std::optional<json> ReadServer(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        engine::Log::Warning(engine::Str("remote config: no server file at ", path.string(), "; fetch failed"));
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        engine::Log::Warning(engine::Str("remote config: cannot read ", path.string(), "; fetch failed"));
        return std::nullopt;
    }
    // Copying and comparing a tree recurse once per level, so a deeper file is refused while it
    // parses: the parser itself is iterative, and what lies past the bound is never built.
    bool tooDeep = false;
    const json::parser_callback_t bound = [&tooDeep](int depth, json::parse_event_t event, json&) {
        const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        // The top-level object arrives with depth 0, so depths 0 to 63 make the 64 levels allowed
        // and an opening at depth 64 is the first one refused.
        if (!opens || depth < RemoteConfig::kMaxNestingDepth) return true;
        tooDeep = true;
        return false; // skipped with everything inside it
    };
    // The last argument turns exceptions off: bad text comes back as a discarded value, caught
    // below. tooDeep is tested first because a tree with the deep part skipped could otherwise
    // pass as a complete object.
    json j = json::parse(text.str(), bound, false);
    if (tooDeep) {
        engine::Log::Warning(engine::Str("remote config: ", path.string(), " nests deeper than ",
                                         RemoteConfig::kMaxNestingDepth, " levels; fetch failed"));
        return std::nullopt;
    }
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Warning(engine::Str("remote config: ", path.string(), " is not a JSON object; fetch failed"));
        return std::nullopt;
    }
    return j;
}

} // namespace

void RemoteConfig::SetDefaultsAsync(std::vector<std::pair<std::string, ConfigDefault>> defaults,
                                    std::function<void()> onMainThread) {
    int frames;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        // Stored at once, before the answer. A key given twice keeps the last value, and keys from
        // earlier calls stay unless named again.
        for (auto& [key, value] : defaults) s.defaults[key] = DefaultToJson(value);
        frames = s.frames;
    }
    Pump::Install();
    Pump::Post([cb = std::move(onMainThread)] {
        if (cb) cb();
    }, Delivery::MainThread, frames);
}

void RemoteConfig::FetchAsync(double maxCacheAgeSeconds, std::function<void()> onMainThread) {
    int frames;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        frames = s.frames;
    }
    Pump::Install();
    // The script, the source path and the age of the last fetch are looked at on delivery, so a
    // change made after the call still counts; the number of frames was fixed at the call.
    Pump::Post([maxCacheAgeSeconds, cb = std::move(onMainThread)] {
        State& s = S();
        {
            std::unique_lock lock(s.mutex);
            const auto now = engine::WallClock::UtcNow();
            // With a limit of 3600, a success 600 seconds old is kept and the file is not read.
            // The last status must be Success, so a failed or pending outcome makes the next fetch
            // from the source read again.
            const bool fresh = s.haveFetched && s.info.lastFetchStatus == LastFetchStatus::Success &&
                               maxCacheAgeSeconds > 0 && now.SecondsSince(s.info.fetchTime) < maxCacheAgeSeconds;
            switch (s.script) {
            case FetchScript::StayPending:
                s.info.lastFetchStatus = LastFetchStatus::Pending;
                break;
            case FetchScript::Fail:
                s.info.lastFetchStatus = LastFetchStatus::Failure;
                s.info.lastFetchFailureReason = FetchFailureReason::Error;
                break;
            case FetchScript::Throttle:
                s.info.lastFetchStatus = LastFetchStatus::Failure;
                s.info.lastFetchFailureReason = FetchFailureReason::Throttled;
                break;
            case FetchScript::FromSource:
                if (fresh) break;
                const auto path = SourcePathLocked(s);
                // The file is read without the lock, so readers on other threads need not wait for
                // the disk; path is a copy for that reason.
                lock.unlock();
                std::optional<json> server = ReadServer(path);
                lock.lock();
                if (server) {
                    s.fetched = std::move(*server);
                    s.haveFetched = true;
                    s.info.lastFetchStatus = LastFetchStatus::Success;
                    s.info.fetchTime = now;
                } else {
                    // fetched, haveFetched and fetchTime stay as they were, so values from an
                    // earlier success can still be activated.
                    s.info.lastFetchStatus = LastFetchStatus::Failure;
                    s.info.lastFetchFailureReason = FetchFailureReason::Error;
                }
                break;
            }
        }
        if (cb) cb();
    }, Delivery::MainThread, frames);
}

ConfigInfo RemoteConfig::Info() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.info;
}

void RemoteConfig::ActivateAsync(std::function<void(bool)> onMainThread) {
    int frames;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        frames = s.frames;
    }
    Pump::Install();
    Pump::Post([cb = std::move(onMainThread)] {
        bool changed = false;
        {
            State& s = S();
            std::lock_guard lock(s.mutex);
            if (s.activateFails) {
                engine::Log::Warning("remote config: activation failed");
            } else if (s.haveFetched) {
                // Compared before the copy, since afterwards the two are equal. The callback gets
                // false for a scripted failure, for no fetch yet and for values that did not
                // change.
                changed = s.active != s.fetched;
                s.active = s.fetched;
            }
        }
        if (cb) cb(changed);
    }, Delivery::MainThread, frames);
}

// An unknown key gives nullopt. So does an active value that cannot be converted: with "abc" from
// the server and a default of true the answer is nullopt, because the lookup picks the layer
// before the conversion.
std::optional<bool> RemoteConfig::GetBool(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const json* v = Lookup(s, key, nullptr);
    return v ? ToBool(*v) : std::nullopt;
}

std::optional<std::int64_t> RemoteConfig::GetLong(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const json* v = Lookup(s, key, nullptr);
    return v ? ToLong(*v) : std::nullopt;
}

std::optional<double> RemoteConfig::GetDouble(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const json* v = Lookup(s, key, nullptr);
    return v ? ToDouble(*v) : std::nullopt;
}

ValueSource RemoteConfig::Source(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    ValueSource source = ValueSource::StaticValue;
    Lookup(s, key, &source);
    return source;
}

void RemoteConfig::SetSourceFile(const std::filesystem::path& path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.source = path;
}

std::filesystem::path RemoteConfig::SourceFile() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return SourcePathLocked(s);
}

bool RemoteConfig::TakeCommandLineOption(std::vector<std::string>& args, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--remote-config") continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = "--remote-config needs a file";
            return false;
        }
        SetSourceFile(args[i + 1]);
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
        // After the erase the next argument sits at i, so the step back cancels the loop's
        // increment. At i = 0 the unsigned index wraps around and the increment brings it back to
        // 0. A repeated option is taken out too, and the last file wins.
        --i;
    }
    return true;
}

void RemoteConfig::ScriptFetch(FetchScript script) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.script = script;
}

void RemoteConfig::ScriptActivateFailure(bool fail) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.activateFails = fail;
}

void RemoteConfig::SetAnswerFrames(int frames) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Values below 1 become 1, the shortest delay the pump gives.
    s.frames = std::max(1, frames);
}

void RemoteConfig::Reset() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.defaults.clear();
    s.fetched = json::object();
    s.active = json::object();
    s.haveFetched = false;
    s.info = ConfigInfo{};
    s.source.clear();
    s.script = FetchScript::FromSource;
    s.activateFails = false;
    s.frames = 1;
}

} // namespace sdk
