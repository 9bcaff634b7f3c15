#include "game/Utilities/Common/TimeExtension.h"

namespace Utilities::Common {

const engine::DateTime TimeExtension::Epoch = engine::DateTime::FromUnixMilliseconds(0);

std::int64_t TimeExtension::ConvertToTimestamp(const engine::DateTime& value) {
    return (value.UnixMilliseconds() - Epoch.UnixMilliseconds()) / 1000; // C++ division truncates toward zero
}

} // namespace Utilities::Common
