#pragma once
// Readable parameterised test names from a case label ("triggers are hit" -> "triggers_are_hit").
#include <cctype>
#include <string>

namespace testsupport {

inline std::string CaseName(std::string text) {
    for (char& ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return text;
}

} // namespace testsupport
