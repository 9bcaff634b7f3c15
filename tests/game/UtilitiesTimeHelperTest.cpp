// Countdown-label formats, calendar bounds, step counting and the time server's answer formats.
#include "engine/WallClock.h"
#include "game/Utilities/Common/TimeExtension.h"
#include "game/Utilities/Common/TimeHelper.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace Utilities::Common;
using engine::DateTime;

namespace {

// The result of FromCivil is dereferenced unchecked, so pass real dates only.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return *DateTime::FromCivil(y, mo, d, h, mi, s); }

// One row of a format table. showFull asks for the leading units even when they are zero.
struct FormatCase {
    double seconds;
    bool showFull;
    const char* expected;
};

// Takes the formatter as a plain function pointer, so one loop serves all the formats. The message
// names the failing row by its inputs.
void ExpectTable(std::string (*fn)(double, bool), std::initializer_list<FormatCase> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(fn(c.seconds, c.showFull), c.expected) << c.seconds << " s, showFull " << c.showFull;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A local clock fixed at UTC+2 for the conversions that read the device's offset.
struct LocalClock : ::testing::Test {
    // The clock stands at 08:00 UTC, and its offset is given in minutes: 120 is UTC+2.
    void SetUp() override { engine::WallClock::SetSource(std::make_shared<engine::FixedClock>(At(2024, 5, 6, 8), 120)); }
    void TearDown() override { engine::WallClock::SetSource(nullptr); }
};

} // namespace

TEST(TimeFormats, HHMMss) {
    // Zero, negative and NaN times give an empty text, or all zeros with showFull for the first
    // two. Leading units are dropped when zero, but seconds keep two digits. 59.9996 s comes out
    // as a full minute, and 90000 s is one day and one hour, of which only the hour shows.
    ExpectTable(TimeHelper::FormatHHMMss, {
        {0, false, ""}, {0, true, "00:00:00"}, {-5, true, "00:00:00"}, {kNaN, false, ""},
        {5, false, "05"}, {59.9996, false, "01:00"}, {61, false, "01:01"}, {5, true, "00:00:05"},
        {3725, false, "01:02:05"}, {90000, false, "01:00:00"}, // whole days are dropped
        {0.0004, false, "00"},
    });
}

TEST(TimeFormats, MMss) {
    // Minutes are not carried into hours: 3725 s is 62 * 60 + 5, so it reads 62:05 with or without
    // showFull.
    ExpectTable(TimeHelper::FormatMMss, {
        {0, false, ""}, {0, true, "00:00"}, {5, false, "05"}, {65, false, "01:05"},
        {3725, true, "62:05"}, {3725, false, "62:05"}, {5, true, "00:05"}, {36000, false, "600:00"},
    });
}

TEST(TimeFormats, HHMMssMs) {
    // Milliseconds are padded to three digits, so 3661.007 ends in 007.
    ExpectTable(TimeHelper::FormatHHMMssMs, {
        {0, false, ""}, {0, true, "00:00:00:000"}, {1.5, false, "01:500"}, {61.25, false, "01:01:250"},
        {3661.007, false, "01:01:01:007"}, {1.5, true, "00:00:01:500"},
    });
}

TEST(TimeFormats, DayHHMMss) {
    // 90061 s is 86400 + 3661, one day and 01:01:01. Once there is a day, hours and minutes are
    // written even when zero. Zero itself gives an empty text even with showFull.
    ExpectTable(TimeHelper::FormatDayHHMMss, {
        {0, true, ""}, {61, false, "01:01"}, {3661, false, "01:01:01"}, {90061, false, "1 day 01:01:01"},
        {2 * 86400 + 5, false, "2 days 00:00:05"}, {61, true, "00:01:01"},
    });
}

TEST(TimeFormats, HMs) {
    // Units are not padded, and those after the first one shown are kept even at zero: 3900 s is
    // 1h5m0s.
    ExpectTable(TimeHelper::FormatHMs, {
        {0, true, ""}, {5, false, "5s"}, {65, false, "1m5s"}, {3900, false, "1h5m0s"}, {5, true, "0h0m5s"},
    });
}

TEST(TimeFormats, HMsFull) {
    // Zero units are left out unless showFull is set. The hour and minute parts bring their own
    // trailing space, which remains when nothing follows, as in "2 Minutes ". Zero takes the
    // singular, as in "0 Hour".
    ExpectTable(TimeHelper::FormatHMsFull, {
        {0, true, ""}, {0.2, false, ""}, {1, false, "1 Second"}, {2, false, "2 Seconds"},
        {61, false, "1 Minute 1 Second"}, {120, false, "2 Minutes "}, {3600, false, "1 Hour "},
        {3725, false, "1 Hour 2 Minutes 5 Seconds"}, {7322, false, "2 Hours 2 Minutes 2 Seconds"},
        {61, true, "0 Hour 1 Minute 1 Second"},
    });
}

TEST(TimeFormats, HugeAndInfiniteValuesDoNotOverflow) {
    // Only a non-empty text is asked for. Converting a double that does not fit an integer type is
    // undefined in C++, so the formatter has to limit the value first.
    EXPECT_FALSE(TimeHelper::FormatDayHHMMss(kInf, false).empty());
    EXPECT_FALSE(TimeHelper::FormatHHMMss(1e300, false).empty());
}

TEST(Calendar, SecondsTillMidnight) {
    EXPECT_DOUBLE_EQ(TimeHelper::GetSecondsTillMindNight(At(2024, 5, 6, 23, 0, 0)), 3600.0);
    // At midnight exactly, the next midnight is meant, a full day away and not 0.
    EXPECT_DOUBLE_EQ(TimeHelper::GetSecondsTillMindNight(At(2024, 5, 6)), 86400.0);
    EXPECT_DOUBLE_EQ(TimeHelper::GetSecondsTillMindNight(At(2024, 12, 31, 12)), 43200.0);
}

TEST(Calendar, WeekdayBoundsRunMondayToSunday) {
    // 2024-05-05 is a Sunday, 2024-05-08 a Wednesday.
    struct Case {
        // The week is the one from Monday to Sunday that contains the date. Sunday 5 May therefore
        // closes the week that began on 29 April, while from Wednesday 8 May the Sunday lies
        // ahead, on the 12th.
        DateTime date;
        DayOfWeek day;
        DateTime start;
    } cases[] = {
        {At(2024, 5, 5, 15), DayOfWeek::Sunday, At(2024, 5, 5)},
        {At(2024, 5, 5, 15), DayOfWeek::Monday, At(2024, 4, 29)},
        {At(2024, 5, 8, 9), DayOfWeek::Monday, At(2024, 5, 6)},
        {At(2024, 5, 8, 9), DayOfWeek::Sunday, At(2024, 5, 12)},
        {At(2024, 5, 8, 9), DayOfWeek::Wednesday, At(2024, 5, 8)},
        {At(2024, 1, 1, 0), DayOfWeek::Saturday, At(2024, 1, 6)}, // 2024-01-01 is a Monday
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeHelper::GetStartTimeOfWeekDay(c.date, c.day), c.start) << c.date.ToIsoString();
        // The end is exclusive: it is the first moment of the next day, so it is exactly one day
        // after the start.
        EXPECT_EQ(TimeHelper::GetEndTimeOfWeekDay(c.date, c.day), c.start.AddDays(1)) << c.date.ToIsoString();
    }
}

