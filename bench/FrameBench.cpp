// One frame of the loop with many active scripts, each with an Update.
#include "engine/GameObject.h"

#include <benchmark/benchmark.h>

namespace {
struct Ticker : engine::Component {
    ENGINE_COMPONENT(Ticker)
    float acc = 0;
    void Update() override { acc += engine::Time::deltaTime(); }
};

void BM_FrameWithActiveComponents(benchmark::State& state) {
    engine::Engine e;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) engine::GameObject::Create("t")->AddComponent<Ticker>();
    e.Tick(1.0f / 60.0f); // starts
    for (auto _ : state) e.Tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithActiveComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
