/*
 * Keeps a copy of each engine log message of warning level or above so a test can search them. The
 * constructor gives the global hook this object's address, and the destructor clears it.
 */
#pragma once
// Collects the warnings and errors logged while it lives, and keeps stderr quiet meanwhile.
#include "engine/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::Log::SetStderrEnabled(false);
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                if (level >= engine::LogLevel::Warning) static_cast<LogCapture*>(self)->lines.emplace_back(m);
            },
            this);
    }
    ~LogCapture() {
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }
    // The hook points at one object; a copy would receive nothing, and its destructor would remove
    // the hook early.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(std::string_view part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

} // namespace testsupport
