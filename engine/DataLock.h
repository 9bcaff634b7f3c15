#pragma once
#include <filesystem>
#include <string>

namespace engine {

// Keeps a second copy of the game off a data directory in use: both would load the same prefs and each flush
// would overwrite the other's progress. An flock(2) on "petshop.lock" in the directory; the kernel drops it when
// the holder exits or is killed, so a lock file left behind never blocks anyone.
class DataLock {
public:
    DataLock() = default;
    ~DataLock() { Release(); }
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;

    // False, with `error` for the player, when another process holds the directory. A directory that cannot
    // hold a lock file (read-only) is logged and let through: nothing can be saved there anyway.
    bool Acquire(const std::filesystem::path& dir, std::string& error);
    void Release();
    bool held() const { return fd_ >= 0; }

    // The lock on DataPaths::Directory(), held until the process ends. Call once at start-up, before the
    // prefs are opened; on false, show `error` and exit.
    static bool AcquireForProcess(std::string& error);
    // The directory AcquireForProcess holds, empty before (or without) it: what this process may keep
    // its own caches in.
    static std::filesystem::path processDirectory();

private:
    int fd_ = -1;
    std::filesystem::path dir_;
};

} // namespace engine