TEST(Calendar, MonthBounds) {
    struct Case {
        // The end is the first moment of the following month, which for December falls in the next
        // year.
        DateTime date, start, end;
    } cases[] = {
        {At(2024, 2, 29, 13), At(2024, 2, 1), At(2024, 3, 1)},
        {At(2023, 12, 31, 23, 59, 59), At(2023, 12, 1), At(2024, 1, 1)},
        {At(2024, 1, 1), At(2024, 1, 1), At(2024, 2, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeHelper::GetStartTimeOfMonth(c.date), c.start);
        EXPECT_EQ(TimeHelper::GetEndTimeOfMonth(c.date), c.end);
    }
    EXPECT_EQ(TimeHelper::GetEndTimeOfMonth(At(9999, 12, 5)).Year(), 9999); // no year 10000
}

TEST(Calendar, SecondsTillWeekday) {
    constexpr double H = 3600, D = 86400;
    // Monday 10:00 leaves 14 hours until midnight, so each expected value is a number of whole
    // days plus 14 hours. Sunday starts 5 days after Tuesday's midnight, hence 5 * D + 14 * H.
    const DateTime mondayTen = At(2024, 5, 6, 10); // a Monday
    struct Case {
        DayOfWeek day;
        double tillStart, tillEnd;
    } cases[] = {
        {DayOfWeek::Monday, 6 * D + 14 * H, 14 * H},   // today: a week ahead; its end is tonight
        {DayOfWeek::Tuesday, 14 * H, D + 14 * H},
        {DayOfWeek::Sunday, 5 * D + 14 * H, 6 * D + 14 * H},
        {DayOfWeek(9), 6 * D + 14 * H, 7 * D + 14 * H}, // not a weekday: 7 days ahead
        {DayOfWeek(-1), 6 * D + 14 * H, 7 * D + 14 * H},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TimeHelper::GetSecondsTillDayOfWeek(c.day, mondayTen), c.tillStart) << int(c.day);
        EXPECT_DOUBLE_EQ(TimeHelper::GetSecondsTillEndDayOfWeek(c.day, mondayTen), c.tillEnd) << int(c.day);
    }
}

