#pragma once
#include "engine/Random.h"

#include <array>
#include <cstddef>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace Utilities::Common {

// In-place uniform shuffles. Each call draws from a generator of its own, so two shuffles made
// in the same instant are independent.
class RandomExtension {
public:
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        ShuffleSpan(std::span<T>(list));
    }
    template <class T, std::size_t N>
    static void Shuffle(std::array<T, N>& array) {
        ShuffleSpan(std::span<T>(array));
    }
    template <class T, std::size_t N>
    static void Shuffle(T (&array)[N]) {
        ShuffleSpan(std::span<T>(array));
    }

private:
    // Fisher-Yates from the back: the last position is filled first.
    template <class T>
    static void ShuffleSpan(std::span<T> items) {
        std::size_t n = items.size();
        if (n < 2) return;
        std::mt19937 rng = engine::Random::NewGenerator();
        while (n > 1) {
            std::size_t k = std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
            --n;
            using std::swap;
            swap(items[n], items[k]);
        }
    }
};

} // namespace Utilities::Common
