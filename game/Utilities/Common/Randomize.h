#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace Utilities::Common {

// A weighted pick over the engine's global random source.
class Randomize {
public:
    // Index of the chosen weight; weights at or below 0 are never chosen. With nothing to choose
    // (an empty list, or no positive total) the answer is 0.
    static int GetRandomIndexOfChances(std::span<const float> chances);
    static int GetRandomIndexOfChances(std::span<const int> chances);
    static int GetRandomIndexOfChances(const std::vector<float>& chances) {
        return GetRandomIndexOfChances(std::span<const float>(chances));
    }
    static int GetRandomIndexOfChances(const std::vector<int>& chances) {
        return GetRandomIndexOfChances(std::span<const int>(chances));
    }
};

} // namespace Utilities::Common
