#pragma once
// Countdown-label texts, calendar bounds and the time server's clock.
#include "engine/WallClock.h"
#include "game/Utilities/Common/WaitUtil.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Utilities::Common {

// As engine::DateTime::DayOfWeek() counts.
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class TimeHelper {
public:
    // Formatters. Seconds are rounded to the millisecond first; only FormatDayHHMMss shows whole
    // days (the others drop them: 90,000 s reads as one hour). NaN counts as 0.
    static std::string FormatHHMMss(double seconds, bool showFull);
    static std::string FormatMMss(double seconds, bool showFull);
    static std::string FormatHHMMssMs(double seconds, bool showFull);
    static std::string FormatDayHHMMss(double seconds, bool showFull);
    static std::string FormatHMs(double seconds, bool showFull);
    static std::string FormatHMsFull(double seconds, bool showFull);

    // Calendar, on the date-time values as given (no zone conversion unless named).
    static double GetSecondsTillMindNight(const engine::DateTime& pFrom);
    // A time given in UTC+7 to the device's local time (at the current local offset).
    static engine::DateTime ConvertToLocalTime(const engine::DateTime& pTime);
    // Weeks run Monday to Sunday. A weekday outside Sunday..Saturday is logged and the date's
    // own day is taken.
    static engine::DateTime GetStartTimeOfWeekDay(const engine::DateTime& pDate, DayOfWeek pDay);
    static engine::DateTime GetEndTimeOfWeekDay(const engine::DateTime& pDate, DayOfWeek pDay);
    static engine::DateTime GetStartTimeOfMonth(const engine::DateTime& pDate);
    static engine::DateTime GetEndTimeOfMonth(const engine::DateTime& pDate);
    // To 00:00 of the next such weekday strictly after today (a week ahead on that day itself).
    static double GetSecondsTillDayOfWeek(DayOfWeek pDayOfWeek, const engine::DateTime& pNow);
    // To the end (the following 00:00) of that weekday: today's end when today is that day.
    static double GetSecondsTillEndDayOfWeek(DayOfWeek pDayOfWeek, const engine::DateTime& pNow);
    // Whole intervals in the passed time; pModSeconds gets the rest (the interval itself when
    // nothing has passed). An interval of 0 gives 0 steps and the whole time as the rest.
    static int CalcTimeStepsPassed(std::int64_t pPassedSeconds, std::int64_t pIntervalInSeconds,
                                   std::int64_t& pModSeconds);

    // Server time. The server's address has no default: until one is set every check fails
    // (reported on the next frame). The page asked is "time.php" under that address.
    static void SetTimeServerAddress(std::string address);
    static const std::string& timeServerAddress() { return mServerAddress_; }
    static void SetRequestTimeout(float seconds);
    // Asks the server for its time; pOnFinished(true) once an answer has been read, false on a
    // network error, a status other than 200 or an answer that does not parse. A call while a
    // request is in flight is ignored (its callback is never called).
    static void CheckServerTime(std::function<void(bool)> pOnFinished);
    static bool isCheckingTime();
    // The server's time now (its last answer plus the unscaled time since), or none.
    static std::optional<engine::DateTime> GetServerTime();
    // Forgets the last server time (a new engine restarts the unscaled clock).
    static void ResetServerTime();

    // The server's answer formats, tried in order: "MM/dd/yyyy hh:mm:ss", "MM/dd/yyyy HH:mm:ss",
    // "MM/dd/yyyy hh:mm:ss tt", "MM/dd/yyyy hh:mm:ss tt zzz", "MM/dd/yyyy hh:mm",
    // "MM/dd/yyyy HH:mm". Without an AM/PM marker an hour is read on the 24-hour clock, so
    // "12:30" is half past noon and never half past midnight. With an offset (+07:00) the time
    // is converted to local time. On failure pTime is the smallest date-time.
    static bool TryParse(std::string_view pServerTime, engine::DateTime& pTime);

private:
    static std::string mServerAddress_;
    static float mRequestTimeout_;
    static WaitUtil::ConditionEventPtr mCheckingEvent_; // registered while a request is in flight
    static std::optional<engine::DateTime> mStartServerTime_;
    static double mAppTimeWhenGetServerTime_;
};

} // namespace Utilities::Common
