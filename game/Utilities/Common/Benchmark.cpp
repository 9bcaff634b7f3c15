/*
 * Counts frames in windows of at least one second of unscaled time and keeps the last, lowest and
 * highest rate until the duration runs out. StartBenchmark arms the component by enabling it;
 * Update measures, then disables it before reporting.
 */
#include "game/Utilities/Common/Benchmark.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

#include <cmath>

namespace Utilities::Common {

engine::Ref<Benchmark> Benchmark::mInstance_;

Benchmark* Benchmark::Instance() {
    if (Benchmark* live = mInstance_.Get()) return live;
    auto* go = engine::GameObject::Create("Benchmark");
    auto* b = go->AddComponent<Benchmark>();
    b->SetEnabled(false);
    mInstance_ = b;
    return b;
}

void Benchmark::StartBenchmark(float pDuration, std::function<void(int, int, int)> pOnFinishedBenchmark,
                               float pDelayStart) {
    mDelayStart_ = pDelayStart;
    mBenchmarkDuration_ = pDuration;
    // The extremes start inverted so the first window replaces both: 58 fps sets each to 58.
    minFps = 1000;
    maxFps = 0;
    mOnFinishedBenchmark_ = std::move(pOnFinishedBenchmark);
    SetEnabled(true);
}

void Benchmark::Start() {
    if (!mInstance_) {
        mInstance_ = this;
    } else if (mInstance_.Get() != this) {
        engine::Destroy(gameObject());
    }
}

void Benchmark::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    if (mDelayStart_ > 0.0f) {
        mDelayWait_ += dt;
        if (mDelayWait_ < mDelayStart_) return;
    }
    mElapsedTime_ += dt;
    ++mCountFrame_;
    if (mElapsedTime_ >= 1.0f) {
        // A window closes on the frame that reaches one second, so 61 frames in 1.02 s read as 60.
        fps = int(std::nearbyint(float(mCountFrame_) / mElapsedTime_));
        if (fps > maxFps) maxFps = fps;
        if (fps < minFps) minFps = fps;
        mElapsedTime_ = 0.0f;
        mCountFrame_ = 0;
    }
    mBenchmarkDuration_ -= dt;
    if (mBenchmarkDuration_ <= 0.0f) {
        SetEnabled(false);
        // A copy, since the callback may start another run and replace the member while executing.
        auto done = mOnFinishedBenchmark_;
        if (done) done(fps, minFps, maxFps);
    }
}

} // namespace Utilities::Common
