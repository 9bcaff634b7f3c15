/*
 * Checks DateTime's conversions between civil fields, ISO text and elapsed time, and then
 * WallClock, which reads the time from a source that can be replaced. Expected values are built
 * with At, so the first test compares the fields one by one, and the later ones can rely on
 * comparing whole times. The source is shared by the whole process, so the tests that set it use a
 * fixture that removes it afterwards. PrintTo lives in namespace engine because GoogleTest finds
 * it there through its argument's type.
 */
#include "engine/WallClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ostream>

namespace engine {
// Failures print the time, not its bytes.
void PrintTo(const DateTime& t, std::ostream* os) { *os << t.ToIsoString(); }
} // namespace engine

namespace {

using engine::DateTime;
using engine::FixedClock;
using engine::WallClock;

// Builds an expected time. Fields that FromCivil rejects are reported as a failure, and the
// default time is returned so that the test can go on; ASSERT would not compile in a function that
// returns a value.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    auto t = DateTime::FromCivil(y, mo, d, h, mi, s, ms);
    EXPECT_TRUE(t.has_value()) << y << "-" << mo << "-" << d;
    return t.value_or(DateTime{});
}

TEST(DateTime, CivilFieldsDayOfYearAndWeekday) {
    // The day of the year starts at 1, and the day of the week at 0 for Sunday: 1 January 1970, a
    // Thursday, is 4.
    struct Case {
        int y, mo, d;
        int dayOfYear, dayOfWeek;
    };
    // Both 29 February 2000 (31 + 29) and 1 March 1900 (31 + 28 + 1) are day 60, because a century
    // is a leap year only when it divides by 400.
    const Case cases[] = {
        {1970, 1, 1, 1, 4},     {2000, 2, 29, 60, 2},  {1900, 3, 1, 60, 4},   // 1900 is not a leap year
        {2021, 3, 1, 60, 1},    {2100, 2, 28, 59, 0},  {2023, 12, 31, 365, 0},
        {2024, 12, 31, 366, 2}, {1, 1, 1, 1, 1},       {9999, 12, 31, 365, 5},
        {1969, 12, 31, 365, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d);
        // A time close to midnight, so that rounding up anywhere would show as a wrong second or a
        // wrong day.
        DateTime t = At(c.y, c.mo, c.d, 23, 59, 58, 999);
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), 23);
        EXPECT_EQ(t.Minute(), 59);
        EXPECT_EQ(t.Second(), 58);
        EXPECT_EQ(t.Millisecond(), 999);
        EXPECT_EQ(t.DayOfYear(), c.dayOfYear);
        EXPECT_EQ(t.DayOfWeek(), c.dayOfWeek);
        // Date() drops the time of day and must give midnight of the same day.
        EXPECT_EQ(t.Date(), At(c.y, c.mo, c.d));
    }
    EXPECT_EQ(At(1970, 1, 1).UnixMilliseconds(), 0);
    // A default DateTime is the earliest valid time, not the Unix epoch.
    EXPECT_EQ(DateTime{}, At(1, 1, 1));
}

