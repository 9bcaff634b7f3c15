/*
 * Converts rack families to names and back through one table indexed by the enum's number.
 */
#include "game/world/TypeShelves.h"

#include <array>

namespace Tovanix {

namespace {
// Must keep the enumerators' order: Cage is 3, so its name sits at index 3.
constexpr std::array<std::string_view, 5> kNames = {"DryRack", "Fridge", "Null", "Cage", "Freezer"};
}

std::string_view TypeShelvesName(TypeShelves type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < int(kNames.size()) ? kNames[std::size_t(i)] : std::string_view{};
}

std::optional<TypeShelves> TypeShelvesFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<TypeShelves>(i);
    return std::nullopt;
}

} // namespace Tovanix
