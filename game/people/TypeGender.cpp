/*
 * Maps a gender value to its exact enumerator spelling through a switch.
 */
#include "game/people/TypeGender.h"

namespace Tovanix {

std::string_view TypeGenderName(TypeGender gender) {
    switch (gender) {
    case TypeGender::Famale: return "Famale";
    case TypeGender::Male: return "Male";
    }
    return {};
}

} // namespace Tovanix
