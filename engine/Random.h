#pragma once
// The game's random numbers: one shared generator for gameplay rolls, plus a seam for code that
// wants a fresh generator of its own (shuffles) so tests can make those reproducible too.
#include <cstdint>
#include <functional>
#include <random>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Random {
public:
    // Reseeds the shared generator; until called it is seeded from std::random_device.
    static void InitState(std::uint32_t seed);

    // [0, 1], both ends included.
    static float Value();
    // [min, max): max is excluded; returns min when max <= min.
    static int Range(int min, int max);
    // min + (max - min) * Value(): both ends included, and swapped bounds work the same way.
    static float Range(float min, float max);
    // A uniform point inside (or on) the unit sphere / circle.
    static glm::vec3 InsideUnitSphere();
    static glm::vec2 InsideUnitCircle();

    // A new generator, independent of the shared one: seeded from std::random_device unless
    // SetNewGeneratorSeeds supplied the seeds (nullptr restores random_device).
    static std::mt19937 NewGenerator();
    static void SetNewGeneratorSeeds(std::function<std::uint32_t()> seeds);
};

} // namespace engine
