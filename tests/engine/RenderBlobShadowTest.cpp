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
