/*
 * Turns floats, doubles and ints into display text with std::to_chars and string edits.
 * FormatFixed and FormatGeneral send NaN and infinities to NonFiniteText first, then tidy the
 * converted digits with the small helpers above them. FormatWhole and MoneyText build on those
 * two, while RoundCents returns a number and leaves the text to its caller.
 */
#include "engine/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace engine {
namespace {

const char* NonFiniteText(double v) {
    // NaN compares false with zero, so without this test it would read as "Infinity".
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

// "-0.00" and the like read as plain zero on screen.
void DropNegativeZero(std::string& s) {
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
}

void TrimFraction(std::string& digits) {
    // Without a point the zeros belong to the whole number and must stay.
    if (digits.find('.') == std::string::npos) return;
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
}

} // namespace

std::string FormatFixed(double v, int decimals) {
    if (!std::isfinite(v)) return NonFiniteText(v);
    decimals = std::clamp(decimals, 0, 30);
    char buf[400]; // 309 integer digits of DBL_MAX, a sign, a point and 30 decimals
    auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    std::string s(buf, end);
    DropNegativeZero(s);
    return s;
}

std::string FormatGeneral(float v) {
    if (!std::isfinite(v)) return NonFiniteText(v);
    if (v == 0) return "0";
    // Seven significant digits, already rounded: "d.dddddde±XX".
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6).ptr;
    std::string_view sci(buf, std::size_t(end - buf));
    std::size_t ePos = sci.find('e');
    // Rounding comes before the exponent is read: 0.0001f is stored just below 0.0001 but gives
    // 1.000000e-04, so it prints "0.0001" and not scientific.
    int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    bool negative = sci[0] == '-';
    std::string digits; // the seven significant digits
    for (char c : sci.substr(0, ePos))
        if (c >= '0' && c <= '9') digits += c;

    std::string out = negative ? "-" : "";
    if (exponent >= 7 || exponent < -4) {
        std::string mantissa = digits.substr(0, 1) + "." + digits.substr(1);
        TrimFraction(mantissa);
        int mag = std::abs(exponent);
        out += mantissa + (exponent < 0 ? "E-" : "E+") + (mag < 10 ? "0" : "") + std::to_string(mag);
        return out;
    }
    std::string fixed;
    // 0.00012 has exponent -4, so three zeros precede its digits; 1234.5 has exponent 3, so the
    // point follows the fourth digit.
    if (exponent < 0)
        fixed = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    else
        fixed = digits.substr(0, std::size_t(exponent) + 1) + "." + digits.substr(std::size_t(exponent) + 1);
    TrimFraction(fixed);
    return out + fixed;
}

std::string FormatTwoDigits(int v) {
    // Widened first, since the magnitude of INT_MIN does not fit an int.
    long long mag = std::llabs(static_cast<long long>(v));
    std::string digits = std::to_string(mag);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return v < 0 ? "-" + digits : digits;
}

std::string FormatWhole(double v) { return FormatFixed(v, 0); }

float RoundCents(float v) {
    float scaled = v * 100.0f;
    float rounded = std::round(scaled); // half away from zero...
    // 12.5 first rounds to 13, then 2 * round(6.25) gives 12; 13.5 stays at 14.
    if (std::fabs(rounded - scaled) == 0.5f) rounded = 2.0f * std::round(scaled * 0.5f); // ...so settle ties to even
    return rounded / 100.0f;
}

// Appended rather than "$" + ...: GCC 12 at -O3 sees a false overlap in literal + temporary.
std::string MoneyText(float v) {
    std::string text = "$";
    text += FormatGeneral(v);
    return text;
}

} // namespace engine
