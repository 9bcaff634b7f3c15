/*
 * Turns a JSON value into one line of text and appends it to a data file, with one mutex for all
 * files so that lines from different threads do not mix.
 */
#include "sdk/JsonLines.h"

#include "engine/DataPaths.h"
#include "engine/Log.h"

#include <fstream>
#include <mutex>

namespace sdk {

void JsonLines::Append(std::string_view fileName, const nlohmann::json& line) {
    static std::mutex mutex;
    std::string text;
    try {
        // Indent -1 keeps the object on one line; invalid UTF-8 is replaced instead of throwing.
        text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& e) {
        engine::Log::Error(engine::Str("sdk: could not write a line to ", fileName, ": ", e.what()));
        return;
    }
    std::lock_guard lock(mutex);
    const auto path = engine::DataPaths::File(fileName);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (out) out << text << '\n';
    if (!out) engine::Log::Error(engine::Str("sdk: could not append to ", path.string()));
}

} // namespace sdk
