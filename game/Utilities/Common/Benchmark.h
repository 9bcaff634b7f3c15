#pragma once
#include "engine/Component.h"
#include "engine/Object.h"

#include <functional>

namespace Utilities::Common {

// Measures frames per second over a run and reports the last, lowest and highest whole-second
// figures. Counts real frame time: a paused game (time scale 0) still finishes its run.
class Benchmark final : public engine::Component {
    ENGINE_COMPONENT(Benchmark)

    // The benchmark, made switched off on a new "Benchmark" object when there is none.
    static Benchmark* Instance();

    // pOnFinishedBenchmark(fps, minFps, maxFps) once pDuration seconds have passed after the
    // delay. The delay is waited only once per benchmark object.
    void StartBenchmark(float pDuration, std::function<void(int, int, int)> pOnFinishedBenchmark, float pDelayStart);

    int fps = 0;
    int minFps = 1000;
    int maxFps = 0;

    void Start() override;
    void Update() override;

private:
    static engine::Ref<Benchmark> mInstance_;
    std::function<void(int, int, int)> mOnFinishedBenchmark_;
    float mElapsedTime_ = 0.0f;
    int mCountFrame_ = 0;
    float mDelayStart_ = 0.0f;
    float mBenchmarkDuration_ = 0.0f;
    float mDelayWait_ = 0.0f;
};

} // namespace Utilities::Common
