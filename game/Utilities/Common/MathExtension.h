#pragma once
#include "engine/Math.h"

#include <string>

namespace engine {
class Component;
class GameObject;
} // namespace engine

namespace Utilities::Common {

class MathExtension {
public:
    static int Sign(int x) { return (x > 0) - (x < 0); }
    static int Sign(float x) { return (x > 0.0f) - (x < 0.0f); } // NaN: 0

    // Each component to pDecimal decimals, halves to even. A component the scaling would push
    // past float range is left as it is.
    static engine::Vector3 Round(const engine::Vector3& pVector, int pDecimal);

    // The lowest `bits` bits (clamped to 0..32), highest first, with a blank before the digits
    // of bit positions 24, 16 and 8 (counting the lowest bit as 1).
    static std::string ToBinary(int val, int bits);

    // Negative angles are brought into [0, 360); 360 and more are left alone. -inf gives 0,
    // NaN stays NaN.
    static float ToPositiveAngle(float angle);
    static engine::Vector3 ToPositiveAngle(const engine::Vector3& angles);

    // Straight-line distance between world positions; a missing object is infinitely far.
    static float DistanceTo(const engine::GameObject* pRoot, const engine::Vector3& pTarget);
    static float DistanceTo(const engine::Vector3& pRoot, const engine::Vector3& pTarget);
    static float DistanceTo(const engine::GameObject* pRoot, const engine::Component* pTarget);
};

} // namespace Utilities::Common
