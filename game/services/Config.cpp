/*
 * Reads and writes the player's flags and day counters in the preference store and passes the
 * counts on as analytics user properties. CheckNewDay counts distinct days of play, while
 * CheckRetent measures the days since a first start stored as a file time at local midnight.
 * Counters are saved before they are reported, so they advance even when no AnalyticsManager
 * exists.
 */
#include "game/services/Config.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "game/services/AnalyticsManager.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using engine::PlayerPrefs;

// File times count 100 ns ticks from 1601-01-01 00:00 UTC.
constexpr std::int64_t kFileTimeEpochToUnixMs = 11644473600000;
constexpr std::int64_t kTicksPerMs = 10000;
constexpr std::int64_t kMsPerDay = 86400000;

// Accepts the text only if all of it is a number in range: "-1" parses, while "", "12x" and " 12"
// give nullopt.
std::optional<std::int64_t> ParseInt64(const std::string& text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// Today's local midnight as a file time (the local date taken back to UTC).
std::int64_t TodayMidnightFileTime() {
    const engine::DateTime midnight = engine::WallClock::LocalNow().Date();
    // Date() is midnight on the local clock, so the offset is subtracted to reach UTC. At +420
    // minutes, local midnight is 17:00 UTC on the previous day.
    const std::int64_t utcMs = midnight.UnixMilliseconds() - std::int64_t(engine::WallClock::LocalOffsetMinutes()) * 60000;
    return (utcMs + kFileTimeEpochToUnixMs) * kTicksPerMs;
}

// Whole days from a stored first-start file time to today's local midnight; nullopt when the
// stored time, read in today's time zone, is not a whole number of days away.
std::optional<int> DaysSince(std::int64_t fileTime) {
    const std::int64_t utcMs = fileTime / kTicksPerMs - kFileTimeEpochToUnixMs;
    const std::int64_t localMs = utcMs + std::int64_t(engine::WallClock::LocalOffsetMinutes()) * 60000;
    const std::int64_t todayMs = engine::WallClock::LocalNow().Date().UnixMilliseconds();
    const std::int64_t diff = todayMs - localMs;
    // Both ends must be midnights on the same clock. A time stored at UTC+7 and read at UTC+8
    // lands on 01:00, leaving the difference an hour off a whole day, so it is refused.
    if (fileTime % kTicksPerMs != 0 || diff % kMsPerDay != 0) return std::nullopt;
    const std::int64_t days = diff / kMsPerDay;
    if (days < std::numeric_limits<int>::min() || days > std::numeric_limits<int>::max()) return std::nullopt;
    return int(days);
}

} // namespace

bool Config::GetRemoveAd() { return PlayerPrefs::GetInt(REMOVE_AD, 0) == 1; }

void Config::SetRemoveAd() {
    PlayerPrefs::SetInt(REMOVE_AD, 1);
    PlayerPrefs::Save();
}

void Config::SetRate() {
    PlayerPrefs::SetInt(RATE, 1);
    PlayerPrefs::Save();
}

void Config::ActiveShowPopupRate() { showInterOnPause = false; }

// With 41 stored and today 42, the count rises and the result is true. On the very first start the
// default -1 differs too, so the day is counted, but the result is false.
bool Config::CheckNewDay() {
    const int today = engine::WallClock::LocalNow().DayOfYear();
    const int last = PlayerPrefs::GetInt(DAY_CHECK_ACTIVE, -1);
    if (today == last) return false;
    PlayerPrefs::SetInt(DAY_CHECK_ACTIVE, today);
    const int count = PlayerPrefs::GetInt(COUNT_DAY_ACTIVE, 0) + 1;
    PlayerPrefs::SetInt(COUNT_DAY_ACTIVE, count);
    PlayerPrefs::Save();
    if (AnalyticsManager* a = AnalyticsManager::instance.load()) a->LogUserPropertyDaysPlaying(count);
    return last != -1;
}

void Config::CheckRetent() {
    const std::optional<std::int64_t> stored = ParseInt64(PlayerPrefs::GetString(TIME_FIRST_OPEN_GAME, "-1"));
    // Stays 0 on a first start and after a parse error, so an error cannot raise a cached value
    // that is already 0 or more.
    int days = 0;
    if (!stored) {
        engine::Log::Error("error parse fire");
    } else if (*stored < 0) {
        PlayerPrefs::SetString(TIME_FIRST_OPEN_GAME, std::to_string(TodayMidnightFileTime()));
        PlayerPrefs::Save();
        if (AnalyticsManager* a = AnalyticsManager::instance.load()) a->LogUserPropertyLevelReach(1);
    } else if (std::optional<int> n = DaysSince(*stored)) {
        days = *n;
    } else {
        engine::Log::Error("error parse fire");
    }

    // Only a new highest day count goes further. The first start passes with 0 against -1, a
    // second start that day stops, and a return on day 5 stores 5 but adds just one to the play
    // count.
    if (days <= PlayerPrefs::GetInt(CACHE_RETENT_GAME, -1)) return;
    PlayerPrefs::SetInt(CACHE_RETENT_GAME, days);
    PlayerPrefs::Save();
    const int plays = PlayerPrefs::GetInt(COUNT_DAY_PLAY_GAME, 0) + 1;
    PlayerPrefs::SetInt(COUNT_DAY_PLAY_GAME, plays);
    PlayerPrefs::Save();
    if (AnalyticsManager* a = AnalyticsManager::instance.load()) {
        a->LogUserPropertyRetent(days);
        a->LogUserPropertyCountPlayGame(plays);
    }
}

// These values must match the initialisers in the class. Stored preferences are left alone.
void Config::ResetStatics() {
    ACTIVE_INTER_ADS = true;
    ENABLE_GMA_FLAG_GDPR = false;
    isCheckConnetNetwork = true;
    ENABLE_INTER_BACK_POPUP = false;
    TIME_INTER_AUTO_INGAME = 29.0f;
    FIRST_LOAD_ADS_DONE = false;
    showInterOnPause = true;
    currLevel = 3;
}
