#pragma once
// The two kinds of licence. The names are part of the stored licence keys.
#include <string_view>

namespace Tovanix {

enum class TypeLicenses : int {
    Licenses = 0,    // goods
    PetLicenses = 1, // pets
};

std::string_view TypeLicensesName(TypeLicenses type); // "" outside the enumeration

} // namespace Tovanix
