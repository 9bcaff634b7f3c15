/*
 * Turns second counts into label texts, computes day, week and month bounds, and keeps an estimate
 * of a server's clock. The formatters share one path: reject non-positive input, split the rest
 * into a Span, then join the parts that matter. For server time, CheckServerTime posts a request
 * and leaves a condition event to poll it; the trigger parses the answer and stores it with the
 * unscaled app time, from which GetServerTime extrapolates. That state is static, so one check and
 * one known time serve the whole program, and an address must be set first.
 */
#include "game/Utilities/Common/TimeHelper.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"
#include "game/Utilities/Common/MiscExtension.h"

#include <climits>
#include <cmath>
#include <memory>

namespace Utilities::Common {

std::string TimeHelper::mServerAddress_;
float TimeHelper::mRequestTimeout_ = 10.0f;
WaitUtil::ConditionEventPtr TimeHelper::mCheckingEvent_;
// Set together with mAppTimeWhenGetServerTime_; the two mean something only as a pair. Empty until
// a check succeeds.
std::optional<engine::DateTime> TimeHelper::mStartServerTime_;
double TimeHelper::mAppTimeWhenGetServerTime_ = 0.0;

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

struct Span {
    std::int64_t d = 0;
    int h = 0, m = 0, s = 0, ms = 0;
};

// Rounded to the nearest millisecond (halves away from zero); callers handle <= 0 first. The
// cap keeps the millisecond count inside 64 bits.
Span ToSpan(double seconds) {
    constexpr double kMaxSeconds = 9.0e15;
    // Written as a negated comparison so that infinity and NaN are capped too. The cap gives
    // 9.0e18 ms, just under the 64-bit limit of about 9.22e18.
    if (!(seconds < kMaxSeconds)) seconds = kMaxSeconds;
    // Rounding before splitting lets a carry reach the larger units: 59.9996 s becomes 60,000 ms,
    // so one minute and no seconds. 90,061.5 s becomes 1 day, 1 h, 1 min, 1 s and 500 ms.
    std::int64_t total = std::llround(seconds * 1000.0);
    Span sp;
    sp.d = total / kMsPerDay;
    std::int64_t rest = total % kMsPerDay;
    sp.h = int(rest / 3'600'000);
    sp.m = int(rest / 60'000 % 60);
    sp.s = int(rest / 1000 % 60);
    sp.ms = int(rest % 1000);
    return sp;
}

bool NothingToShow(double seconds) { return !(seconds > 0.0); } // NaN included

// At least `width` digits, more when the value needs them.
std::string Pad(std::int64_t v, int width) {
    std::string digits = std::to_string(v);
    if (int(digits.size()) < width) digits.insert(0, std::size_t(width) - digits.size(), '0');
    return digits;
}

// The separator depends on out being non-empty, so a leading empty part would get no colon; the
// parts passed in come from Pad and always hold digits.
std::string Join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ':';
        out += p;
    }
    return out;
}

int MondayIndex(int dayOfWeek) { return (dayOfWeek + 6) % 7; } // Monday 0 .. Sunday 6

