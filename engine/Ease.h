#pragma once

namespace engine {

// Curves a tween's progress. The Back family overshoots by the usual 1.70158.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InSine,
    OutSine,
    InOutSine,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    Default = OutQuad, // what a tween uses unless told otherwise
};

// Eased progress for t in [0, 1]; t is clamped, NaN counts as 0, and both ends are exact.
// Back curves leave [0, 1] in between.
float Evaluate(Ease ease, float t);

} // namespace engine
