/*
 * Sends each message to an optional hook, to stderr and to an optional file that is rotated by
 * size. All settings live in one process-wide state behind one mutex, which Write holds from start
 * to finish, so lines from different threads do not mix. File trouble is reported on stderr once
 * per outage.
 */
#include "engine/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    LogLevel level = LogLevel::Info;
    bool toStderr = true;
    std::FILE* file = nullptr;
    std::string path;
    long fileBytes = 0;
    std::size_t rotateBytes = Log::kDefaultRotateBytes;
    int keptFiles = Log::kDefaultKeptFiles;
    bool writeFailed = false; // said once on stderr; a later good write clears it
    Log::Hook hook = nullptr;
    void* hookUser = nullptr;
};

// Built on first call, so logging already works during static initialisation.
LogState& State() {
    static LogState s;
    return s;
}

const char* LevelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    default: return "?";
    }
}
// The file goes to "<path>.1", that one to "<path>.2", ..., the oldest is dropped; a fresh file starts.
void Rotate(LogState& s) {
    // Renames run from the oldest down so that each target name is free. With 3 files kept: .2 is
    // deleted, .1 becomes .2, the current file becomes .1.
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    std::error_code ec;
    const std::string& p = s.path;
    std::filesystem::remove(p + "." + std::to_string(s.keptFiles - 1), ec);
    for (int i = s.keptFiles - 2; i >= 1; --i)
        std::filesystem::rename(p + "." + std::to_string(i), p + "." + std::to_string(i + 1), ec);
    if (s.keptFiles > 1) std::filesystem::rename(p, p + ".1", ec);
    else std::filesystem::remove(p, ec);
    s.file = std::fopen(p.c_str(), "a");
    s.fileBytes = 0;
}

// Prints directly because the caller holds the mutex and Write would lock it again. It ignores
// toStderr.
void WriteFailed(LogState& s, const char* why) {
    if (s.writeFailed) return;
    s.writeFailed = true;
    std::fprintf(stderr, "[error] the log file '%s' cannot be written (%s); logging to stderr only\n",
                 s.path.c_str(), why);
}

} // namespace

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Runs before the level filter, so the hook also sees lines dropped below. The mutex is held:
    // a hook must not call back into Log.
    if (s.hook) s.hook(level, message, s.hookUser);
    if (level < s.level) return;
    if (s.toStderr) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(message.size()), message.data());
    if (s.path.empty()) return;
    // Checked before writing, so a file may pass the limit by its last line.
    if (s.file && s.rotateBytes > 0 && std::size_t(s.fileBytes) >= s.rotateBytes) Rotate(s);
    // Still null after a failed open; SetFile has to be called again to retry.
    if (!s.file) {
        WriteFailed(s, "it cannot be opened");
        return;
    }
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    int n = std::fprintf(s.file, "%s [%s] %.*s\n", stamp, LevelName(level), int(message.size()), message.data());
    // Flushing each line brings a full disk to light here and keeps the line if the process dies.
    if (n < 0 || std::fflush(s.file) != 0) {
        std::clearerr(s.file);
        WriteFailed(s, "a write failed; is the disk full?");
        return;
    }
    s.fileBytes += n;
    s.writeFailed = false;
}

void Log::SetLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().level = level;
}

LogLevel Log::Level() {
    std::lock_guard lock(State().mutex);
    return State().level;
}

void Log::SetFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path = path;
    s.writeFailed = false;
    s.fileBytes = 0;
    if (path.empty()) return;
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) {
        WriteFailed(s, "it cannot be opened");
        return;
    }
    // Counts what earlier runs left in the file towards the rotation limit.
    std::fseek(s.file, 0, SEEK_END);
    s.fileBytes = std::ftell(s.file);
}

void Log::SetRotation(std::size_t maxBytes, int keptFiles) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.rotateBytes = maxBytes;
    // The current file counts as one, hence the minimum.
    s.keptFiles = keptFiles < 1 ? 1 : keptFiles;
}

void Log::SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().toStderr = enabled;
}

void Log::SetHook(Hook hook, void* user) {
    // Both change under one lock, so Write cannot pair a new hook with the old user.
    std::lock_guard lock(State().mutex);
    State().hook = hook;
    State().hookUser = user;
}

Log::Hook Log::hook(void** user) {
    std::lock_guard lock(State().mutex);
    if (user) *user = State().hookUser;
    return State().hook;
}

} // namespace engine