TEST(Calendar, TimeStepsPassed) {
    // steps is passed divided by interval, and mod the remainder: 125 over 60 is 2 with 5 left.
    // When no time has passed, mod is a whole interval. An interval of 0 gives no steps and hands
    // back passed, and a count beyond the int range stops at INT_MAX.
    struct Case {
        std::int64_t passed, interval;
        int steps;
        std::int64_t mod;
    } cases[] = {
        {125, 60, 2, 5}, {0, 60, 0, 60}, {-10, 60, 0, 60}, {59, 60, 0, 59}, {120, 60, 2, 0}, {125, 0, 0, 125},
        {std::int64_t(1) << 40, 1, INT_MAX, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1, which no row expects, so a call that leaves mod unset is noticed.
        std::int64_t mod = -1;
        EXPECT_EQ(TimeHelper::CalcTimeStepsPassed(c.passed, c.interval, mod), c.steps) << c.passed << "/" << c.interval;
        EXPECT_EQ(mod, c.mod) << c.passed << "/" << c.interval;
    }
}

TEST(Calendar, TimestampTruncatesTowardZero) {
    EXPECT_EQ(TimeExtension::ConvertToTimestamp(TimeExtension::Epoch), 0);
    EXPECT_EQ(TimeExtension::ConvertToTimestamp(At(2024, 1, 1)), 1704067200);
    EXPECT_EQ(TimeExtension::ConvertToTimestamp(DateTime::FromUnixMilliseconds(1999)), 1);
    // -1999 ms is -1.999 s. Truncation gives -1, where rounding down would give -2.
    EXPECT_EQ(TimeExtension::ConvertToTimestamp(DateTime::FromUnixMilliseconds(-1999)), -1);
}

TEST_F(LocalClock, ConvertFromUtcPlusSevenToLocal) {
    // 12:00 at UTC+7 is 05:00 UTC, 07:00 at this clock's UTC+2.
    EXPECT_EQ(TimeHelper::ConvertToLocalTime(At(2024, 5, 6, 12)), At(2024, 5, 6, 7));
    // 03:00 at UTC+7 is 20:00 UTC on the day before, and so 22:00 at UTC+2: the date changes as
    // well.
    EXPECT_EQ(TimeHelper::ConvertToLocalTime(At(2024, 5, 6, 3)), At(2024, 5, 5, 22));
}

TEST_F(LocalClock, ServerAnswerFormats) {
    // The month comes first, so 05/06 is 6 May. Without an offset the time is taken as written;
    // with one it is converted to the local clock. 11 PM at -05:30 is 04:30 UTC on the 7th, which
    // is 06:30 at UTC+2.
    struct Case {
        const char* text;
        DateTime expected;
    } cases[] = {
        {"05/06/2024 09:15:30", At(2024, 5, 6, 9, 15, 30)},
        {"05/06/2024 21:15:30", At(2024, 5, 6, 21, 15, 30)},
        {"05/06/2024 12:15:30", At(2024, 5, 6, 12, 15, 30)}, // no AM/PM: the 24-hour clock, noon
        {"05/06/2024 00:15:30", At(2024, 5, 6, 0, 15, 30)},
        {"05/06/2024 09:15:30 PM", At(2024, 5, 6, 21, 15, 30)},
        {"05/06/2024 12:15:30 AM", At(2024, 5, 6, 0, 15, 30)},
        {"05/06/2024 12:15:30 PM", At(2024, 5, 6, 12, 15, 30)},
        {"05/06/2024 09:15:30 am", At(2024, 5, 6, 9, 15, 30)},
        // With an offset: 09:15:30 PM at UTC+7 is 14:15:30 UTC, 16:15:30 at UTC+2.
        {"05/06/2024 09:15:30 PM +07:00", At(2024, 5, 6, 16, 15, 30)},
        {"05/06/2024 11:00:00 PM -05:30", At(2024, 5, 7, 6, 30, 0)},
        {"05/06/2024 09:15", At(2024, 5, 6, 9, 15, 0)},
        {"05/06/2024 23:59", At(2024, 5, 6, 23, 59, 0)},
        {"02/29/2024 12:00", At(2024, 2, 29, 12, 0, 0)},
    };
    for (const auto& c : cases) {
        DateTime parsed;
        EXPECT_TRUE(TimeHelper::TryParse(c.text, parsed)) << c.text;
        EXPECT_EQ(parsed, c.expected) << c.text << " -> " << parsed.ToIsoString();
    }
}

TEST_F(LocalClock, UnparsableServerAnswers) {
    // Fields need their full number of digits, and no extra space is accepted at either end. The
    // date must exist, hours stop at 23, or run from 1 to 12 with AM or PM, and an offset is read
    // only after an AM or PM.
    const char* bad[] = {
        "", "05/06/2024", "5/6/2024 09:15:30", "05/06/24 09:15:30", "05/06/2024 24:00:00", "05/06/2024 13:15:30 PM",
        "05/06/2024 00:15:30 AM", "05/06/2024 09:15:30 XM", "05/06/2024 09:15:30 PM +7:00", "02/30/2024 09:15:30",
        "13/06/2024 09:15:30", " 05/06/2024 09:15:30", "05/06/2024 09:15:30 ", "05/06/2024T09:15:30",
        "2024-05-06T09:15:30", "05/06/2024 09:15:30 +07:00", "05/06/2024 09:60",
    };
    for (const char* text : bad) {
        // Starts from a real date, so the check below shows that a failed parse resets the output
        // to the default value.
        DateTime parsed = At(2000, 1, 1);
        EXPECT_FALSE(TimeHelper::TryParse(text, parsed)) << text;
        EXPECT_EQ(parsed, DateTime()) << text;
    }
}
