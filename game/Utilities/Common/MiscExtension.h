#pragma once
#include <utility>

namespace Utilities::Common {

// Null-safe calls of optional callbacks (std::function or anything testable as bool).
class MiscExtension {
public:
    template <class Callback, class... Args>
    static void Raise(const Callback& callback, Args&&... args) {
        if (callback) callback(std::forward<Args>(args)...);
    }
};

} // namespace Utilities::Common
