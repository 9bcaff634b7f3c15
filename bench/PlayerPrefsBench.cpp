// Cost of PlayerPrefs::Save() on a store of realistic size. Each Save is timed alone (the Set before it is not),
// and the median and 99th percentile per Save are reported next to the mean.
#include "engine/PlayerPrefs.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

// A store with `keys` mixed prefs, already saved, in a temp dir that goes away with it.
class BenchStore {
public:
    explicit BenchStore(int keys) {
        std::string pattern = (fs::temp_directory_path() / "petshop-prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        ok_ = !dir_.empty() && PlayerPrefs::Open(dir_ / "prefs.db");
        for (int i = 0; i < keys; ++i) {
            std::string key = "pref." + std::to_string(i);
            switch (i % 3) {
            case 0: PlayerPrefs::SetInt(key, i); break;
            case 1: PlayerPrefs::SetFloat(key, float(i) * 0.25f); break;
            default: PlayerPrefs::SetString(key, "value of " + key); break;
            }
        }
        ok_ = ok_ && PlayerPrefs::Save();
    }
    ~BenchStore() {
        PlayerPrefs::Close(false);
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    bool ok() const { return ok_; }

private:
    fs::path dir_;
    bool ok_ = false;
};

// Roughly what a saved shop layout looks like.
std::string JsonLike(size_t bytes, int seed) {
    std::string out = "{\"shelves\":[";
    for (int i = 0; out.size() < bytes; ++i)
        out += "{\"id\":" + std::to_string(i * 7 + seed) + ",\"item\":\"kibble-" + std::to_string((i + seed) % 97) +
               "\",\"count\":" + std::to_string((i * 13 + seed) % 50) + ",\"price\":3.75},";
    out.back() = ']';
    return out + "}";
}

// `gap`: untimed time between saves, as the frames between two saves of a game.
template <class Change>
void TimeSaves(benchmark::State& state, Change change, std::chrono::microseconds gap = {}) {
    std::vector<double> micros;
    int i = 0;
    for (auto _ : state) {
        if (gap.count() > 0) std::this_thread::sleep_for(gap);
        change(++i);
        auto start = std::chrono::steady_clock::now();
        bool saved = PlayerPrefs::Save();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!saved) {
            state.SkipWithError("Save failed");
            break;
        }
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

void BM_PrefsSaveOneLargeString(benchmark::State& state) {
    BenchStore store(300);
    if (!store.ok()) return state.SkipWithError("no store");
    const std::string layouts[2] = {JsonLike(200 * 1024, 1), JsonLike(200 * 1024, 2)};
    PlayerPrefs::SetString("shop.layout", layouts[0]);
    PlayerPrefs::Save();
    TimeSaves(state, [&](int i) { PlayerPrefs::SetString("shop.layout", layouts[i % 2]); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(layouts[0].size()));
}
BENCHMARK(BM_PrefsSaveOneLargeString)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same at the pace of a game that saves that value on every frame of 4 ms (the store writes a
// list at most once a frame): the journal is folded between saves, never inside one.
void BM_PrefsSaveOneLargeStringEveryFrame(benchmark::State& state) {
    BenchStore store(300);
    if (!store.ok()) return state.SkipWithError("no store");
    const std::string layouts[2] = {JsonLike(200 * 1024, 1), JsonLike(200 * 1024, 2)};
    PlayerPrefs::SetString("shop.layout", layouts[0]);
    PlayerPrefs::Save();
    TimeSaves(state, [&](int i) { PlayerPrefs::SetString("shop.layout", layouts[i % 2]); },
              std::chrono::microseconds(4000));
}
BENCHMARK(BM_PrefsSaveOneLargeStringEveryFrame)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_PrefsSaveFiftySmallKeys(benchmark::State& state) {
    BenchStore store(300);
    if (!store.ok()) return state.SkipWithError("no store");
    TimeSaves(state, [](int i) {
        for (int k = 0; k < 50; ++k) {
            std::string key = "pref." + std::to_string(k * 6); // spread over the store, all ints
            PlayerPrefs::SetInt(key, i * 100 + k);
        }
    });
}
BENCHMARK(BM_PrefsSaveFiftySmallKeys)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
