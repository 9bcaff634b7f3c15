// Where the blob shadows land: on the highest surface under a caster, never on the caster
// itself, fading with the height it hangs at and gone past the limit.
#include "engine/render/BlobShadows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace engine;

namespace {

Bounds Box(Vector3 centre, Vector3 size) { return Bounds(centre, size); }

const Bounds kFloor = Box({0, -0.1f, 0}, {20, 0.2f, 20});            // top at 0
const Bounds kCounter = Box({2, 0.5f, 0}, {2, 1.0f, 1});              // top at 1
const Bounds kBoard = Box({-3, 1.2f, 0}, {1.2f, 0.04f, 0.5f});        // top at 1.22
const Bounds kWall = Box({0, 1.8f, 5}, {20, 3.6f, 0.3f});             // tall: never under anything low

struct Case {
    const char* what;
    Bounds caster;
    float surface;   // the height the blob lies on (plus the lift)
    bool fullStrength;
};

TEST(BlobShadows, LandOnTheHighestSurfaceUnderTheCaster) {
    const std::vector<Bounds> receivers = {kFloor, kCounter, kBoard, kWall};
    const Case cases[] = {
        {"a box on the floor", Box({0, 0.2f, 0}, {0.6f, 0.4f, 0.5f}), 0.0f, true},
        {"a box on the counter", Box({2, 1.2f, 0}, {0.6f, 0.4f, 0.5f}), 1.0f, true},
        {"a unit on a board", Box({-3, 1.3f, 0}, {0.12f, 0.16f, 0.12f}), 1.22f, true},
        {"a box resting a hair into the floor", Box({4, 0.19f, 2}, {0.6f, 0.4f, 0.5f}), 0.0f, true},
        {"a box held above the floor", Box({0, 1.2f, -2}, {0.6f, 0.4f, 0.5f}), 0.0f, false},
    };
    for (const Case& c : cases) {
        BlobShadow b;
        ASSERT_TRUE(BlobShadows::Place(c.caster, receivers, SIZE_MAX, b)) << c.what;
        EXPECT_NEAR(b.centre.y, c.surface + BlobShadows::kLift, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(b.centre.x, c.caster.center.x) << c.what;
        EXPECT_FLOAT_EQ(b.centre.z, c.caster.center.z) << c.what;
        EXPECT_GE(b.halfSize.x, c.caster.extents.x) << c.what << ": the blob covers the footprint";
        EXPECT_GE(b.halfSize.y, c.caster.extents.z) << c.what;
        if (c.fullStrength)
            EXPECT_FLOAT_EQ(b.strength, BlobShadows::kStrength) << c.what;
        else
            EXPECT_LT(b.strength, BlobShadows::kStrength * 0.5f) << c.what << ": fainter the higher it hangs";
    }
}

TEST(BlobShadows, NoneWithoutASurfaceCloseEnoughBelow) {
    const std::vector<Bounds> receivers = {kFloor, kCounter};
    BlobShadow b;
    EXPECT_FALSE(BlobShadows::Place(Box({50, 0.2f, 0}, {0.5f, 0.4f, 0.5f}), receivers, SIZE_MAX, b)) << "off the floor";
    EXPECT_FALSE(BlobShadows::Place(Box({0, BlobShadows::kMaxGap + 0.5f, 0}, {0.5f, 0.4f, 0.5f}), receivers, SIZE_MAX, b))
        << "too high above it";
    EXPECT_FALSE(BlobShadows::Place(Box({0, -1.0f, 0}, {0.5f, 0.4f, 0.5f}), receivers, SIZE_MAX, b)) << "under the floor";
}

TEST(BlobShadows, ACasterIsNeverItsOwnSurfaceAndTheRestStillCount) {
    // A box's thin floor plate is a caster and a receiver: its blob goes on the ground under it,
    // and a unit standing in the box still shades the plate.
    const Bounds plate = Box({0, 0.015f, 0}, {0.6f, 0.03f, 0.5f});
    const Bounds unit = Box({0, 0.11f, 0}, {0.12f, 0.16f, 0.12f});
    const std::vector<Bounds> receivers = {kFloor, plate, unit};
    const std::vector<Bounds> casters = {plate, unit};
    const std::vector<BlobShadow> blobs = BlobShadows::PlaceAll(casters, {1, 2}, receivers);
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_NEAR(blobs[0].centre.y, 0.0f + BlobShadows::kLift, 1e-5f);
    EXPECT_NEAR(blobs[1].centre.y, 0.03f + BlobShadows::kLift, 1e-5f);
}

} // namespace

namespace {

// A store's worth of surfaces and casters: floor, fixtures with boards, units on the boards (each
// a caster and a receiver), boxes on the floor, figures walking, a few hanging high.
struct Scene {
    std::vector<Bounds> receivers, casters;
    std::vector<std::size_t> casterAsReceiver;
};

Scene BusyScene(std::uint32_t seed, bool onOneLine) {
    std::uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    Scene s;
    s.receivers.push_back(kFloor);
    s.receivers.push_back(kWall);
    for (int f = 0; f < 40; ++f) {
        const float x = -9.0f + 18.0f * next(), z = onOneLine ? 0.0f : -9.0f + 18.0f * next();
        for (int level = 0; level < 4; ++level) {
            const float top = 0.3f + 0.45f * float(level);
            s.receivers.push_back(Box({x, top - 0.02f, z}, {1.8f, 0.04f, 0.5f}));
            for (int u = 0; u < 6; ++u) {
                const Bounds unit = Box({x - 0.75f + 0.3f * float(u), top + 0.08f, z}, {0.12f, 0.16f, 0.12f});
                s.casterAsReceiver.push_back(s.receivers.size());
                s.receivers.push_back(unit);
                s.casters.push_back(unit);
            }
        }
    }
    for (int i = 0; i < 60; ++i) {
        const float x = -10.0f + 20.0f * next(), z = onOneLine ? 0.0f : -10.0f + 20.0f * next();
        const float y = i % 10 == 0 ? 1.0f + 3.0f * next() : 0.2f; // some held up or hanging
        s.casters.push_back(Box({x, y, z}, {0.6f, 0.4f, 0.5f}));
        s.casterAsReceiver.push_back(SIZE_MAX);
    }
    // A receiver whose edge lies exactly on a caster's centre counts as under it.
    s.casters.push_back(Box({3.0f, 1.6f, 0.0f}, {0.2f, 0.2f, 0.2f}));
    s.casterAsReceiver.push_back(SIZE_MAX);
    s.receivers.push_back(Box({2.5f, 1.4f, 0.0f}, {1.0f, 0.2f, 1.0f}));
    return s;
}

} // namespace

TEST(BlobShadows, AllAtOnceGivesWhatEachCasterGetsAlone) {
    for (std::uint32_t seed : {1u, 7u, 42u}) {
        for (bool onOneLine : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (onOneLine ? ", all on one line" : ""));
            const Scene s = BusyScene(seed, onOneLine);
            std::vector<BlobShadow> want;
            for (std::size_t i = 0; i < s.casters.size(); ++i) {
                BlobShadow b;
                if (BlobShadows::Place(s.casters[i], s.receivers, s.casterAsReceiver[i], b)) want.push_back(b);
            }
            ASSERT_GT(want.size(), s.casters.size() / 2);
            const std::vector<BlobShadow> got = BlobShadows::PlaceAll(s.casters, s.casterAsReceiver, s.receivers);
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i) {
                EXPECT_EQ(got[i].centre, want[i].centre) << "blob " << i;
                EXPECT_EQ(got[i].halfSize, want[i].halfSize) << "blob " << i;
                EXPECT_EQ(got[i].strength, want[i].strength) << "blob " << i;
            }
        }
    }
}
