/*
 * Stateless helpers for rounding, bit text, angles and distances; the vector forms of rounding and
 * angles apply a scalar function to each component, and distances from or to a missing object give
 * kFar.
 */
#include "game/Utilities/Common/MathExtension.h"

#include "engine/GameObject.h"

#include <cmath>
#include <limits>

namespace Utilities::Common {
namespace {

// Scales, rounds and scales back in double: 1.25 with scale 10 gives 12.5, then 12 (nearbyint
// takes halves to even in the default rounding mode), then 1.2. With scale 0.01, 1234 becomes
// 1200.
float RoundTo(float v, double scale) {
    double scaled = double(v) * scale;
    // NaN and infinities also leave here unchanged.
    if (!std::isfinite(scaled) || std::fabs(scaled) > double(std::numeric_limits<float>::max())) return v;
    double back = std::nearbyint(scaled) / scale;
    return std::isfinite(back) ? float(back) : v;
}

// Greater than every finite distance, so a missing object never beats a present one in a nearest
// search.
constexpr float kFar = std::numeric_limits<float>::infinity();

} // namespace

engine::Vector3 MathExtension::Round(const engine::Vector3& pVector, int pDecimal) {
    // Beyond 10^±38 nothing a float holds changes; the clamp keeps pow finite.
    double scale = std::pow(10.0, double(std::clamp(pDecimal, -38, 38)));
    return {RoundTo(pVector.x, scale), RoundTo(pVector.y, scale), RoundTo(pVector.z, scale)};
}

std::string MathExtension::ToBinary(int val, int bits) {
    bits = std::clamp(bits, 0, 32);
    const std::uint32_t u = std::uint32_t(val);
    std::string out;
    out.reserve(std::size_t(bits) + 3);
    // With val 5 and bits 10 the text is "00 00000101"; with bits 8 it begins with the blank.
    for (int pos = bits; pos >= 1; --pos) { // pos counts the lowest bit as 1
        if (pos == 24 || pos == 16 || pos == 8) out += ' ';
        out += ((u >> (pos - 1)) & 1u) ? '1' : '0';
    }
    return out;
}

float MathExtension::ToPositiveAngle(float angle) {
    if (!(angle < 0.0f)) return angle; // non-negative and NaN
    // Handled before fmod, which would turn an infinity into NaN.
    if (std::isinf(angle)) return 0.0f;
    // For example, -450 leaves -90, which becomes 270 below.
    float r = std::fmod(angle, 360.0f); // (-360, 0]
    if (r < 0.0f) r += 360.0f;
    return r >= 360.0f ? 0.0f : r + 0.0f; // a tiny negative rounds up to 360: that is 0; +0 clears -0
}

engine::Vector3 MathExtension::ToPositiveAngle(const engine::Vector3& angles) {
    return {ToPositiveAngle(angles.x), ToPositiveAngle(angles.y), ToPositiveAngle(angles.z)};
}

float MathExtension::DistanceTo(const engine::GameObject* pRoot, const engine::Vector3& pTarget) {
    return pRoot ? engine::Distance(pRoot->transform()->position(), pTarget) : kFar;
}

float MathExtension::DistanceTo(const engine::Vector3& pRoot, const engine::Vector3& pTarget) {
    return engine::Distance(pRoot, pTarget);
}

float MathExtension::DistanceTo(const engine::GameObject* pRoot, const engine::Component* pTarget) {
    // A component may have no object, so that is tested before its transform is used.
    if (!pRoot || !pTarget || !pTarget->gameObject()) return kFar;
    return engine::Distance(pRoot->transform()->position(), pTarget->transform()->position());
}

} // namespace Utilities::Common
