// Tween runner costs: a frame with many live tweens, and the kill-and-restart a panel does on open.
#include "engine/GameObject.h"
#include "engine/Tween.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
using namespace engine;

void BM_FrameWithTweens(benchmark::State& state) {
    Engine e;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i)
        Tweens::Move(GameObject::Create("t")->transform(), {1, 2, 3}, 5.0f).SetLoops(-1, LoopType::Yoyo);
    e.Tick(1.0f / 60.0f);
    for (auto _ : state) e.Tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithTweens)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// KillTweensOf + a new endless tween on one target, with `others` tweens alive on other targets.
void BM_KillAndRestart(benchmark::State& state) {
    Engine e;
    const int others = int(state.range(0));
    for (int i = 0; i < others; ++i) Tweens::MoveX(GameObject::Create("o")->transform(), 1.0f, 5.0f).SetLoops(-1);
    std::vector<Transform*> panels;
    for (int i = 0; i < 64; ++i) panels.push_back(GameObject::Create("p")->transform());
    e.Tick(1.0f / 60.0f);
    for (auto _ : state) {
        for (Transform* p : panels) {
            Tweens::KillTweensOf(p);
            Tweens::Scale(p, 1.1f, 0.5f).SetLoops(-1, LoopType::Yoyo);
        }
        state.PauseTiming();
        e.Tick(1.0f / 60.0f); // frees what was killed
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(panels.size()));
}
BENCHMARK(BM_KillAndRestart)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
