/*
 * Guards a data directory against a second running copy with a non-blocking flock on a file inside
 * it. Acquire opens the file, tries the lock, then writes its pid for a later loser to report.
 * Only a lock held elsewhere makes it fail; other errors log a warning and let the game start
 * unguarded. The lock lasts as long as the descriptor stays open, and the process-wide functions
 * share one instance behind a mutex.
 */
#include "engine/DataLock.h"

#include "engine/DataPaths.h"
#include "engine/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

constexpr const char* kLockName = "petshop.lock";

// The pid the holder wrote into the file, for the message; empty when it cannot be told.
std::string HolderPid(int fd) {
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string pid(text, size_t(n));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    // "4321\n" gives "4321", while text with anything but digits left in it gives an empty string.
    return pid.find_first_not_of("0123456789") == std::string::npos ? pid : std::string();
}

} // namespace

bool DataLock::Acquire(const std::filesystem::path& dir, std::string& error) {
    if (held() && dir == dir_) return true;
    // Moving to another directory gives up the old lock first, even if the new one then cannot be
    // had.
    Release();
    const std::filesystem::path path = dir / kLockName;
    bool writable = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        writable = false;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); // flock works on a read-only descriptor too
    }
    if (fd < 0) {
        Log::Warning(Str("DataLock: cannot open '", path.string(), "' (", std::strerror(errno),
                         "); not guarding the data directory against a second copy of the game"));
        // True here means go ahead, not that a lock is held.
        return true;
    }
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved at once, because later calls may overwrite errno.
        int err = errno;
        if (err != EWOULDBLOCK) {
            Log::Warning(Str("DataLock: cannot lock '", path.string(), "' (", std::strerror(err),
                             "); not guarding the data directory against a second copy of the game"));
            ::close(fd);
            return true;
        }
        std::string pid = HolderPid(fd);
        ::close(fd);
        error = Str("another copy of the game", pid.empty() ? std::string() : Str(" (process ", pid, ")"),
                    " is using the data directory '", dir.string(), "'; close it first");
        Log::Error(Str("DataLock: ", error));
        return false;
    }
    if (writable) {
        std::string pid = Str(::getpid(), "\n");
        // Done only once the lock is ours, so a losing copy never wipes the holder's pid.
        // Truncating first keeps the tail of a longer old pid from surviving.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size()))
            Log::Debug(Str("DataLock: cannot write the pid into '", path.string(), "'"));
    }
    fd_ = fd;
    dir_ = dir;
    return true;
}

void DataLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_); // drops the flock; the file stays, harmless to the next holder
    fd_ = -1;
    dir_.clear();
}

namespace {
std::mutex processMutex;
DataLock& ProcessLock() {
    // Being static, it keeps the descriptor, and with it the lock, until the process exits.
    static DataLock lock;
    return lock;
}
} // namespace

bool DataLock::AcquireForProcess(std::string& error) {
    std::lock_guard guard(processMutex);
    return ProcessLock().Acquire(DataPaths::Directory(), error);
}

std::filesystem::path DataLock::processDirectory() {
    std::lock_guard guard(processMutex);
    // Also empty after AcquireForProcess returned true without getting a lock.
    return ProcessLock().held() ? ProcessLock().dir_ : std::filesystem::path();
}

} // namespace engine
