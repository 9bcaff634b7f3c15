/*
 * Runs the data directory lock through contention, through the sudden death of its holder and
 * through its process-wide form. Each test works in its own temporary directory, made by the
 * fixture. Rivals are either two lock objects in one process or a forked child. Being held is what
 * counts, not the presence of petshop.lock, which may stay on disk while the directory is free to
 * take.
 */
#include "engine/DataLock.h"

#include "engine/DataPaths.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using engine::DataLock;
using engine::DataPaths;

class DataLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable string, and dir_ can be set
        // only afterwards.
        std::string pattern = (fs::temp_directory_path() / "petshop-lock-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        DataPaths::SetOverride({});
        fs::remove_all(dir_);
    }
    fs::path dir_;
    testsupport::LogCapture log_;
};

TEST_F(DataLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    DataLock first, second; // separate open file descriptions, as two processes would have
    std::string error;
    ASSERT_TRUE(first.Acquire(dir_, error));
    EXPECT_TRUE(first.held());

    EXPECT_FALSE(second.Acquire(dir_, error));
    EXPECT_FALSE(second.held());
    EXPECT_NE(error.find(dir_.string()), std::string::npos) << error;
    EXPECT_NE(error.find(std::to_string(getpid())), std::string::npos) << error;
    EXPECT_TRUE(log_.Contains("another copy of the game"));

    first.Release();
    error.clear();
    EXPECT_TRUE(second.Acquire(dir_, error)) << error;
    EXPECT_TRUE(fs::exists(dir_ / "petshop.lock"));
}

TEST_F(DataLockTest, KilledHolderDoesNotBlockTheNextStart) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        DataLock lock;
        std::string error;
        char ok = lock.Acquire(dir_, error) ? 'y' : 'n';
        // _exit leaves the child without running the cleanup it copied from the parent, such as
        // the TearDown that deletes dir_.
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        pause(); // until killed
        _exit(0);
    }
    // With the parent's write end closed, a child that dies before writing makes read() return 0
    // instead of blocking forever.
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 'y');

    DataLock lock;
    std::string error;
    EXPECT_FALSE(lock.Acquire(dir_, error));
    EXPECT_NE(error.find(std::to_string(pid)), std::string::npos) << error;

    kill(pid, SIGKILL);
    int status = 0;
    // Once this returns the child has ended and its descriptors are closed, so the lock is free.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(fs::exists(dir_ / "petshop.lock")); // left behind, and harmless
    error.clear();
    EXPECT_TRUE(lock.Acquire(dir_, error)) << error;
}

TEST_F(DataLockTest, ProcessLockGuardsTheDataDirectory) {
    DataPaths::SetOverride(dir_);
    std::string error;
    ASSERT_TRUE(DataLock::AcquireForProcess(error)) << error;
    EXPECT_TRUE(DataLock::AcquireForProcess(error)) << "asking again in the same process is fine";
    DataLock other;
    EXPECT_FALSE(other.Acquire(dir_, error));

    // Another data directory moves the process lock along and frees this one.
    fs::path next = dir_ / "next";
    fs::create_directory(next);
    DataPaths::SetOverride(next);
    EXPECT_TRUE(DataLock::AcquireForProcess(error)) << error;
    EXPECT_TRUE(other.Acquire(dir_, error)) << error;
    // The process lock now holds next, so a second lock object is refused there.
    EXPECT_FALSE(DataLock().Acquire(next, error));
}

} // namespace
