#pragma once
#include <memory>
#include <type_traits>

namespace Utilities::Common {

class ObjectCopier {
public:
    // A deep copy through T's copy constructor: as deep as T's own copy is (values, strings and
    // containers copy whole; raw pointers inside T stay shared). None for a missing source.
    template <class T>
    static std::unique_ptr<T> Clone(const T* source) {
        static_assert(std::is_copy_constructible_v<T>, "The type must be copyable.");
        if (!source) return nullptr;
        return std::make_unique<T>(*source);
    }
};

} // namespace Utilities::Common
