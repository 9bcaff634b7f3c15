#include "game/Utilities/Common/Randomize.h"

#include "engine/Random.h"

#include <cmath>
#include <cstdint>

namespace Utilities::Common {

int Randomize::GetRandomIndexOfChances(std::span<const float> chances) {
    float total = 0.0f;
    for (float c : chances) total += c;
    // A non-positive (or non-finite) total leaves nothing to draw from.
    if (!(total > 0.0f) || !std::isfinite(total)) return 0;
    float r = engine::Random::Range(0.0f, total); // maximum included
    float sum = 0.0f;
    for (std::size_t i = 0; i < chances.size(); ++i) {
        if (chances[i] <= 0.0f) continue;
        sum += chances[i];
        if (r < sum) return int(i);
    }
    return 0;
}

int Randomize::GetRandomIndexOfChances(std::span<const int> chances) {
    std::int64_t total = 0;
    for (int c : chances) total += c;
    if (total <= 0) return 0;
    // Clamp a total beyond int range: the draw is over int.
    int top = total > INT32_MAX ? INT32_MAX : int(total);
    int r = engine::Random::Range(0, top); // maximum excluded
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < chances.size(); ++i) {
        if (chances[i] <= 0) continue;
        sum += chances[i];
        if (r < sum) return int(i);
    }
    return 0;
}

} // namespace Utilities::Common
