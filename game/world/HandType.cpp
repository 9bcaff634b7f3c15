/*
 * Supplies the state names that Hand::SetObj looks up in the animator, so the spelling, GIve_Food
 * included, must match the animator's states.
 */
#include "game/world/HandType.h"

namespace Tovanix {

std::string_view HandTypeName(HandType type) {
    switch (type) {
    case HandType::Clean: return "Clean";
    case HandType::Clean_2: return "Clean_2";
    case HandType::Clear_case: return "Clear_case";
    case HandType::GIve_Food: return "GIve_Food";
    case HandType::Goods_Dog: return "Goods_Dog";
    case HandType::Sweeping: return "Sweeping";
    }
    return {};
}

} // namespace Tovanix
