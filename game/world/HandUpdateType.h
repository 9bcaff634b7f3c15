#pragma once

namespace Tovanix {

// Which close-up a cage's hand is for; the hand itself picks its clip by the call made.
enum class HandUpdateType : int {
    Food = 0,
    Caress = 1,
    Clean_Case = 2,
};

} // namespace Tovanix
