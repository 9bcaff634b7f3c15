// The game's shuffle and the weighted pick.
#include "engine/Random.h"
#include "game/Utilities/Common/RandomExtension.h"
#include "game/Utilities/Common/Randomize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <vector>

using Utilities::Common::RandomExtension;
using Utilities::Common::Randomize;

namespace {
// For as long as one lives, new generators take their seeds from a counter starting at 1, so a
// test's shuffles come out the same on each run. The destructor takes the counter away again, so
// later tests don't inherit it.
struct SeedSequence {
    SeedSequence() {
        std::uint32_t next = 1;
        engine::Random::SetNewGeneratorSeeds([next]() mutable { return next++; });
    }
    ~SeedSequence() { engine::Random::SetNewGeneratorSeeds(nullptr); }
};
} // namespace

TEST(Shuffle, EveryOrderOfThreeIsEquallyLikely) {
    SeedSequence seeds;
    std::map<std::vector<int>, int> counts;
    const int trials = 60000;
    for (int t = 0; t < trials; ++t) {
        std::vector<int> v{0, 1, 2};
        RandomExtension::Shuffle(v);
        counts[v]++;
    }
    // An order that never came up has no entry in the map and would add nothing to the sum below,
    // so all six must be present first.
    ASSERT_EQ(counts.size(), 6u);
    // Each order is expected 10000 times; one that came up 10100 times adds 100 * 100 / 10000 = 1
    // to the sum.
    double expected = trials / 6.0, chi2 = 0;
    for (auto& [order, n] : counts) chi2 += (n - expected) * (n - expected) / expected;
    // 5 degrees of freedom: 20.5 is the 0.1 % tail; a biased shuffle (e.g. k in [0, n] or a swap with
    // any position) lands far beyond it.
    EXPECT_LT(chi2, 20.5);
}

TEST(Shuffle, KeepsTheElementsAndLeavesTinyListsAlone) {
    SeedSequence seeds;
    std::vector<int> v(50);
    std::iota(v.begin(), v.end(), 0);
    auto sorted = v;
    RandomExtension::Shuffle(v);
    // Guards against a shuffle that does nothing; the fixed seeds keep this from failing by
    // chance.
    EXPECT_NE(v, sorted);
    std::sort(v.begin(), v.end());
    // Sorted again, the list must match the original, which a lost or doubled element would break.
    EXPECT_EQ(v, sorted);

    std::array<int, 1> one{7};
    RandomExtension::Shuffle(one);
    EXPECT_EQ(one[0], 7);
    std::vector<int> none;
    RandomExtension::Shuffle(none);
    EXPECT_TRUE(none.empty());

    int raw[4] = {1, 2, 3, 4};
    RandomExtension::Shuffle(raw);
    EXPECT_EQ(raw[0] + raw[1] + raw[2] + raw[3], 10);
}

TEST(Shuffle, TwoShufflesInARowAreIndependentAndTheSeamRepeats) {
    std::vector<int> a(20), b(20);
    {
        SeedSequence seeds;
        std::iota(a.begin(), a.end(), 0);
        std::iota(b.begin(), b.end(), 0);
        RandomExtension::Shuffle(a);
        RandomExtension::Shuffle(b);
        EXPECT_NE(a, b);
    }
    // The counter starts over at 1, so `c` meets the same seeds as `a` did, being the first
    // shuffle of its sequence.
    SeedSequence again;
    std::vector<int> c(20);
    std::iota(c.begin(), c.end(), 0);
    RandomExtension::Shuffle(c);
    EXPECT_EQ(a, c);
}

TEST(WeightedPick, TableOfWeights) {
    engine::Random::InitState(99);
    struct Case {
        std::vector<int> weights;
        std::vector<int> allowed; // every index the pick may give
    } cases[] = {
        {{0, 0, 5}, {2}},
        {{1, 3}, {0, 1}},
        {{}, {0}},
        {{0, 0}, {0}},
        {{-5, 2}, {0}}, // the total is -3: nothing to draw from
        {{-1, 4, 2}, {1, 2}},
    };
    for (auto& c : cases) {
        // Checks that no draw leaves the allowed set, not that each allowed index turns up. An
        // empty or non-positive total must still give 0.
        for (int i = 0; i < 200; ++i) {
            int got = Randomize::GetRandomIndexOfChances(c.weights);
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), got), c.allowed.end()) << got;
        }
    }
    // Integer weights [1, 3]: a quarter of the draws give index 0.
    int zeros = 0;
    for (int i = 0; i < 40000; ++i) zeros += Randomize::GetRandomIndexOfChances(std::vector<int>{1, 3}) == 0;
    // About 10000 zeros are expected; the tolerance allows 800 either way, far more than chance
    // would need.
    EXPECT_NEAR(zeros / 40000.0, 0.25, 0.02);

    std::vector<float> f{0.0f, 2.0f, 0.0f};
    for (int i = 0; i < 200; ++i) {
        int got = Randomize::GetRandomIndexOfChances(f);
        EXPECT_TRUE(got == 1 || got == 0); // 0 only when the draw lands exactly on the total
    }
    EXPECT_EQ(Randomize::GetRandomIndexOfChances(std::vector<float>{-1.0f, -2.0f}), 0);
}
