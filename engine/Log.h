#pragma once
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

// Process-wide logger: stderr plus, once a data directory is known, a log file in it.
class Log {
public:
    static void Write(LogLevel level, std::string_view message);
    static void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
    static void Info(std::string_view m) { Write(LogLevel::Info, m); }
    static void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
    static void Error(std::string_view m) { Write(LogLevel::Error, m); }

    // Lines below this level are dropped (stderr and file alike).
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Mirrors stderr output into this file (appending); empty path closes it. A file that cannot
    // be opened or written is said once on stderr, and logging goes on there.
    static void SetFile(const std::string& path);
    // The file is rotated when it reaches `maxBytes` (0: never): it becomes "<file>.1", the older
    // ones move up, and `keptFiles` files are kept in all, the current one included.
    static constexpr std::size_t kDefaultRotateBytes = 5u << 20;
    static constexpr int kDefaultKeptFiles = 3;
    static void SetRotation(std::size_t maxBytes, int keptFiles);
    // Tests silence stderr but may still want to read what was logged.
    static void SetStderrEnabled(bool enabled);
    // Every line also goes to this hook (tests capture warnings with it); pass nullptr to clear.
    using Hook = void (*)(LogLevel, std::string_view, void* user);
    static void SetHook(Hook hook, void* user);
    // The hook set now (null when none) and its user, for a listener that chains to it.
    static Hook hook(void** user);
};

// Builds a message from streamable parts: Str("money ", 3.5f, " left").
template <class... Args>
std::string Str(const Args&... args) {
    std::ostringstream os;
    (os << ... << args);
    return os.str();
}

} // namespace engine
