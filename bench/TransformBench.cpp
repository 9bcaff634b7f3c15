// World poses in a store-sized hierarchy: 42 fixtures of 4 racks with 8 units each under one
// room. Reading every unit's world position and rotation when nothing moved (a frame of scripts
// and physics asking), after the room moved (everything derived again once), and after one unit
// moved (only it).
#include "engine/GameObject.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
using namespace engine;

struct Store {
    Transform* room = nullptr;
    std::vector<Transform*> units;
};

Store Build() {
    Store s;
    s.room = GameObject::Create("room")->transform();
    s.room->SetPosition({1, 0, 2});
    for (int f = 0; f < 42; ++f) {
        Transform* fixture = GameObject::Create("fixture", s.room)->transform();
        fixture->SetLocalPosition({float(f % 11) * 2.8f, 0, float(f / 11) * 3.0f});
        fixture->SetLocalEulerAngles({0, 180, 0});
        for (int r = 0; r < 4; ++r) {
            Transform* rack = GameObject::Create("rack", fixture)->transform();
            rack->SetLocalPosition({0, 0.3f + 0.45f * float(r), 0});
            for (int u = 0; u < 8; ++u) {
                Transform* point = GameObject::Create("point", rack)->transform();
                point->SetLocalPosition({-0.7f + 0.2f * float(u), 0.05f, 0});
                Transform* unit = GameObject::Create("unit", point)->transform();
                unit->SetLocalScale({0.12f, 0.16f, 0.12f});
                s.units.push_back(unit);
            }
        }
    }
    return s;
}

float ReadAll(const Store& s) {
    float sum = 0;
    for (const Transform* u : s.units) {
        sum += u->position().x;
        sum += u->rotation().w;
    }
    return sum;
}

void BM_WorldReadsNothingMoved(benchmark::State& state) {
    Engine e;
    Store s = Build();
    for (auto _ : state) benchmark::DoNotOptimize(ReadAll(s));
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.units.size()));
}
BENCHMARK(BM_WorldReadsNothingMoved)->Unit(benchmark::kMicrosecond);

void BM_WorldReadsAfterTheRoomMoved(benchmark::State& state) {
    Engine e;
    Store s = Build();
    float x = 0;
    for (auto _ : state) {
        s.room->SetPosition({x += 0.01f, 0, 2});
        benchmark::DoNotOptimize(ReadAll(s));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.units.size()));
}
BENCHMARK(BM_WorldReadsAfterTheRoomMoved)->Unit(benchmark::kMicrosecond);

void BM_WorldReadsAfterOneUnitMoved(benchmark::State& state) {
    Engine e;
    Store s = Build();
    float x = 0;
    for (auto _ : state) {
        s.units[100]->SetLocalPosition({x += 0.01f, 0, 0});
        benchmark::DoNotOptimize(ReadAll(s));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.units.size()));
}
BENCHMARK(BM_WorldReadsAfterOneUnitMoved)->Unit(benchmark::kMicrosecond);

} // namespace

// What physics asks of every collider on each sync: has it, or anything above it, changed since
// the last time? Nothing did here, as in a still store; arg 1: one unit moved in between.
void BM_ChangedSinceEveryUnit(benchmark::State& state) {
    Engine e;
    Store s = Build();
    std::uint64_t stamp = Transform::changeClock();
    float x = 0;
    int changed = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) s.units[100]->SetLocalPosition({x += 0.01f, 0, 0});
        for (const Transform* u : s.units) changed += u->ChangedSince(stamp) ? 1 : 0;
        stamp = Transform::changeClock();
    }
    benchmark::DoNotOptimize(changed);
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.units.size()));
}
BENCHMARK(BM_ChangedSinceEveryUnit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
