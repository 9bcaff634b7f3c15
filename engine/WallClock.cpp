/*
 * Keeps a moment as a signed count of milliseconds since 1970 and works out calendar fields from
 * it on demand, so arithmetic and comparison are plain integer work. SplitMs cuts the count into a
 * day and a time of day for the getters; FromCivil goes the other way, and ParseIso ends in it.
 * "Now" comes from a replaceable ClockSource held in one mutex-guarded state. The lock covers only
 * copying or swapping the pointer, not the call into the source.
 */
#include "engine/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {
namespace {

using namespace std::chrono;

constexpr std::int64_t kMsPerDay = 86'400'000;

// msOfDay stays in 0..86'399'999, also for moments before 1970.
struct Split {
    year_month_day date;
    std::int64_t msOfDay;
};

// Floors instead of truncating, since C++ division rounds toward zero. For ms = -1 the division
// gives day 0 and rest -1; the correction makes that day -1 and rest 86'399'999, which is
// 1969-12-31 at 23:59:59.999.
Split SplitMs(std::int64_t ms) {
    std::int64_t days = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    return {year_month_day{sys_days{std::chrono::days{days}}}, rest};
}

// Does no bounds check: the caller must know that pos + count lies within text. Signs and spaces
// fail like letters do, and out may hold a partial number after a failure.
bool ParseDigits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

class SystemClock : public ClockSource {
public:
    DateTime UtcNow() override {
        auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        return DateTime::FromUnixMilliseconds(ms);
    }
    // Asked afresh at each call, so a daylight saving change shows up. tm_gmtoff is in seconds
    // east of UTC: 7200 gives 120, -12600 gives -210. If the conversion fails, local time equals
    // UTC.
    int LocalOffsetMinutes() override {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        if (!localtime_r(&t, &local)) return 0;
        return int(local.tm_gmtoff / 60);
    }
};

struct ClockState {
    std::mutex mutex;
    std::shared_ptr<ClockSource> source = std::make_shared<SystemClock>();
};

// Built on first use, so it works even when called during another file's static initialization.
ClockState& State() {
    static ClockState s;
    return s;
}

// Hands out a shared copy, so the source outlives the caller's use of it even if SetSource
// replaces it meanwhile.
std::shared_ptr<ClockSource> CurrentSource() {
    std::lock_guard lock(State().mutex);
    return State().source;
}

} // namespace

std::optional<DateTime> DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (millisecond < 0 || millisecond > 999) return std::nullopt;
    year_month_day ymd{std::chrono::year{year}, std::chrono::month{unsigned(month)}, std::chrono::day{unsigned(day)}};
    // The range checks above let through days the month lacks, such as April 31 or February 29 in
    // a common year; ok() rejects those.
    if (!ymd.ok()) return std::nullopt;
    std::int64_t days = sys_days{ymd}.time_since_epoch().count();
    // 1970-01-02 00:01:00 gives 1 * 86'400'000 + 60 * 1000 = 86'460'000.
    return DateTime(days * kMsPerDay + ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + millisecond);
}

DateTime DateTime::FromUnixMilliseconds(std::int64_t ms) { return DateTime(ms); }

