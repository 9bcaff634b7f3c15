#pragma once
// The game scene as it ships, for tests: every scene registered, a fixed local date, errors
// collected so a test can tell a clean run from one that only looked right.
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/WallClock.h"
#include "game/services/SplashScene.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gametest {

class RealStoreTest : public ::testing::Test {
protected:
    RealStoreTest() {
        scenes::RegisterAll();
        engine::Log::SetStderrEnabled(false);
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                if (level >= engine::LogLevel::Error) static_cast<RealStoreTest*>(self)->errors.emplace_back(m);
            },
            this);
        engine::WallClock::SetSource(
            std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0));
    }
    ~RealStoreTest() override {
        engine::WallClock::SetSource(nullptr);
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // Loaded and past its start steps.
    void Start() {
        h.Load(SplashScene::kGameScene);
        h.Frames(2);
    }
    void Restart() {
        h.Restart();
        Start();
    }
    void Crash() {
        h.Crash();
        Start();
    }

    engine::Harness h;
    std::vector<std::string> errors;
};

} // namespace gametest
