#pragma once
// The store's own texts (assets/data/store_texts.json): the toasts by id, the lines of the
// day's information strip and the customers' bubble lines. A missing or bad file is an error at start-up; the scene then shows
// placeholder lines rather than nothing.
#include <filesystem>
#include <string>
#include <vector>

namespace scenes {

struct StoreTexts {
    std::vector<std::string> toasts;
    std::vector<std::string> inforLines;
    std::vector<std::string> bubbleLines;

    static constexpr int kToasts = 20;
    static constexpr int kInforLines = 7;
    static constexpr int kBubbleLines = 7;

    // Never fails: a file that is missing, unparsable or short is logged and completed.
    static StoreTexts Load(const std::filesystem::path& path);
    static StoreTexts Parse(const std::string& text, const std::string& source);
    // Only the bubble lines, logged and completed the same way (the customer templates read
    // them on their own).
    static std::vector<std::string> LoadBubbleLines(const std::filesystem::path& path);
    static std::filesystem::path DefaultPath();
};

} // namespace scenes
