#pragma once
// The first-person hand's animations; each name is the animator state that is played.
#include <string_view>

namespace Tovanix {

enum class HandType : int {
    Clean = 0,
    Clean_2 = 1,
    Clear_case = 2,
    GIve_Food = 3,
    Goods_Dog = 4,
    Sweeping = 5,
};

std::string_view HandTypeName(HandType type); // "" outside the enumeration

} // namespace Tovanix
