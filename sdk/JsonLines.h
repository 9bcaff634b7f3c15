#pragma once
// Appends one JSON object per line to a file in the data directory. Safe from any thread.
#include <nlohmann/json.hpp>

#include <string_view>

namespace sdk {

class JsonLines {
public:
    // `fileName` is a fixed name inside the data directory. A failed write is logged, never thrown.
    static void Append(std::string_view fileName, const nlohmann::json& line);
};

} // namespace sdk
