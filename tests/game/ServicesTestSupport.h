#pragma once
// Shared set-up of the services tests: a harness on a fresh data directory, a fixed wall clock,
// every static of the services layer and every stand-in back to what a new process starts with,
// and the log captured.
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "game/services/AdsController.h"
#include "game/services/Config.h"
#include "game/services/MainThreadDispatcher.h"
#include "game/services/PopupGDPR.h"
#include "game/services/RemoteConfigService.h"
#include "sdk/Analytics.h"
#include "sdk/Attribution.h"
#include "sdk/InSceneAds.h"
#include "sdk/Notifications.h"
#include "sdk/Pump.h"
#include "sdk/RemoteConfig.h"
#include "sdk/Review.h"
#include "sdk/UrlOpener.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace services_test {

inline engine::DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    auto t = engine::DateTime::FromCivil(y, mo, d, h, mi, s);
    EXPECT_TRUE(t.has_value());
    return t.value_or(engine::DateTime{});
}

// Collects log lines from any thread.
class LogCapture {
public:
    LogCapture() { engine::Log::SetHook(&LogCapture::Hook, this); }
    ~LogCapture() { engine::Log::SetHook(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines(engine::LogLevel atLeast = engine::LogLevel::Debug) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (auto& [level, text] : lines_)
            if (level >= atLeast) out.push_back(text);
        return out;
    }
    bool Contains(const std::string& part, engine::LogLevel atLeast = engine::LogLevel::Debug) const {
        for (const auto& l : Lines(atLeast))
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& l : Lines())
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    static void Hook(engine::LogLevel level, std::string_view text, void* user) {
        auto* self = static_cast<LogCapture*>(user);
        std::lock_guard lock(self->mutex_);
        self->lines_.emplace_back(level, std::string(text));
    }
    mutable std::mutex mutex_;
    std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

inline void ResetServices() {
    Config::ResetStatics();
    AdsController::ResetStatics();
    RemoteConfigService::ResetInstance();
    MainThreadDispatcher::ClearQueue();
    sdk::Pump::Clear();
    sdk::Analytics::Reset();
    sdk::Attribution::Reset();
    sdk::RemoteConfig::Reset();
    sdk::Notifications::Reset();
    sdk::Review::Reset();
    sdk::UrlOpener::Reset();
    sdk::InSceneAds::Reset();
}

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        engine::Log::SetStderrEnabled(false);
        ResetServices();
        clock = std::make_shared<engine::FixedClock>(At(2024, 5, 14, 10, 0, 0), 0);
        engine::WallClock::SetSource(clock);
        harness = std::make_unique<engine::Harness>();
        // These suites play a player who agreed to data collection; the consent suites take it back.
        engine::PlayerPrefs::SetInt(PopupGDPR::kConsentAnswerKey, PopupGDPR::kAgree);
        engine::PlayerPrefs::Save();
    }
    ~ServicesTest() override {
        harness.reset();
        engine::WallClock::SetSource(nullptr);
        ResetServices();
        engine::Log::SetStderrEnabled(true);
    }

    // Local time `local` at `offsetMinutes` from UTC.
    void SetLocal(engine::DateTime local, int offsetMinutes = 0) {
        clock->Set(local.AddMinutes(-offsetMinutes), offsetMinutes);
    }
    // A new launch on the same data directory: what a quit and a restart of the program would see.
    void Relaunch() {
        harness->Restart();
        Config::ResetStatics();
        AdsController::ResetStatics();
        RemoteConfigService::ResetInstance();
        MainThreadDispatcher::ClearQueue();
        sdk::Pump::Clear();
        sdk::Attribution::Reset();
        sdk::RemoteConfig::Reset();
        sdk::Notifications::Reset();
    }
    void Frames(int n) { harness->Frames(n); }

    LogCapture log;
    std::shared_ptr<engine::FixedClock> clock;
    std::unique_ptr<engine::Harness> harness;
};

} // namespace services_test
