#pragma once
// The family of racks a box's goods may go onto; a box only unpacks onto a fixture of its own
// family. Stored as its number inside catalogue copies.
#include <optional>
#include <string_view>

namespace Tovanix {

enum class TypeShelves : int {
    DryRack = 0,
    Fridge = 1,
    Null = 2,
    Cage = 3,
    Freezer = 4,
};

std::string_view TypeShelvesName(TypeShelves type); // "" outside the enumeration
std::optional<TypeShelves> TypeShelvesFromName(std::string_view name);

} // namespace Tovanix
