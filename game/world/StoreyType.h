#pragma once

namespace Tovanix {

// The storey a rack stands on; every rack has the same one and nothing reads it.
enum class StoreyType : int {
    Storey_1 = 0,
};

} // namespace Tovanix