int DateTime::Year() const { return int(SplitMs(ms_).date.year()); }
int DateTime::Month() const { return int(unsigned(SplitMs(ms_).date.month())); }
int DateTime::Day() const { return int(unsigned(SplitMs(ms_).date.day())); }
// The time getters divide down to their unit, then drop the larger ones with %. For msOfDay
// 45'296'007: hour 12, minute 754 % 60 = 34, second 45'296 % 60 = 56, millisecond 7.
int DateTime::Hour() const { return int(SplitMs(ms_).msOfDay / 3'600'000); }
int DateTime::Minute() const { return int(SplitMs(ms_).msOfDay / 60'000 % 60); }
int DateTime::Second() const { return int(SplitMs(ms_).msOfDay / 1000 % 60); }
int DateTime::Millisecond() const { return int(SplitMs(ms_).msOfDay % 1000); }

// Counts from January 1 of the same year, plus one: March 1 is day 60, or 61 in a leap year.
int DateTime::DayOfYear() const {
    year_month_day ymd = SplitMs(ms_).date;
    sys_days jan1{ymd.year() / January / 1};
    return int((sys_days{ymd} - jan1).count()) + 1;
}

int DateTime::DayOfWeek() const { return int(weekday{SplitMs(ms_).date}.c_encoding()); }

// The time of day is never negative, so this goes back to the day's own midnight before 1970 too.
DateTime DateTime::Date() const { return DateTime(ms_ - SplitMs(ms_).msOfDay); }

DateTime DateTime::AddSeconds(double seconds) const {
    // Beyond a million years is no calendar the game can show.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 3.2e13) {
        Log::Warning(Str("DateTime::AddSeconds: offset ", seconds, " s ignored"));
        return *this;
    }
    // The limit above keeps the product near 3.2e16 at most, well inside what llround can return.
    // 0.0004 s adds nothing, 0.0006 s adds 1 ms.
    return DateTime(ms_ + std::llround(seconds * 1000.0));
}

// Needs 64 bits: 25 days are already 2'160'000'000 ms, more than a 32-bit int holds.
DateTime DateTime::AddDays(int days) const { return DateTime(ms_ + std::int64_t{days} * kMsPerDay); }

std::string DateTime::ToIsoString() const {
    Split s = SplitMs(ms_);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", int(s.date.year()),
                  unsigned(s.date.month()), unsigned(s.date.day()), int(s.msOfDay / 3'600'000),
                  int(s.msOfDay / 60'000 % 60), int(s.msOfDay / 1000 % 60), int(s.msOfDay % 1000));
    return buf;
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS[.mmm]
    if (text.size() != 19 && text.size() != 23) return std::nullopt;
    // The length check has to come first, as it makes these fixed positions and the ParseDigits
    // calls valid.
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s, ms = 0;
    if (!ParseDigits(text, 0, 4, y) || !ParseDigits(text, 5, 2, mo) || !ParseDigits(text, 8, 2, d) ||
        !ParseDigits(text, 11, 2, h) || !ParseDigits(text, 14, 2, mi) || !ParseDigits(text, 17, 2, s))
        return std::nullopt;
    if (text.size() == 23 && (text[19] != '.' || !ParseDigits(text, 20, 3, ms))) return std::nullopt;
    // Digits alone do not make a date: "2023-02-30T00:00:00" gets this far and is turned down by
    // FromCivil.
    return FromCivil(y, mo, d, h, mi, s, ms);
}

ClockSource::~ClockSource() = default;

void FixedClock::Set(DateTime utc, int offsetMinutes) {
    utc_ = utc;
    offsetMinutes_ = offsetMinutes;
}

// Follows AddSeconds: a negative value moves the clock back, and a refused offset leaves it where
// it was.
void FixedClock::Advance(double seconds) { utc_ = utc_.AddSeconds(seconds); }
DateTime FixedClock::UtcNow() { return utc_; }
int FixedClock::LocalOffsetMinutes() { return offsetMinutes_; }

RunClock::RunClock(DateTime startUtc, int offsetMinutes)
    : start_(startUtc), startSeconds_(Time::realtimeSinceStartupAsDouble()), offsetMinutes_(offsetMinutes) {}

// Measured from the start each time rather than added up, so rounding to the millisecond does not
// accumulate.
DateTime RunClock::UtcNow() { return start_.AddSeconds(Time::realtimeSinceStartupAsDouble() - startSeconds_); }

DateTime WallClock::LocalNow() {
    // One source answers both questions, so the time and its offset cannot come from two different
    // clocks. 23:30 UTC with offset 60 reads 00:30 on the next day.
    auto source = CurrentSource();
    return source->UtcNow().AddMinutes(source->LocalOffsetMinutes());
}

DateTime WallClock::UtcNow() { return CurrentSource()->UtcNow(); }
int WallClock::LocalOffsetMinutes() { return CurrentSource()->LocalOffsetMinutes(); }

void WallClock::SetSource(std::shared_ptr<ClockSource> source) {
    std::lock_guard lock(State().mutex);
    State().source = source ? std::move(source) : std::make_shared<SystemClock>();
}

} // namespace engine
