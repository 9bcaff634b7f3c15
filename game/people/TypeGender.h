#pragma once
// A customer's gender: chooses its voice lines and its animator controller.
#include <string_view>

namespace Tovanix {

enum class TypeGender : int {
    Famale = 0,
    Male = 1,
};

std::string_view TypeGenderName(TypeGender gender); // "" outside the enumeration

} // namespace Tovanix
