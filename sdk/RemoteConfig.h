#pragma once
// Stand-in for the remote-configuration service. The "server" is a local JSON object file:
//   {"cf_inter_level_show": 4, "cf_active_inter_ad": false, "cf_inter_time_delay_inter": "nan"}
// read from the file given with SetSourceFile (the --remote-config option), else
// "remote_config.json" in the data directory. No file, an unreadable one, one that is not a JSON
// object or one nested deeper than kMaxNestingDepth levels is a failed fetch.
//
// Like the real service: in-app defaults, a fetch, the last fetch status, activation, and typed
// reads that fall back to the default when the server sent nothing. Values are handed over as they
// are ("nan", 1e300, -5...): judging them is the caller's business. A read that cannot convert at
// all (the text "abc" as a number) gives nullopt. Every step answers on the main thread at a later
// frame start.
#include "engine/WallClock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sdk {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
enum class ValueSource { StaticValue, RemoteValue, DefaultValue };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    engine::DateTime fetchTime; // UTC of the last successful fetch
};

using ConfigDefault = std::variant<bool, std::int64_t, double, std::string>;

// How the next fetches end (tests).
enum class FetchScript { FromSource, Fail, Throttle, StayPending };

class RemoteConfig {
public:
    static constexpr const char* kDefaultFileName = "remote_config.json";
    // Arrays and objects, the top-level object counted as the first level.
    static constexpr int kMaxNestingDepth = 64;

    static void SetDefaultsAsync(std::vector<std::pair<std::string, ConfigDefault>> defaults,
                                 std::function<void()> onMainThread);
    // A fetch older than `maxCacheAgeSeconds` is done again (0: always ask the server).
    static void FetchAsync(double maxCacheAgeSeconds, std::function<void()> onMainThread);
    static ConfigInfo Info();
    // Makes the last fetched values the active ones; reports whether anything changed.
    static void ActivateAsync(std::function<void(bool changed)> onMainThread);

    static std::optional<bool> GetBool(const std::string& key);
    static std::optional<std::int64_t> GetLong(const std::string& key);
    static std::optional<double> GetDouble(const std::string& key);
    static ValueSource Source(const std::string& key);

    // The server file; an empty path goes back to the data directory's file.
    static void SetSourceFile(const std::filesystem::path& path);
    static std::filesystem::path SourceFile();
    // Takes "--remote-config PATH" out of a program's arguments and applies it. False with a message
    // when the option has no value.
    static bool TakeCommandLineOption(std::vector<std::string>& args, std::string& error);

    // --- tests ---
    static void ScriptFetch(FetchScript script);
    static void ScriptActivateFailure(bool fail); // activation reports failure and activates nothing
    static void SetAnswerFrames(int frames);
    static void Reset();
};

} // namespace sdk
