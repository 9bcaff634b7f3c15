/*
 * Checks one shared random sequence and the separate generators made beside it: where int and
 * float ranges end, how points spread through the unit sphere and circle, and that a seed brings
 * its sequence back. The sequence is global state behind static calls, so the fixture reseeds it
 * before each test; otherwise the draws of one test would shift those of the next. The source of
 * seeds for new generators is global too, and is cleared after each test.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace {

using engine::Random;

class RandomTest : public testing::Test {
protected:
    void SetUp() override { Random::InitState(12345); }
    // Runs even when a fatal assertion has cut a test short, so a seed function that captures a
    // test's local variable cannot be called by a later test.
    void TearDown() override { Random::SetNewGeneratorSeeds(nullptr); }
};

TEST_F(RandomTest, IntRangeExcludesMax) {
    std::set<int> seen;
    for (int i = 0; i < 100000; ++i) {
        int v = Random::Range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 3);
        seen.insert(v);
        ASSERT_EQ(Random::Range(0, 1), 0);
    }
    // -3 to 2 makes six values; a seventh would mean that the upper end had leaked in.
    EXPECT_EQ(seen.size(), 6u);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        // The width here is 2^32 - 1, which does not fit in an int.
        int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST_F(RandomTest, FloatRangesStayInsideBothEnds) {
    float lowest = 1, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        float r = Random::Range(2.0f, 5.0f);
        ASSERT_GE(r, 2.0f);
        ASSERT_LE(r, 5.0f);
        float swapped = Random::Range(5.0f, 2.0f);
        ASSERT_GE(swapped, 2.0f);
        ASSERT_LE(swapped, 5.0f);
        // Near 3e7 neighbouring floats are 2 apart, so rounding could carry a result past the end.
        float wide = Random::Range(0.1f, 3e7f);
        ASSERT_GE(wide, 0.1f);
        ASSERT_LE(wide, 3e7f);
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
    EXPECT_EQ(Random::Range(-1.5f, -1.5f), -1.5f);
}

TEST_F(RandomTest, PointsFillTheUnitSphereAndCircle) {
    glm::vec3 sum3{0};
    glm::vec2 sum2{0};
    int outerShell = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        glm::vec3 p = Random::InsideUnitSphere();
        ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
        // Squared length against 0.25 is distance against 0.5.
        if (p.x * p.x + p.y * p.y + p.z * p.z > 0.25f) ++outerShell;
        sum3 += p;
        glm::vec2 q = Random::InsideUnitCircle();
        ASSERT_LE(q.x * q.x + q.y * q.y, 1.0f);
        sum2 += q;
    }
    // Uniform in volume: 7/8 of the points lie outside radius 0.5, and the mean sits at the centre.
    EXPECT_NEAR(outerShell / double(kDraws), 0.875, 0.02);
    EXPECT_NEAR(sum3.x / kDraws, 0.0, 0.02);
    EXPECT_NEAR(sum3.z / kDraws, 0.0, 0.02);
    EXPECT_NEAR(sum2.y / kDraws, 0.0, 0.02);
}

std::vector<float> Draws() {
    // Mixes the kinds of draw, so one that kept state outside the seed would make two runs differ.
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(Random::Value());
        out.push_back(float(Random::Range(0, 1000)));
        out.push_back(Random::Range(-10.0f, 10.0f));
        out.push_back(Random::InsideUnitSphere().y);
    }
    return out;
}

TEST_F(RandomTest, SameSeedGivesTheSameSequence) {
    Random::InitState(7);
    std::vector<float> first = Draws();
    Random::InitState(7);
    EXPECT_EQ(Draws(), first);
    Random::InitState(8);
    EXPECT_NE(Draws(), first);
}

TEST_F(RandomTest, NewGeneratorSeamMakesFreshGeneratorsReproducible) {
    std::uint32_t next = 100;
    Random::SetNewGeneratorSeeds([&] { return next++; });
    std::mt19937 a = Random::NewGenerator();
    std::mt19937 b = Random::NewGenerator();
    // Equal only if each generator took exactly one seed, in order: 100, then 101.
    EXPECT_EQ(a, std::mt19937(100));
    EXPECT_EQ(b, std::mt19937(101));

    // The shared sequence is not disturbed by making generators.
    Random::InitState(3);
    float expected = Random::Value();
    Random::InitState(3);
    Random::NewGenerator();
    // Had NewGenerator drawn from the shared sequence, this would be its second value after the
    // seed, not its first.
    EXPECT_EQ(Random::Value(), expected);

    Random::SetNewGeneratorSeeds(nullptr);
    std::mt19937 c = Random::NewGenerator();
    std::mt19937 d = Random::NewGenerator();
    EXPECT_NE(c, d); // device seeds; equal only with odds of 1 in 2^32
}

} // namespace
