/*
 * Maps each licence kind to the text that goes into licence keys.
 */
#include "game/world/TypeLicenses.h"

namespace Tovanix {

std::string_view TypeLicensesName(TypeLicenses type) {
    switch (type) {
    case TypeLicenses::Licenses: return "Licenses";
    case TypeLicenses::PetLicenses: return "PetLicenses";
    }
    return {};
}

} // namespace Tovanix
