#include "engine/JsonListText.h"

namespace engine::json_detail {

namespace {
constexpr std::string_view kIndent = "    "; // JsonUtility's pretty text indents by four
} // namespace

std::string AsListMember(const std::string& elementText) {
    // Inside a top-level list an element sits two levels deep. A line break in the text is always
    // one between members: strings in it carry theirs escaped.
    std::string out;
    out.reserve(elementText.size() + elementText.size() / 4);
    out.append(kIndent).append(kIndent);
    std::size_t from = 0;
    for (std::size_t nl; (nl = elementText.find('\n', from)) != std::string::npos; from = nl + 1)
        out.append(elementText, from, nl + 1 - from).append(kIndent).append(kIndent);
    out.append(elementText, from);
    return out;
}

bool SpliceList(std::string& recordText, const char* field, const std::vector<const std::string*>& elements) {
    // A top-level member starts its own line after one indent; no string can hold a raw line break.
    const std::string marker = std::string("\n") + std::string(kIndent) + "\"" + field + "\": []";
    const std::size_t at = recordText.find(marker);
    if (at == std::string::npos || recordText.find(marker, at + 1) != std::string::npos) return false;
    if (elements.empty()) return true;
    std::size_t size = 0;
    for (const std::string* e : elements) size += e->size() + 2;
    std::string list;
    list.reserve(size + 16);
    list += "[\n";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) list += ",\n";
        list += *elements[i];
    }
    list += "\n";
    list += kIndent;
    list += "]";
    recordText.replace(at + marker.size() - 2, 2, list);
    return true;
}

} // namespace engine::json_detail
