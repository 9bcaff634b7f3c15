// The log file: rotated at its size limit with a fixed number of files kept, and a file that
// cannot be written said once on stderr instead of silently.
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace engine;
namespace fs = std::filesystem;

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "petshop-log-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        Log::SetStderrEnabled(false);
    }
    void TearDown() override {
        Log::SetFile("");
        Log::SetRotation(Log::kDefaultRotateBytes, Log::kDefaultKeptFiles);
        Log::SetStderrEnabled(true);
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(LogFile, RotatesAtItsLimitAndKeepsThreeFiles) {
    const fs::path file = dir_ / "petshop.log";
    Log::SetRotation(4096, 3);
    Log::SetFile(file.string());
    const std::string line(100, 'x');
    for (int i = 0; i < 1000; ++i) Log::Info(line); // about 130 KB in all
    Log::SetFile("");

    int files = 0;
    std::uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
        ++files;
        total += fs::file_size(e.path());
        EXPECT_LE(fs::file_size(e.path()), 4096u + 200u) << e.path();
    }
    EXPECT_EQ(files, 3);
    EXPECT_TRUE(fs::exists(dir_ / "petshop.log.1"));
    EXPECT_TRUE(fs::exists(dir_ / "petshop.log.2"));
    EXPECT_LE(total, 3u * (4096u + 200u));

    // A restart appends to the current file and counts what it already holds.
    const auto before = fs::file_size(file);
    Log::SetFile(file.string());
    for (int i = 0; i < 60; ++i) Log::Info(line);
    Log::SetFile("");
    EXPECT_LT(fs::file_size(file), before + 60 * 130) << "rotated although the old content was counted";
}

TEST_F(LogFile, AFileThatCannotBeOpenedIsSaidOnceOnStderr) {
    // A folder stands where the file should be.
    fs::create_directories(dir_ / "petshop.log");
    testing::internal::CaptureStderr();
    Log::SetFile((dir_ / "petshop.log").string());
    Log::Info("one");
    Log::Info("two");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
    EXPECT_EQ(err.find("cannot be written"), err.rfind("cannot be written")) << "said once: " << err;
}

} // namespace