TEST(DateTime, InvalidCivilFieldsAreRejected) {
    // Each row has a single field out of range, so a missing check cannot hide behind another.
    // Years run from 1 to 9999; hour 24 and second 60 are refused too.
    const int cases[][7] = {
        {2024, 0, 1, 0, 0, 0, 0},  {2024, 13, 1, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0},
        {2024, 1, 32, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0}, {2023, 2, 29, 0, 0, 0, 0},
        {2024, 2, 30, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0},
        {2024, 1, 1, -1, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0},
        {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, 0, 0, 0, -1}, {0, 1, 1, 0, 0, 0, 0},
        {10000, 1, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DateTime::FromCivil(c[0], c[1], c[2], c[3], c[4], c[5], c[6]).has_value())
            << c[0] << "-" << c[1] << "-" << c[2] << " " << c[3] << ":" << c[4] << ":" << c[5] << "." << c[6];
}

TEST(DateTime, ArithmeticCrossesDayMonthAndYearEnds) {
    // One millisecond has to carry through seconds, minutes, hours, day and month into the next
    // year.
    EXPECT_EQ(At(2023, 12, 31, 23, 59, 59, 999).AddSeconds(0.001), At(2024, 1, 1));
    EXPECT_EQ(At(2024, 3, 1).AddDays(-1), At(2024, 2, 29));
    EXPECT_EQ(At(2023, 3, 1).AddDays(-1), At(2023, 2, 28));
    // 29 February 2024 lies in between, so the same date a year later is 366 days away.
    EXPECT_EQ(At(2024, 2, 28, 12).AddDays(366), At(2025, 2, 28, 12));
    // Ten hours back reach midnight, 24 more the start of 31 December, and the last half hour
    // gives 23:30 on the 30th.
    EXPECT_EQ(At(2024, 1, 1, 10).AddHours(-34.5), At(2023, 12, 30, 23, 30));
    EXPECT_EQ(At(2024, 1, 1).AddMinutes(90), At(2024, 1, 1, 1, 30));
    // Before 1970 the day split must still floor, not truncate.
    DateTime beforeEpoch = At(1970, 1, 1, 0, 30).AddHours(-1);
    EXPECT_EQ(beforeEpoch, At(1969, 12, 31, 23, 30));
    // This time is 30 minutes before the epoch. Truncating would make that day 0, 1 January 1970;
    // flooring gives day -1.
    EXPECT_EQ(beforeEpoch.Date(), At(1969, 12, 31));
    // The count is -999 ms, whose C++ remainder by 1000 is negative; the field must still come out
    // as 1.
    EXPECT_EQ(At(1969, 12, 31, 23, 59, 59, 1).Millisecond(), 1);

    EXPECT_DOUBLE_EQ(At(2024, 3, 1).SecondsSince(At(2024, 2, 28)), 2 * 86400.0);
    // The result is signed: negative when the argument is the later time.
    EXPECT_DOUBLE_EQ(At(2024, 1, 1).SecondsSince(At(2024, 1, 1, 0, 0, 1, 500)), -1.5);
    EXPECT_LT(At(2024, 1, 1), At(2024, 1, 1, 0, 0, 0, 1));
    // NaN has no integer value, so adding it must leave the time unchanged.
    EXPECT_EQ(At(2024, 1, 1).AddSeconds(std::nan("")), At(2024, 1, 1));
}

TEST(DateTime, IsoTextRoundTrips) {
    // Covers both ends of the year range, a time before 1970, and fields that need leading zeros.
    const std::pair<DateTime, const char*> cases[] = {
        {At(2024, 2, 29, 13, 5, 9, 42), "2024-02-29T13:05:09.042"},
        {At(1, 1, 1), "0001-01-01T00:00:00.000"},
        {At(9999, 12, 31, 23, 59, 59, 999), "9999-12-31T23:59:59.999"},
        {At(1969, 7, 20, 20, 17, 40), "1969-07-20T20:17:40.000"},
    };
    for (const auto& [time, text] : cases) {
        EXPECT_EQ(time.ToIsoString(), text);
        // ParseIso returns an optional; an empty one is simply unequal to the time, so a failed
        // parse is reported and does not throw.
        EXPECT_EQ(DateTime::ParseIso(text), time) << text;
    }
    // The fraction may be left out, and then the milliseconds are 0.
    EXPECT_EQ(DateTime::ParseIso("2024-02-29T13:05:09"), At(2024, 2, 29, 13, 5, 9));
}

TEST(DateTime, MalformedIsoTextIsRejected) {
    // The shape is strict: date and time joined by a capital T, fixed digit counts, and either no
    // fraction or a dot with exactly three digits. Zone suffixes and blanks are refused. "+024"
    // and "-1" are there because a general number parser would accept the sign.
    const char* texts[] = {
        "",
        "2024-01-01",
        "2024-01-01 12:00:00",
        "2024/01/01T12:00:00",
        "2024-01-01T12.00.00",
        "2024-01-01t12:00:00",
        "2024-13-01T00:00:00",
        "2024-00-10T00:00:00",
        "2023-02-29T00:00:00",
        "2024-02-30T00:00:00",
        "0000-01-01T00:00:00",
        "2024-01-01T24:00:00",
        "2024-01-01T12:60:00",
        "2024-01-01T12:00:60",
        "2024-01-01T12:00:00.5",
        "2024-01-01T12:00:00.1234",
        "2024-01-01T12:00:00,000",
        "2024-01-01T12:00:00.00x",
        "2024-01-01T12:00:00Z",
        "2024-01-01T12:00:00.000Z",
        "2024-01-01T12:00:00+01:00",
        " 2024-01-01T12:00:00",
        "+024-01-01T12:00:00",
        "2024-1-01T12:00:00",
        "2024-01-01T-1:00:00",
        "abcd-ef-ghTij:kl:mn",
    };
    for (const char* text : texts) EXPECT_FALSE(DateTime::ParseIso(text).has_value()) << '"' << text << '"';
}

class WallClockTest : public testing::Test {
protected:
    void TearDown() override { WallClock::SetSource(nullptr); }
};

TEST_F(WallClockTest, FixedClockLocalIsUtcPlusOffsetAcrossMidnight) {
    // The offset is in minutes: 22:30 plus 120 is 00:30 in the next year. The test keeps its own
    // pointer, so it can move the clock after handing it over.
    auto clock = std::make_shared<FixedClock>(At(2024, 12, 31, 22, 30), 120);
    WallClock::SetSource(clock);
    EXPECT_EQ(WallClock::UtcNow(), At(2024, 12, 31, 22, 30));
    EXPECT_EQ(WallClock::LocalNow(), At(2025, 1, 1, 0, 30));
    EXPECT_EQ(WallClock::LocalOffsetMinutes(), 120);

    // Set replaces time and offset together; 02:00 less five hours falls on the leap day.
    clock->Set(At(2024, 3, 1, 2, 0), -300);
    EXPECT_EQ(WallClock::LocalNow(), At(2024, 2, 29, 21, 0));

    // Advance takes seconds, and the fraction has to survive as 250 ms.
    clock->Advance(3 * 3600 + 0.25);
    EXPECT_EQ(WallClock::UtcNow(), At(2024, 3, 1, 5, 0, 0, 250));
    EXPECT_EQ(WallClock::LocalNow(), At(2024, 3, 1, 0, 0, 0, 250));
}

TEST_F(WallClockTest, NullSourceRestoresTheSystemClock) {
    // A clock far in the past goes in first, so a source that was not removed would be off by
    // years.
    WallClock::SetSource(std::make_shared<FixedClock>(At(2000, 1, 1), 0));
    WallClock::SetSource(nullptr);
    auto systemMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    DateTime utc = WallClock::UtcNow();
    // The two clocks are read one after the other; five seconds leave room for a slow machine.
    EXPECT_LT(std::abs(utc.UnixMilliseconds() - systemMs), 5000);
    int offset = WallClock::LocalOffsetMinutes();
    // Time zones reach at most 14 hours from UTC.
    EXPECT_LE(std::abs(offset), 14 * 60);
    // The local time is a second reading, so it may differ from UTC plus the offset by the moment
    // in between.
    EXPECT_LT(std::abs(WallClock::LocalNow().SecondsSince(utc) - offset * 60.0), 5.0);
}

} // namespace
