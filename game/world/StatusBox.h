#pragma once

namespace Tovanix {

// A box's lid.
enum class StatusBox : int {
    Close = 0,
    Open = 1,
};

} // namespace Tovanix
