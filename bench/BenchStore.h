#pragma once
// The real store scene, headless, for benchmarks: on a fixed local date, quiet, with the tutorial
// done.
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "game/services/SplashScene.h"
#include "scenes/Scenes.h"

#include <memory>

namespace bench {

class BenchStore {
public:
    explicit BenchStore(float frameStep = 1.0f / 60.0f) {
        scenes::RegisterAll();
        engine::Log::SetStderrEnabled(false);
        clock_ = std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0);
        engine::WallClock::SetSource(clock_);
        engine::Harness::Options options;
        options.frameStep = frameStep;
        h_ = std::make_unique<engine::Harness>(options);
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("SaveNumberTut", 0);
    }
    ~BenchStore() {
        h_.reset();
        engine::WallClock::SetSource(nullptr);
        engine::Log::SetStderrEnabled(true);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    engine::Harness& h() { return *h_; }
    void Load() {
        h_->Load(SplashScene::kGameScene);
        h_->Frames(1);
    }

private:
    std::shared_ptr<engine::FixedClock> clock_;
    std::unique_ptr<engine::Harness> h_;
};

} // namespace bench
