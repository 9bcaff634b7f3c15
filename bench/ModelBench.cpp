// Figures: posing 30 animated figures for one drawn frame (goal: 50 us or less), and reading
// every model file at start (goal: 100 ms or less).
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
using namespace engine;

std::vector<std::filesystem::path> ModelFiles() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(Model::assetRoot() / "models"))
        if (e.path().extension() == ".glb" || e.path().extension() == ".gltf") out.push_back(e.path());
    return out;
}

// 30 figures of the three kinds, each in another state; every third one in the middle of a fade,
// which samples two clips.
void BM_PoseThirtyFigures(benchmark::State& state) {
    Engine e;
    const char* files[] = {"models/person.glb", "models/capybara.glb", "models/chihuahua.glb"};
    int joints = 0;
    for (int i = 0; i < 30; ++i) {
        auto model = Model::Load(files[i % 3]);
        GameObject* go = model->Instantiate("Figure" + std::to_string(i));
        auto* anim = go->GetComponent<Animator>();
        const auto& states = model->controller()->states;
        anim->Play(states[std::size_t(i / 3) % states.size()].name);
        if (i % 3 == 0) anim->CrossFadeInFixedTime(states[std::size_t(i / 3 + 1) % states.size()].name, 1000.0f);
        joints += int(model->animatedNodes().size());
    }
    e.RunFrames(7, 1.0f / 60.0f); // every figure some way into its clips
    for (auto _ : state) ModelInstance::PoseAll();
    state.counters["joints"] = joints;
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_PoseThirtyFigures)->Unit(benchmark::kMicrosecond);

// Every model file, from disk, as the first scene that shows them does.
void BM_LoadEveryModel(benchmark::State& state) {
    const auto files = ModelFiles();
    for (auto _ : state) {
        Model::ClearCache();
        for (const auto& f : files) benchmark::DoNotOptimize(Model::Load(f));
    }
    state.counters["files"] = double(files.size());
    Model::ClearCache();
}
BENCHMARK(BM_LoadEveryModel)->Unit(benchmark::kMillisecond);

} // namespace
