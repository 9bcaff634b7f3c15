#include "engine/Ease.h"

#include <cmath>

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
} // namespace

float Evaluate(Ease ease, float t) {
    // The ends are returned as such so a finished tween lands exactly on its value.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float u = 1.0f - t;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - u * u;
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * kPi));
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - u * u * u;
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
    case Ease::InBack: return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: return 1.0f - u * u * ((kBack + 1.0f) * u - kBack);
    case Ease::InOutBack: {
        // Each half is the Back curve squeezed into half the time, the second mirrored.
        float s = kBackInOut;
        if (t < 0.5f) {
            float a = 2.0f * t;
            return 0.5f * a * a * ((s + 1.0f) * a - s);
        }
        float b = 2.0f * u;
        return 1.0f - 0.5f * b * b * ((s + 1.0f) * b - s);
    }
    }
    return t;
}

} // namespace engine
