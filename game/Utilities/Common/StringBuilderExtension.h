#pragma once
#include <string>

namespace Utilities::Common {

class StringBuilderExtension {
public:
    // Empties the text and releases its buffer.
    static std::string& Clear(std::string& pBuilder) {
        std::string().swap(pBuilder);
        return pBuilder;
    }
};

} // namespace Utilities::Common
