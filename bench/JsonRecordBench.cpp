/*
 * Times engine::JsonUtility on a list of 500 made-up records: writing and reading together,
 * writing alone, and reading alone. MakeList builds the records before the timed loops, from the
 * index only, so every run works on the same data.
 */
#include <benchmark/benchmark.h>

#include "engine/JsonRecord.h"

namespace {

enum class BenchGoods { Null, Food, Toy, Cage };

struct BenchTag {
    int level = 0;
    float weight = 0;
    JSON_FIELDS(level, weight)
};

struct BenchItem {
    BenchGoods type = BenchGoods::Null;
    int count = 0;
    int shelf = 0;
    float price = 0;
    float discount = 0;
    float happiness = 0;
    glm::vec3 pos{};
    std::string name;
    bool open = false;
    BenchTag tag;
    JSON_FIELDS(type, count, shelf, price, discount, happiness, pos, name, open, tag)
};

struct BenchList {
    std::vector<BenchItem> items;
    JSON_FIELDS(items)
};

// Item 10, for example, is a Toy with count 70, shelf 10, price about 5.69, discount 0, open, and
// a tag of level 0 and weight 0.1.
BenchList MakeList(int n) {
    BenchList list;
    for (int i = 0; i < n; ++i) {
        BenchItem it;
        it.type = BenchGoods(i % 4);
        it.count = i * 7;
        it.shelf = i % 13;
        it.price = 1.99f + float(i) * 0.37f;
        it.discount = float(i % 10) / 10.0f;
        // The 3 keeps the divisor above zero and gives fractions such as 1/3, which need many
        // digits in the text.
        it.happiness = 1.0f / float(i + 3);
        it.pos = {float(i) * 0.5f, 0.0f, -float(i) / 7.0f};
        it.name = "Item number " + std::to_string(i);
        it.open = i % 2 == 0;
        it.tag = {i % 5, float(i) * 0.01f};
        list.items.push_back(it);
    }
    return list;
}

void BM_JsonRoundTrip500(benchmark::State& state) {
    BenchList list = MakeList(500);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = engine::JsonUtility::ToJson(list);
        // A fresh list for each pass, so that reading starts from an empty vector.
        BenchList back;
        bool ok = engine::JsonUtility::FromJson(text, back);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(back.items.data());
        bytes = text.size();
    }
    state.counters["json_bytes"] = double(bytes);
    // kIsRate divides the total by the elapsed time, which gives records per second.
    state.counters["records/s"] = benchmark::Counter(500.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JsonRoundTrip500)->Unit(benchmark::kMicrosecond);

void BM_JsonToJson500(benchmark::State& state) {
    BenchList list = MakeList(500);
    for (auto _ : state) benchmark::DoNotOptimize(engine::JsonUtility::ToJson(list));
}
BENCHMARK(BM_JsonToJson500)->Unit(benchmark::kMicrosecond);

void BM_JsonFromJson500(benchmark::State& state) {
    // Written once, outside the loop, so that only the reading is timed.
    std::string text = engine::JsonUtility::ToJson(MakeList(500));
    for (auto _ : state) {
        BenchList back;
        benchmark::DoNotOptimize(engine::JsonUtility::FromJson(text, back));
    }
}
BENCHMARK(BM_JsonFromJson500)->Unit(benchmark::kMicrosecond);

} // namespace
