#include "engine/TextFormat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <limits>

namespace {

using namespace engine;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TextFormat, FixedDecimals) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {3.14159, 2, "3.14"},
        {3.14159, 4, "3.1416"},
        {1234567.891, 2, "1234567.89"},
        {5, 2, "5.00"},
        {0.1f, 2, "0.10"}, // a float shown through its double value
        // Rounding works on the exact binary value: 1.005 and 2.675 sit just below the half.
        {1.005, 2, "1.00"},
        {2.675, 2, "2.67"},
        {-0.005, 2, "-0.01"}, // just beyond the half
        // Exact halves go to the even digit.
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {-0.125, 2, "-0.12"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        // Nothing that shows as zero carries a sign.
        {-0.0, 2, "0.00"},
        {-0.001, 2, "0.00"},
        {-0.4, 0, "0"},
        {1e21, 0, "1000000000000000000000"},
        {2.5, -3, "2"}, // negative decimals clamp to 0
        {kNaN, 2, "NaN"},
        {kInf, 2, "Infinity"},
        {-kInf, 0, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " F" << c.decimals;
}

TEST(TextFormat, GeneralFloat) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {300.0f, "300"},
        {12.5f, "12.5"},
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {0.1f + 0.2f, "0.3"},
        {-2.5f, "-2.5"},
        {1.0f / 3.0f, "0.3333333"},
        {100.0f / 3.0f, "33.33333"},
        {123456.7f, "123456.7"},
        {1000000.0f, "1000000"},
        {1234567.8f, "1234568"},
        {9999999.0f, "9999999"},
        // Exact halves at the seventh digit go to the even digit.
        {1234567.5f, "1234568"},
        {1234568.5f, "1234568"},
        // Scientific from exponent 7 up and below -4, mantissa trimmed, two exponent digits at least.
        {12345678.0f, "1.234568E+07"},
        {10000000.0f, "1E+07"},
        {FLT_MAX, "3.402823E+38"},
        {0.0001f, "0.0001"},
        {0.000123456789f, "0.0001234568"},
        {0.00001f, "1E-05"},
        {-0.000015f, "-1.5E-05"},
        {1.5e-10f, "1.5E-10"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.value;
}

TEST(TextFormat, TwoDigitsAndWholeNumbers) {
    const std::pair<int, const char*> twoDigits[] = {
        {0, "00"}, {7, "07"}, {10, "10"}, {123, "123"}, {-3, "-03"}, {-12, "-12"}, {INT_MIN, "-2147483648"},
    };
    for (auto [value, text] : twoDigits) EXPECT_EQ(FormatTwoDigits(value), text) << value;

    const std::pair<double, const char*> whole[] = {
        {0.5, "0"}, {1.5, "2"}, {2.5, "2"}, {-2.5, "-2"}, {-0.5, "0"}, {0.49999999999999994, "0"},
        {1234567.5, "1234568"}, {1e6, "1000000"}, {kNaN, "NaN"},
    };
    for (auto [value, text] : whole) EXPECT_EQ(FormatWhole(value), text) << value;
}

TEST(TextFormat, RoundCentsRoundsTheFloatProduct) {
    const std::pair<float, float> cases[] = {
        {12.3456f, 12.35f},
        {0.125f, 0.12f},  // 12.5 -> 12
        {0.375f, 0.38f},  // 37.5 -> 38
        {-0.125f, -0.12f},
        {1.125f, 1.12f},
        // 0.025f is a little above 0.025, but its product with 100 rounds to 2.5 in float first.
        {0.025f, 0.02f},
        {1.005f, 1.0f},
        {19.999f, 20.0f},
        {0.0f, 0.0f},
        {123456.78f, 123456.78f},
    };
    for (auto [value, cents] : cases) EXPECT_EQ(RoundCents(value), cents) << value;
}

TEST(TextFormat, MoneyText) {
    EXPECT_EQ(MoneyText(12.5f), "$12.5");
    EXPECT_EQ(MoneyText(300.0f), "$300");
    EXPECT_EQ(MoneyText(RoundCents(1234.5678f)), "$1234.57");
    EXPECT_EQ(MoneyText(-5.0f), "$-5");
}

// A game started under a comma-decimal locale must still show "12.5".
TEST(TextFormat, IgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(FormatGeneral(12.5f), "12.5");
    EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
    EXPECT_EQ(FormatGeneral(12345678.0f), "1.234568E+07");
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
