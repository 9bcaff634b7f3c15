#pragma once
#include <cstdint>

namespace engine {

// The frame clock as scripts see it. Values are those of the current frame; inside a fixed
// step, deltaTime() is the fixed step.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();             // scaled seconds since start, at the start of this frame
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float realtimeSinceStartup(); // headless runs count it from the simulated frame steps
    static double realtimeSinceStartupAsDouble();
    static float timeScale();
    static std::int64_t frameCount();
    static bool inFixedTimeStep();

    static void SetTimeScale(float scale); // negative or non-finite values are refused
    static void SetFixedDeltaTime(float seconds);
    static float maximumDeltaTime(); // a long hitch is cut to this before it reaches the game
};

// Internal clock state the engine advances once per frame.
struct TimeState {
    double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0, fixedAccumulator = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0.02f, timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::int64_t frameCount = 0;
    bool inFixed = false;
};

} // namespace engine
