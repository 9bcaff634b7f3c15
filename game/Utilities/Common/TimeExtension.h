#pragma once
#include "engine/WallClock.h"

#include <cstdint>

namespace Utilities::Common {

class TimeExtension {
public:
    static const engine::DateTime Epoch; // 1970-01-01 00:00:00

    // Whole seconds from Epoch, truncated toward zero. The clock reading is taken as it is: a
    // local time is not converted to UTC first.
    static std::int64_t ConvertToTimestamp(const engine::DateTime& value);
};

} // namespace Utilities::Common
