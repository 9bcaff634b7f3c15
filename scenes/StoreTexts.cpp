/*
 * Reads the store's three text lists out of a JSON file and brings each up to its fixed length.
 * Load hands the file's contents to Parse, where ReadList copies one list at a time and Complete
 * then tops it up; LoadBubbleLines takes the same two steps for a single list. A file that cannot
 * be opened or parsed is logged, and the lists still come out long enough to index.
 */
#include "scenes/StoreTexts.h"

#include "engine/Log.h"
#include "game/world/DataPriceGoods.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace scenes {

namespace {

// Only tops up: a longer list keeps its extra entries. With 5 of 7 under inforLines, the loop
// appends "(inforLines 5)" and "(inforLines 6)", each numbered by the index it fills.
void Complete(std::vector<std::string>& list, int count, const char* what, const std::string& source) {
    if (int(list.size()) >= count) return;
    engine::Log::Error(engine::Str(source, ": ", what, " has ", list.size(), " of ", count,
                                   " entries; the rest show placeholders"));
    while (int(list.size()) < count) list.push_back(engine::Str("(", what, " ", list.size(), ")"));
}

// Appends to `out`, which the callers pass in empty, so out.size() is also the index of the entry
// being read.
bool ReadList(const nlohmann::json& doc, const char* key, std::vector<std::string>& out, const std::string& source) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) {
        engine::Log::Error(engine::Str(source, ": \"", key, "\" is missing or not a list"));
        return false;
    }
    for (const auto& entry : *it) {
        if (!entry.is_string()) {
            engine::Log::Error(engine::Str(source, ": \"", key, "\" entry ", out.size(), " is not a text"));
            // A blank holds the place of an entry that is not a text, so later ones keep their
            // index: ["a", 5, "c"] becomes "a", "", "c". Complete counts the blank as present.
            out.emplace_back();
            continue;
        }
        out.push_back(entry.get<std::string>());
    }
    return true;
}

} // namespace

StoreTexts StoreTexts::Parse(const std::string& text, const std::string& source) {
    StoreTexts t;
    // With exceptions off, bad JSON comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::Error(source + ": not a JSON object");
    } else {
        ReadList(doc, "toasts", t.toasts, source);
        ReadList(doc, "inforLines", t.inforLines, source);
        ReadList(doc, "bubbleLines", t.bubbleLines, source);
    }
    Complete(t.toasts, kToasts, "toasts", source);
    Complete(t.inforLines, kInforLines, "inforLines", source);
    Complete(t.bubbleLines, kBubbleLines, "bubbleLines", source);
    return t;
}

std::vector<std::string> StoreTexts::LoadBubbleLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    if (!in) {
        engine::Log::Error("store texts: cannot open " + path.string() + " for the bubble lines");
    } else {
        std::stringstream buffer;
        buffer << in.rdbuf();
        nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) engine::Log::Error(path.string() + ": not a JSON object");
        else ReadList(doc, "bubbleLines", lines, path.string());
    }
    Complete(lines, kBubbleLines, "bubbleLines", path.string());
    return lines;
}

StoreTexts StoreTexts::Load(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        engine::Log::Error("store texts: cannot open " + path.string());
        return Parse("", path.string());
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), path.string());
}

std::filesystem::path StoreTexts::DefaultPath() {
    return Tovanix::DataPriceGoods::DefaultPath().parent_path() / "store_texts.json";
}

} // namespace scenes
