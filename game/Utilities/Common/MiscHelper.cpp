#include "game/Utilities/Common/MiscHelper.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Utilities::Common {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t DigitsFrom(std::string_view s, std::size_t i) {
    std::size_t j = i;
    while (j < s.size() && IsDigit(s[j])) ++j;
    return j - i;
}

// Length of the number that starts exactly at `i`, 0 when none does. Matches what the pattern
// [-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)? takes at that position: digits, then a point only
// when a digit follows it, then an exponent only when it has digits.
std::size_t NumberAt(std::string_view s, std::size_t i) {
    std::size_t j = i;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    std::size_t whole = DigitsFrom(s, j);
    j += whole;
    if (j + 1 < s.size() && s[j] == '.' && IsDigit(s[j + 1])) {
        j += 1 + DigitsFrom(s, j + 1);
    } else if (whole == 0) {
        return 0;
    }
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '-' || s[k] == '+')) ++k;
        std::size_t exp = DigitsFrom(s, k);
        if (exp > 0) j = k + exp;
    }
    return j - i;
}

std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

void MiscHelper::SeparateStringAndNum(std::string_view pStr, std::string& pNumberPart, std::string& pStringPart) {
    pNumberPart.clear();
    for (std::size_t i = 0; i < pStr.size(); ++i) {
        if (std::size_t n = NumberAt(pStr, i)) {
            pNumberPart.assign(pStr.substr(i, n));
            break;
        }
    }
    if (pNumberPart.empty()) {
        pStringPart.assign(pStr);
        return;
    }
    // Every non-overlapping occurrence of that text, left to right.
    std::string rest;
    rest.reserve(pStr.size());
    std::size_t from = 0;
    for (std::size_t at = pStr.find(pNumberPart); at != std::string_view::npos; at = pStr.find(pNumberPart, from)) {
        rest.append(pStr.substr(from, at - from));
        from = at + pNumberPart.size();
    }
    rest.append(pStr.substr(from));
    pStringPart = std::move(rest);
}

std::string MiscHelper::JoinString(std::string_view seperator, const std::vector<std::optional<std::string>>& strs) {
    std::string out;
    bool any = false;
    for (const auto& s : strs) {
        if (!s || s->empty()) continue;
        if (any) out += seperator;
        out += *s;
        any = true;
    }
    return out;
}

std::string MiscHelper::JoinString(std::string_view seperator, const std::vector<std::string>& strs) {
    std::string out;
    bool any = false;
    for (const auto& s : strs) {
        if (s.empty()) continue;
        if (any) out += seperator;
        out += s;
        any = true;
    }
    return out;
}

void MiscHelper::Reverse(std::string& sb) {
    // Reverse every whole character in place first, then the bytes of the text: each character
    // ends up reversed twice, that is intact.
    for (std::size_t i = 0; i < sb.size();) {
        std::size_t n = Utf8Length(static_cast<unsigned char>(sb[i]));
        bool whole = i + n <= sb.size();
        for (std::size_t k = 1; whole && k < n; ++k) whole = IsContinuation(static_cast<unsigned char>(sb[i + k]));
        if (!whole) n = 1;
        std::reverse(sb.begin() + std::ptrdiff_t(i), sb.begin() + std::ptrdiff_t(i + n));
        i += n;
    }
    std::reverse(sb.begin(), sb.end());
}

void MiscHelper::CollectGC() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace Utilities::Common
