#pragma once
// Calendar time for the game (daily rewards, save stamps) behind a clock tests can replace.
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A civil date-time with millisecond precision. It is a plain calendar reading (local or UTC
// depending on where it came from) and is never converted through a time zone.
struct DateTime {
public:
    // 0001-01-01T00:00:00.000.
    DateTime() = default;

    // Years 1..9999; nullopt when any field is out of range (month 13, Feb 30, hour 24...).
    static std::optional<DateTime> FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0);
    // Milliseconds since 1970-01-01T00:00:00.000 of the same calendar.
    static DateTime FromUnixMilliseconds(std::int64_t ms);
    std::int64_t UnixMilliseconds() const { return ms_; }

    int Year() const;
    int Month() const;       // 1..12
    int Day() const;         // 1..31
    int Hour() const;        // 0..23
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    int DayOfYear() const;   // 1..366
    int DayOfWeek() const;   // 0 = Sunday
    DateTime Date() const;   // the same day at midnight

    // Offsets are rounded to the millisecond; a non-finite one leaves the time as it is (logged).
    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(double minutes) const { return AddSeconds(minutes * 60.0); }
    DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
    DateTime AddDays(int days) const;
    double SecondsSince(const DateTime& earlier) const { return double(ms_ - earlier.ms_) / 1000.0; }

    // Always "YYYY-MM-DDTHH:MM:SS.mmm".
    std::string ToIsoString() const;
    // Accepts "YYYY-MM-DDTHH:MM:SS.mmm" and "YYYY-MM-DDTHH:MM:SS"; nothing else.
    static std::optional<DateTime> ParseIso(std::string_view text);

    auto operator<=>(const DateTime&) const = default;

private:
    explicit DateTime(std::int64_t ms) : ms_(ms) {}
    static constexpr std::int64_t kYearOneMs = -62135596800000; // 0001-01-01 from 1970-01-01
    std::int64_t ms_ = kYearOneMs;
};

// Where "now" comes from.
struct ClockSource {
    virtual ~ClockSource();
    virtual DateTime UtcNow() = 0;
    // Local time minus UTC, in minutes, at this moment.
    virtual int LocalOffsetMinutes() = 0;
};

// A clock that only moves when told to.
class FixedClock : public ClockSource {
public:
    FixedClock() = default;
    FixedClock(DateTime utc, int offsetMinutes) : utc_(utc), offsetMinutes_(offsetMinutes) {}
    void Set(DateTime utc, int offsetMinutes);
    void Advance(double seconds);
    DateTime UtcNow() override;
    int LocalOffsetMinutes() override;

private:
    DateTime utc_;
    int offsetMinutes_ = 0;
};

// A clock that runs with the program's own time from a given start: in a headless run the
// simulated frames, so a seeded run reads the same times whatever the machine's speed.
class RunClock : public ClockSource {
public:
    explicit RunClock(DateTime startUtc, int offsetMinutes = 0);
    DateTime UtcNow() override;
    int LocalOffsetMinutes() override { return offsetMinutes_; }

private:
    DateTime start_;
    double startSeconds_ = 0.0;
    int offsetMinutes_ = 0;
};

class WallClock {
public:
    static DateTime LocalNow();
    static DateTime UtcNow();
    static int LocalOffsetMinutes();
    // nullptr goes back to the system clock.
    static void SetSource(std::shared_ptr<ClockSource> source);
};

} // namespace engine
