/*
 * Gives each test its own harness, collects log lines for searching and moves time on by frames.
 * The constructor points the global log hook at this object and empties the pump; the destructor
 * removes the hook before the members it writes to are destroyed.
 */
#pragma once
// A harness on a fresh data directory with quiet logs, for the stand-in tests.
#include "engine/Harness.h"
#include "engine/Log.h"
#include "sdk/Pump.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace sdk_test {

class SdkTest : public ::testing::Test {
protected:
    SdkTest() {
        engine::Log::SetStderrEnabled(false);
        // Lines logged while the harness was being built came before this and are not collected.
        engine::Log::SetHook(&SdkTest::Hook, this);
        sdk::Pump::Clear();
    }
    ~SdkTest() override {
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }
    bool Logged(const std::string& part) {
        std::lock_guard lock(mutex_);
        for (const auto& l : lines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void Frames(int n) { harness.Frames(n); }

    engine::Harness harness;

private:
    static void Hook(engine::LogLevel, std::string_view text, void* user) {
        auto* self = static_cast<SdkTest*>(user);
        std::lock_guard lock(self->mutex_);
        self->lines_.emplace_back(text);
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace sdk_test