bool ValidDay(DayOfWeek d) { return int(d) >= 0 && int(d) <= 6; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Formatters

std::string TimeHelper::FormatHHMMss(double seconds, bool showFull) {
    // A positive value that rounds to zero passes this test and reads "00" in the short form, not
    // the empty text.
    if (NothingToShow(seconds)) return showFull ? "00:00:00" : "";
    Span t = ToSpan(seconds);
    // Short form drops leading zero units: 3,725 s gives "01:02:05", 125 s gives "02:05" and 5 s
    // gives "05".
    if (showFull || t.h > 0) return Join({Pad(t.h, 2), Pad(t.m, 2), Pad(t.s, 2)});
    if (t.m > 0) return Join({Pad(t.m, 2), Pad(t.s, 2)});
    return Pad(t.s, 2);
}

std::string TimeHelper::FormatMMss(double seconds, bool showFull) {
    if (NothingToShow(seconds)) return showFull ? "00:00" : "";
    Span t = ToSpan(seconds);
    // Hours are folded into the minutes, which may then take more than two digits: 7,505 s reads
    // "125:05".
    if (showFull || t.h > 0) return Join({Pad(std::int64_t(t.h) * 60 + t.m, 2), Pad(t.s, 2)});
    if (t.m > 0) return Join({Pad(t.m, 2), Pad(t.s, 2)});
    return Pad(t.s, 2);
}

std::string TimeHelper::FormatHHMMssMs(double seconds, bool showFull) {
    if (NothingToShow(seconds)) return showFull ? "00:00:00:000" : "";
    Span t = ToSpan(seconds);
    if (showFull || t.h > 0) return Join({Pad(t.h, 2), Pad(t.m, 2), Pad(t.s, 2), Pad(t.ms, 3)});
    if (t.m > 0) return Join({Pad(t.m, 2), Pad(t.s, 2), Pad(t.ms, 3)});
    return Join({Pad(t.s, 2), Pad(t.ms, 3)});
}

std::string TimeHelper::FormatDayHHMMss(double seconds, bool showFull) {
    // Zero gives an empty text even with showFull, unlike the three formatters above.
    if (NothingToShow(seconds)) return "";
    Span t = ToSpan(seconds);
    if (showFull || t.d > 0) {
        std::string out;
        if (t.d > 0) out = std::to_string(t.d) + (t.d == 1 ? " day " : " days ");
        return out + Join({Pad(t.h, 2), Pad(t.m, 2), Pad(t.s, 2)});
    }
    if (t.h > 0) return Join({Pad(t.h, 2), Pad(t.m, 2), Pad(t.s, 2)});
    // Minutes are kept even when zero, so 5 s reads "00:05"; 90,061 s takes the branch above and
    // reads "1 day 01:01:01".
    return Join({Pad(t.m, 2), Pad(t.s, 2)});
}

std::string TimeHelper::FormatHMs(double seconds, bool showFull) {
    if (NothingToShow(seconds)) return "";
    Span t = ToSpan(seconds);
    if (showFull || t.h > 0)
        return std::to_string(t.h) + "h" + std::to_string(t.m) + "m" + std::to_string(t.s) + "s";
    if (t.m > 0) return std::to_string(t.m) + "m" + std::to_string(t.s) + "s";
    return std::to_string(t.s) + "s";
}

// Spells the units out and leaves out zero minutes and seconds after the leading unit: 3,605 s
// reads "1 Hour 5 Seconds".
std::string TimeHelper::FormatHMsFull(double seconds, bool showFull) {
    if (NothingToShow(seconds)) return "";
    Span t = ToSpan(seconds);
    auto minutes = [&] { return std::to_string(t.m) + (t.m == 1 ? " Minute " : " Minutes "); };
    auto secondsText = [&](bool pluralFromTwo) {
        bool single = pluralFromTwo ? t.s < 2 : t.s == 1;
        return std::to_string(t.s) + (single ? " Second" : " Seconds");
    };
    std::string out;
    if (showFull || t.h > 0) {
        out = std::to_string(t.h) + (t.h < 2 ? " Hour " : " Hours ");
        if (t.m > 0) out += minutes();
        if (t.s > 0) out += secondsText(false);
        return out;
    }
    if (t.m > 0) {
        out = minutes();
        if (t.s > 0) out += secondsText(false);
        return out;
    }
    // Anything that rounds to less than a full second ends here with an empty text.
    return t.s == 0 ? "" : secondsText(true);
}

// ---------------------------------------------------------------------------------------------
// Calendar

double TimeHelper::GetSecondsTillMindNight(const engine::DateTime& pFrom) {
    // At exactly 00:00 the answer is a full day, 86,400, not 0; at 23:59:30 it is 30.
    return pFrom.Date().AddDays(1).SecondsSince(pFrom);
}

engine::DateTime TimeHelper::ConvertToLocalTime(const engine::DateTime& pTime) {
    // Taking 7 hours off gives UTC, then the device offset is added. 12:00 with a local offset of
    // 60 minutes becomes 05:00 and then 06:00.
    return pTime.AddHours(-7.0).AddMinutes(engine::WallClock::LocalOffsetMinutes());
}

engine::DateTime TimeHelper::GetStartTimeOfWeekDay(const engine::DateTime& pDate, DayOfWeek pDay) {
    int target = int(pDay);
    if (!ValidDay(pDay)) {
        engine::Log::Warning(engine::Str("TimeHelper: weekday ", target, " is not Sunday..Saturday; the date's own day is used"));
        target = pDate.DayOfWeek();
    }
    // Both days are counted from Monday so the result stays in pDate's own Monday-to-Sunday week.
    // From a Wednesday (2), Sunday (6) is 4 days ahead and Monday (0) is 2 days back.
    return pDate.Date().AddDays(MondayIndex(target) - MondayIndex(pDate.DayOfWeek()));
}

engine::DateTime TimeHelper::GetEndTimeOfWeekDay(const engine::DateTime& pDate, DayOfWeek pDay) {
    // The end is exclusive: 00:00 of the following day.
    return GetStartTimeOfWeekDay(pDate, pDay).AddDays(1);
}

engine::DateTime TimeHelper::GetStartTimeOfMonth(const engine::DateTime& pDate) {
    return engine::DateTime::FromCivil(pDate.Year(), pDate.Month(), 1).value_or(pDate.Date());
}

engine::DateTime TimeHelper::GetEndTimeOfMonth(const engine::DateTime& pDate) {
    int year = pDate.Year(), month = pDate.Month() + 1;
    if (month > 12) {
        month = 1;
        ++year;
    }
    if (auto next = engine::DateTime::FromCivil(year, month, 1)) return *next;
    // Past the last representable month: the end of the calendar.
    return engine::DateTime::FromCivil(9999, 12, 31, 23, 59, 59, 999).value_or(pDate);
}

double TimeHelper::GetSecondsTillDayOfWeek(DayOfWeek pDayOfWeek, const engine::DateTime& pNow) {
    int ahead = 7;
    if (ValidDay(pDayOfWeek)) {
        // Adding 7 keeps the remainder non-negative. From Monday (1) to Friday (5) it is 4; from
        // Friday to Monday, 3. On the day itself it is 0, which becomes a full week.
        ahead = (int(pDayOfWeek) - pNow.DayOfWeek() + 7) % 7;
        if (ahead == 0) ahead = 7;
    }
    return pNow.Date().AddDays(ahead).SecondsSince(pNow);
}

double TimeHelper::GetSecondsTillEndDayOfWeek(DayOfWeek pDayOfWeek, const engine::DateTime& pNow) {
    // An unknown weekday is taken as the day a week from today, like GetSecondsTillDayOfWeek.
    int ahead = ValidDay(pDayOfWeek) ? (int(pDayOfWeek) - pNow.DayOfWeek() + 7) % 7 : 7;
    // Here 0 days ahead is kept, so on the day itself the result runs to the coming midnight. The
    // extra day moves from the start of the weekday to its end.
    return pNow.Date().AddDays(ahead + 1).SecondsSince(pNow);
}

int TimeHelper::CalcTimeStepsPassed(std::int64_t pPassedSeconds, std::int64_t pIntervalInSeconds,
                                    std::int64_t& pModSeconds) {
    // Tested before the interval, so a zero interval with nothing passed also ends here and leaves
    // a rest of 0.
    if (pPassedSeconds <= 0) {
        pModSeconds = pIntervalInSeconds;
        return 0;
    }
    if (pIntervalInSeconds == 0) {
        pModSeconds = pPassedSeconds;
        return 0;
    }
    std::int64_t steps = pPassedSeconds / pIntervalInSeconds;
    // Taken from the unclamped step count, so the rest stays right when the returned count is
    // capped below. 3,700 s at an interval of 3,600 gives 1 step and a rest of 100.
    pModSeconds = pPassedSeconds - steps * pIntervalInSeconds;
    if (steps > INT_MAX) return INT_MAX;
    if (steps < INT_MIN) return INT_MIN;
    return int(steps);
}

// ---------------------------------------------------------------------------------------------
// Server time

void TimeHelper::SetTimeServerAddress(std::string address) { mServerAddress_ = std::move(address); }

void TimeHelper::SetRequestTimeout(float seconds) {
    // NaN, infinity, zero and negatives are refused and the previous timeout stays in force.
    if (std::isfinite(seconds) && seconds > 0.0f)
        mRequestTimeout_ = seconds;
    else
        engine::Log::Warning(engine::Str("TimeHelper: request timeout ", seconds, " s refused"));
}

bool TimeHelper::isCheckingTime() {
    // The event is dropped with its scheduler (a new engine, a Clear), so a lost request never
    // blocks later checks.
    return mCheckingEvent_ && mCheckingEvent_->isRegistered();
}

void TimeHelper::CheckServerTime(std::function<void(bool)> pOnFinished) {
    if (isCheckingTime()) return;
    auto event = std::make_shared<WaitUtil::ConditionEvent>();
    if (mServerAddress_.empty()) {
        engine::Log::Warning("TimeHelper: no time server address is set; the check fails");
        // A condition that is true from the start sends the failure through the scheduler like a
        // real answer, so pOnFinished is not called directly from here.
        event->triggerCondition = [] { return true; };
        event->onTrigger = [pOnFinished] {
            mCheckingEvent_.reset();
            MiscExtension::Raise(pOnFinished, false);
        };
    } else {
        std::string url = mServerAddress_;
        if (url.back() != '/') url += '/';
        url += "time.php";
        auto request = engine::WebRequest::PostEmptyForm(url, {.timeoutSeconds = mRequestTimeout_});
        // Both lambdas hold the request, which keeps it alive as long as the event.
        event->triggerCondition = [request] { return request->isDone(); };
        event->onTrigger = [request, pOnFinished] {
            // Cleared before the callback is raised, so pOnFinished may itself call
            // CheckServerTime to try again.
            mCheckingEvent_.reset();
            // This failure and the parse failure below return before the stored time is touched,
            // so an earlier server time stays usable.
            if (request->isNetworkError() || request->statusCode() != 200) {
                engine::Log::Warning(engine::Str("TimeHelper: time server answered status ", request->statusCode(),
                                                 request->isNetworkError() ? " (" + request->error() + ")" : ""));
                return MiscExtension::Raise(pOnFinished, false);
            }
            engine::DateTime parsed;
            if (!TryParse(request->text(), parsed)) {
                engine::Log::Warning(engine::Str("TimeHelper: time server answer '", request->text().substr(0, 64),
                                                 "' is not a known date-time"));
                return MiscExtension::Raise(pOnFinished, false);
            }
            mStartServerTime_ = parsed;
            mAppTimeWhenGetServerTime_ = engine::Time::unscaledTimeAsDouble();
            MiscExtension::Raise(pOnFinished, true);
        };
    }
    // Assigned before Start, so a trigger that fires finds the pointer already set and its reset
    // is not overwritten afterwards.
    mCheckingEvent_ = event;
    WaitUtil::Start(event);
}

std::optional<engine::DateTime> TimeHelper::GetServerTime() {
    if (!mStartServerTime_) return std::nullopt;
    // An answer of 10:00:00 stored at app time 50 s reads 10:00:30 at 80 s. Both readings must
    // come from the same run of the unscaled clock.
    return mStartServerTime_->AddSeconds(engine::Time::unscaledTimeAsDouble() - mAppTimeWhenGetServerTime_);
}

// Leaves a check in flight alone; its answer, if good, sets the time again.
void TimeHelper::ResetServerTime() {
    mStartServerTime_.reset();
    mAppTimeWhenGetServerTime_ = 0.0;
}

namespace {

// One exact format, matched over the whole text.
struct ServerFormat {
    bool seconds;
    int maxHour; // 12 for hh, 23 for HH
    bool marker; // " tt"
    bool zone;   // " zzz"
};

// A cursor over the text. Literal and Marker move it only on success, which lets a caller try one
// character and then another; Digits may stop partway, so after its failure the scanner must be
// dropped. The viewed text must outlive it.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}
    // Needs exactly count digits, so a month written "1" instead of "01" does not match.
    bool Digits(int count, int& out) {
        out = 0;
        for (int k = 0; k < count; ++k, ++pos_) {
            if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') return false;
            out = out * 10 + (text_[pos_] - '0');
        }
        return true;
    }
    bool Literal(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // "AM" or "PM", any case.
    bool Marker(bool& pm) {
        if (pos_ + 2 > text_.size()) return false;
        // Clearing bit 0x20 turns an ASCII lowercase letter into uppercase: 'p' (0x70) becomes 'P'
        // (0x50).
        char a = char(text_[pos_] & ~0x20), b = char(text_[pos_ + 1] & ~0x20);
        if ((a != 'A' && a != 'P') || b != 'M') return false;
        pm = a == 'P';
        pos_ += 2;
        return true;
    }
    bool AtEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<engine::DateTime> ParseWith(std::string_view text, const ServerFormat& f) {
    Scanner s(text);
    int month, day, year, hour, minute, second = 0;
    if (!s.Digits(2, month) || !s.Literal('/') || !s.Digits(2, day) || !s.Literal('/') || !s.Digits(4, year) ||
        !s.Literal(' ') || !s.Digits(2, hour) || !s.Literal(':') || !s.Digits(2, minute))
        return std::nullopt;
    if (f.seconds && (!s.Literal(':') || !s.Digits(2, second))) return std::nullopt;
    // "13:05:00" fails the 12-hour row here and is picked up by the 24-hour row after it.
    if (hour > f.maxHour) return std::nullopt;
    if (f.marker) {
        bool pm = false;
        if (!s.Literal(' ') || !s.Marker(pm)) return std::nullopt;
        if (hour < 1) return std::nullopt; // the 12-hour clock runs 1..12
        // The remainder sends 12 to 0 before PM adds 12: 12 AM becomes 0, 12 PM stays 12 and 5 PM
        // becomes 17.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    int zoneMinutes = 0;
    if (f.zone) {
        int zh, zm;
        if (!s.Literal(' ')) return std::nullopt;
        bool minus = s.Literal('-');
        if (!minus && !s.Literal('+')) return std::nullopt;
        if (!s.Digits(2, zh) || !s.Literal(':') || !s.Digits(2, zm) || zh > 14 || zm > 59) return std::nullopt;
        // The sign covers hours and minutes together: "-03:30" gives -210 and "+07:00" gives 420.
        zoneMinutes = (minus ? -1 : 1) * (zh * 60 + zm);
    }
    // Leftover characters, even a final line break, reject the format; this also keeps a row
    // without seconds from accepting a text that has them.
    if (!s.AtEnd()) return std::nullopt;
    // Month, day, minute and second are not bounded above; an empty result from FromCivil counts
    // as no match.
    auto value = engine::DateTime::FromCivil(year, month, day, hour, minute, second);
    if (!value || !f.zone) return value;
    // Removes the text's offset and adds the device's in one step: 12:00 +07:00 on a device at 60
    // minutes moves by 60 - 420 = -360 to 06:00.
    return value->AddMinutes(double(engine::WallClock::LocalOffsetMinutes() - zoneMinutes));
}

// The first matching row wins. Rows that can match the same text differ only in the hour limit and
// read the same value, so their order does not change the result.
constexpr ServerFormat kServerFormats[] = {
    {true, 12, false, false},  // MM/dd/yyyy hh:mm:ss   (no marker: read on the 24-hour clock)
    {true, 23, false, false},  // MM/dd/yyyy HH:mm:ss
    {true, 12, true, false},   // MM/dd/yyyy hh:mm:ss tt
    {true, 12, true, true},    // MM/dd/yyyy hh:mm:ss tt zzz
    {false, 12, false, false}, // MM/dd/yyyy hh:mm
    {false, 23, false, false}, // MM/dd/yyyy HH:mm
};

} // namespace

bool TimeHelper::TryParse(std::string_view pServerTime, engine::DateTime& pTime) {
    // ParseWith builds a new Scanner on each try, so a failed format leaves nothing behind for the
    // next.
    for (const ServerFormat& f : kServerFormats) {
        if (auto value = ParseWith(pServerTime, f)) {
            pTime = *value;
            return true;
        }
    }
    pTime = engine::DateTime();
    return false;
}

} // namespace Utilities::Common
