#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Utilities::Common {

class MiscHelper {
public:
    // pNumberPart: the first number in pStr (an optional sign, digits with an optional decimal
    // point, an optional exponent: "-1.5e3", ".5", "+7"); pStringPart: pStr with every
    // occurrence of that number's text removed. Without a number: empty and pStr. A single
    // left-to-right scan, so long input costs linear time and no stack.
    static void SeparateStringAndNum(std::string_view pStr, std::string& pNumberPart, std::string& pStringPart);

    // The non-empty strings joined by the separator; empty and missing ones are skipped.
    static std::string JoinString(std::string_view seperator, const std::vector<std::optional<std::string>>& strs);
    static std::string JoinString(std::string_view seperator, const std::vector<std::string>& strs);

    // Reverses the text in place by characters: UTF-8 sequences stay whole (invalid bytes are
    // moved one by one).
    static void Reverse(std::string& sb);

    // Hands freed heap memory back to the system where the C library can (glibc's malloc_trim).
    static void CollectGC();
};

} // namespace Utilities::Common
