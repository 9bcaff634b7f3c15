#pragma once
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Utilities::Common {

// Colours are engine colours: glm::vec4 r, g, b, a in 0..1.
using Color = glm::vec4;

class ColorHelper {
public:
    // "#RRGGBB", "RRGGBBAA", "0xRRGGBB"...: every "0x" and "#" is dropped, then red, green, blue
    // and (when exactly eight characters remain) alpha are read as hex bytes.
    static std::optional<Color> TryHexToColor(std::string_view pHex);
    // As TryHexToColor; text without six hex digits is logged and gives opaque white.
    static Color HexToColor(std::string_view pHex);
    // "RRGGBB", upper case, no alpha; channels rounded half to even and clamped to 0..255.
    static std::string ToHex(const Color& pColor);
    // r << 24 | g << 16 | b << 8 | a, each channel * 255 rounded half to even, not clamped
    // (bits of an out-of-range channel spill into its neighbour, as the packing implies).
    static int ColorToInt(const Color& c);
    static Color IntToColor(int val);

    static const Color CGBlue, ElectricBlue, CGRed, BrickRed, AcidGreen, AppleGreen, DarkPurple, ElectricPurple,
        DarkOrange, DeepPink, AmaranthPink, AfricanViolet, DarkViolet;
};

} // namespace Utilities::Common
