#include "engine/Random.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>

#include "engine/Log.h"

namespace engine {
namespace {

std::uint32_t DeviceSeed() {
    try {
        return std::random_device{}();
    } catch (const std::exception& e) {
        // No entropy source: a clock seed still gives a different game each run.
        Log::Warning(Str("Random: random_device unavailable (", e.what(), "); seeding from the clock"));
        return std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

struct RandomState {
    std::mutex mutex;
    std::mutex seedMutex; // guards newSeeds
    std::mt19937 shared{DeviceSeed()};
    std::function<std::uint32_t()> newSeeds;
};

RandomState& State() {
    static RandomState s;
    return s;
}

// 24 random bits over 2^24 - 1: an even grid on [0, 1] that includes both ends exactly.
float UnitValue(std::mt19937& gen) { return float(gen() >> 8) / 16777215.0f; }

} // namespace

void Random::InitState(std::uint32_t seed) {
    std::lock_guard lock(State().mutex);
    State().shared.seed(seed);
}

float Random::Value() {
    std::lock_guard lock(State().mutex);
    return UnitValue(State().shared);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::lock_guard lock(State().mutex);
    std::uniform_int_distribution<std::int64_t> dist(min, std::int64_t{max} - 1);
    return int(dist(State().shared));
}

float Random::Range(float min, float max) {
    float v = min + (max - min) * Value();
    // Rounding in the sum must not step outside the bounds.
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

glm::vec3 Random::InsideUnitSphere() {
    std::lock_guard lock(State().mutex);
    auto& gen = State().shared;
    for (;;) {
        glm::vec3 p(UnitValue(gen) * 2 - 1, UnitValue(gen) * 2 - 1, UnitValue(gen) * 2 - 1);
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

glm::vec2 Random::InsideUnitCircle() {
    std::lock_guard lock(State().mutex);
    auto& gen = State().shared;
    for (;;) {
        glm::vec2 p(UnitValue(gen) * 2 - 1, UnitValue(gen) * 2 - 1);
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

std::mt19937 Random::NewGenerator() {
    // The source itself is called (not a copy), so a stateful source advances; its own lock
    // lets a seed source use Random's shared generator.
    std::lock_guard lock(State().seedMutex);
    return std::mt19937(State().newSeeds ? State().newSeeds() : DeviceSeed());
}

void Random::SetNewGeneratorSeeds(std::function<std::uint32_t()> seeds) {
    std::lock_guard lock(State().seedMutex);
    State().newSeeds = std::move(seeds);
}

} // namespace engine
