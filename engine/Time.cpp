/*
 * Answers clock queries from the TimeState of the current engine, fetched anew through T() on each
 * call, so an engine must exist. During a fixed step the scaled time and delta switch to their
 * fixed counterparts, while the unscaled and realtime values do not. The two setters check their
 * input and write straight to that state.
 */
#include "engine/Time.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <cmath>

namespace engine {
namespace {
TimeState& T() { return Engine::Current()->time(); }
} // namespace

float Time::deltaTime() { return T().inFixed ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
float Time::time() { return float(T().inFixed ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().inFixed ? T().fixedTime : T().time; }
float Time::unscaledTime() { return float(T().unscaledTime); }
double Time::unscaledTimeAsDouble() { return T().unscaledTime; }
float Time::realtimeSinceStartup() { return float(T().realtime); }
double Time::realtimeSinceStartupAsDouble() { return T().realtime; }
float Time::timeScale() { return T().timeScale; }
std::int64_t Time::frameCount() { return T().frameCount; }
bool Time::inFixedTimeStep() { return T().inFixed; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }

void Time::SetTimeScale(float scale) {
    // NaN is not below zero by comparison, so the finite check is needed as well; a scale of 0 is
    // accepted.
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::Warning(Str("time scale ", scale, " refused; it stays ", T().timeScale));
        return;
    }
    T().timeScale = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0001f) {
        Log::Warning(Str("fixed step ", seconds, " refused"));
        return;
    }
    T().fixedDeltaTime = seconds;
}

} // namespace engine
