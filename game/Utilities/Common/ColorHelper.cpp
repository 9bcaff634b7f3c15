/*
 * Converts colours between hex text, packed 32-bit integers and float vectors, and defines named
 * colours from hex strings. TryHexToColor does the parsing and HexToColor adds a logged fallback.
 * In the other direction Channel does the rounding for both ToHex, which clamps the result, and
 * ColorToInt, which does not.
 */
#include "game/Utilities/Common/ColorHelper.h"

#include "engine/Log.h"

#include <cmath>

namespace Utilities::Common {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Does not check the length, so the caller must know that both characters exist. "7D" gives 7 * 16
// + 13 = 125.
bool HexByte(const std::string& s, std::size_t at, int& out) {
    int hi = HexValue(s[at]), lo = HexValue(s[at + 1]);
    if (hi < 0 || lo < 0) return false;
    out = hi * 16 + lo;
    return true;
}

void EraseAll(std::string& s, std::string_view what) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

// channel * 255, rounded half to even, kept inside int range (NaN reads 0).
std::int64_t Channel(float v) {
    double scaled = double(v) * 255.0;
    if (!(scaled == scaled)) return 0;
    // Bounded before the cast, because converting a double that does not fit the integer type is
    // undefined.
    scaled = std::fmax(-2147483648.0, std::fmin(2147483647.0, scaled));
    return std::int64_t(std::nearbyint(scaled));
}

} // namespace

std::optional<Color> ColorHelper::TryHexToColor(std::string_view pHex) {
    std::string s(pHex);
    EraseAll(s, "0x");
    EraseAll(s, "#");
    int r, g, b, a = 255;
    // The length test comes first and keeps the three reads inside the string. Any length but
    // eight leaves alpha at 255 and ignores characters after the sixth.
    if (s.size() < 6 || !HexByte(s, 0, r) || !HexByte(s, 2, g) || !HexByte(s, 4, b)) return std::nullopt;
    if (s.size() == 8 && !HexByte(s, 6, a)) return std::nullopt;
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f);
}

Color ColorHelper::HexToColor(std::string_view pHex) {
    if (auto c = TryHexToColor(pHex)) return *c;
    engine::Log::Error(engine::Str("ColorHelper: '", pHex, "' is not a hex colour; white used"));
    return Color(1.0f);
}

std::string ColorHelper::ToHex(const Color& pColor) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 3; ++i) {
        std::int64_t v = Channel(pColor[i]);
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        // High half first: 200 splits into 12 and 8 and is written "C8".
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

int ColorHelper::ColorToInt(const Color& c) {
    std::uint32_t packed = (std::uint32_t(Channel(c.r)) << 24) | (std::uint32_t(Channel(c.g)) << 16) |
                           (std::uint32_t(Channel(c.b)) << 8) | std::uint32_t(Channel(c.a));
    // The result is negative once red's top bit is set: opaque white packs to -1.
    return int(packed);
}

Color ColorHelper::IntToColor(int val) {
    // Unsigned, so the shifts bring in zeros and -1 unpacks to 255 in each channel.
    std::uint32_t u = std::uint32_t(val);
    return Color(float((u >> 24) & 255) / 255.0f, float((u >> 16) & 255) / 255.0f, float((u >> 8) & 255) / 255.0f,
                 float(u & 255) / 255.0f);
}

// Six digits each, so alpha is 1. These are computed during start-up, and static initialisers in
// other source files cannot count on them being set.
const Color ColorHelper::CGBlue = HexToColor("#007AA5");
const Color ColorHelper::ElectricBlue = HexToColor("#7DF9FF");
const Color ColorHelper::CGRed = HexToColor("#E03C31");
const Color ColorHelper::BrickRed = HexToColor("#CB4154");
const Color ColorHelper::AcidGreen = HexToColor("#B0BF1A");
const Color ColorHelper::AppleGreen = HexToColor("#8DB600");
const Color ColorHelper::DarkPurple = HexToColor("#301934");
const Color ColorHelper::ElectricPurple = HexToColor("#BF00FF");
const Color ColorHelper::DarkOrange = HexToColor("#FF8C00");
const Color ColorHelper::DeepPink = HexToColor("#FF1493");
const Color ColorHelper::AmaranthPink = HexToColor("#F19CBB");
const Color ColorHelper::AfricanViolet = HexToColor("#B284BE");
const Color ColorHelper::DarkViolet = HexToColor("#9400D3");

} // namespace Utilities::Common
