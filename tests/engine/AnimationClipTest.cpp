// Keyframed clips: the pose at a time, looping and held ends, and blending two poses.
#include "engine/AnimationClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace engine;

// Rotation keys store x, y, z, w, while the Quaternion constructor used in the checks below takes
// w first.
Vector4 Q(float degrees, Vector3 axis) {
    Quaternion q = Quat::AngleAxis(degrees, axis);
    return Vector4(q.x, q.y, q.z, q.w);
}

// Rotations are compared by angle and not by component, because a quaternion and its negative
// describe the same turn.
float AngleBetween(const Quaternion& a, const Quaternion& b) { return Quat::Angle(a, b); }

// Joint 0 moves along X 0 -> 10 -> 4 over 0, 1, 2 s; joint 1 turns 0 -> 90 -> 180 degrees about Y.
AnimationClip TwoJointClip(ChannelInterpolation interpolation = ChannelInterpolation::Linear) {
    AnimationClip clip;
    clip.name = "test";
    AnimationChannel move{
        0, ChannelPath::Position, interpolation, {0, 1, 2}, {{0, 0, 0, 0}, {10, 0, 0, 0}, {4, 0, 0, 0}}};
    AnimationChannel turn{
        1, ChannelPath::Rotation, interpolation, {0, 1, 2}, {Q(0, Vec3::up), Q(90, Vec3::up), Q(180, Vec3::up)}};
    // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which does not compile in a
    // function that returns a clip.
    EXPECT_TRUE(clip.AddChannel(move));
    EXPECT_TRUE(clip.AddChannel(turn));
    return clip;
}

TEST(AnimationClip, PoseAtATimeLoopingOrHeld) {
    const AnimationClip clip = TwoJointClip();
    // The duration is the time of the last key. The looping cases below wrap by these 2 s, so a
    // wrong value stops the test here.
    ASSERT_FLOAT_EQ(clip.duration(), 2.0f);
    struct Case {
        const char* label;
        float time;
        bool loop;
        float x;       // joint 0
        float degrees; // joint 1, about Y
    };
    // At 1.5 s joint 0 is halfway from 10 to 4, so x is 7, and joint 1 is halfway from 90 to 180,
    // so 135 degrees. Looping 8.25 s drops four cycles of 2 s and leaves 0.25 s: x 2.5 and 22.5
    // degrees. Looping -0.5 s wraps to 1.5 s. Exactly 2 s is the last key when held but the first
    // when looping.
    const Case cases[] = {
        {"start", 0.0f, false, 0.0f, 0.0f},
        {"between keys", 0.5f, false, 5.0f, 45.0f},
        {"on a key", 1.0f, false, 10.0f, 90.0f},
        {"second span", 1.5f, false, 7.0f, 135.0f},
        {"end", 2.0f, false, 4.0f, 180.0f},
        {"past the end, held", 3.5f, false, 4.0f, 180.0f},
        {"before the start, held", -1.0f, false, 0.0f, 0.0f},
        {"past the end, looping", 2.5f, true, 5.0f, 45.0f},
        {"many cycles on", 8.25f, true, 2.5f, 22.5f},
        {"end wraps to the start", 2.0f, true, 0.0f, 0.0f},
        {"before the start, looping", -0.5f, true, 7.0f, 135.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh pose for each case, so the checks on untouched fields compare against default
        // values and not against the previous sample.
        std::vector<JointPose> pose(2);
        clip.Sample(c.time, c.loop, pose);
        EXPECT_NEAR(pose[0].position.x, c.x, 1e-4f);
        EXPECT_NEAR(AngleBetween(pose[1].rotation, Quat::AngleAxis(c.degrees, Vec3::up)), 0.0f, 0.05f);
        // Channels write only their own joint and path.
        EXPECT_EQ(pose[0].rotation, Quaternion(1, 0, 0, 0));
        EXPECT_EQ(pose[1].position, Vector3(0.0f));
        EXPECT_EQ(pose[0].scale, Vector3(1.0f));
    }
}

TEST(AnimationClip, StepKeysHoldUntilTheNextKey) {
    const AnimationClip clip = TwoJointClip(ChannelInterpolation::Step);
    // A key takes effect exactly at its own time: 0.99 s still gives 0, and 1.0 s already gives
    // 10.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.99f, 0.0f}, {1.0f, 10.0f}, {1.7f, 10.0f}, {2.0f, 4.0f}};
    for (auto [t, x] : cases) {
        std::vector<JointPose> pose(2);
        clip.Sample(t, false, pose);
        EXPECT_FLOAT_EQ(pose[0].position.x, x) << "t = " << t;
    }
}

TEST(AnimationClip, JointsOutsideThePoseAreSkippedAndOthersKeepTheirValues) {
    const AnimationClip clip = TwoJointClip();
    std::vector<JointPose> pose(1);
    // A scale other than the default 1, so that a Sample which reset fields without a channel
    // would be noticed.
    pose[0].scale = Vector3(2.0f);
    clip.Sample(0.5f, false, pose); // joint 1 does not fit: no write past the end
    EXPECT_NEAR(pose[0].position.x, 5.0f, 1e-4f);
    EXPECT_EQ(pose[0].scale, Vector3(2.0f));
}

TEST(AnimationClip, RotationsTakeTheShortWayBetweenKeys) {
    AnimationClip clip;
    // The same turn of 20 degrees, the second key written with the opposite sign.
    Vector4 b = -Q(20, Vec3::up);
    // Blending towards the negated key without flipping its sign would go the long way, 340
    // degrees backwards, and stand at -170 degrees halfway instead of 10.
    ASSERT_TRUE(clip.AddChannel({0, ChannelPath::Rotation, ChannelInterpolation::Linear, {0, 1}, {Q(0, Vec3::up), b}}));
    std::vector<JointPose> pose(1);
    clip.Sample(0.5f, false, pose);
    EXPECT_NEAR(AngleBetween(pose[0].rotation, Quat::AngleAxis(10, Vec3::up)), 0.0f, 0.05f);
}

TEST(AnimationClip, UnplayableChannelsAreRefused) {
    struct Case {
        const char* label;
        AnimationChannel channel;
    };
    const float nan = std::nanf("");
    // Each entry breaks one rule, so a failure names the check that let it through. Times must be
    // finite, not negative and not falling, with one value for each.
    const Case cases[] = {
        {"no joint", {-1, ChannelPath::Position, ChannelInterpolation::Linear, {0}, {{0, 0, 0, 0}}}},
        {"no keys", {0, ChannelPath::Position, ChannelInterpolation::Linear, {}, {}}},
        {"values short", {0, ChannelPath::Position, ChannelInterpolation::Linear, {0, 1}, {{0, 0, 0, 0}}}},
        {"times fall back",
         {0, ChannelPath::Position, ChannelInterpolation::Linear, {1, 0}, {{0, 0, 0, 0}, {1, 0, 0, 0}}}},
        {"time not finite", {0, ChannelPath::Position, ChannelInterpolation::Linear, {nan}, {{0, 0, 0, 0}}}},
        {"negative time", {0, ChannelPath::Position, ChannelInterpolation::Linear, {-1}, {{0, 0, 0, 0}}}},
        {"value not finite", {0, ChannelPath::Scale, ChannelInterpolation::Linear, {0}, {{nan, 1, 1, 0}}}},
    };
    for (const Case& c : cases) {
        AnimationClip clip;
        std::string error;
        EXPECT_FALSE(clip.AddChannel(c.channel, &error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        // A refused channel must leave the clip as it was: no entry, and no duration taken from
        // its bad times.
        EXPECT_TRUE(clip.channels().empty()) << c.label;
        EXPECT_EQ(clip.duration(), 0.0f) << c.label;
    }
}

TEST(AnimationClip, NormalizedTimeMapsOntoTheClip) {
    const AnimationClip clip = TwoJointClip();
    // The clip lasts 2 s, so a quarter of it is 0.5 s.
    EXPECT_FLOAT_EQ(clip.TimeAt(0.25, true), 0.5f);
    EXPECT_FLOAT_EQ(clip.TimeAt(3.25, true), 0.5f); // whole cycles are dropped
    EXPECT_FLOAT_EQ(clip.TimeAt(0.25, false), 0.5f);
    EXPECT_FLOAT_EQ(clip.TimeAt(1.0, false), 2.0f);
    EXPECT_FLOAT_EQ(clip.TimeAt(1.5, false), 2.0f); // a finished state holds its end
    // Dropping whole cycles and clamping at the start both give 0 for -1, so this does not tell
    // the two apart.
    EXPECT_FLOAT_EQ(clip.TimeAt(-1.0, true), 0.0f);
}

TEST(AnimationClip, BlendIsLinearForPlacesAndAlongTheArcForTurns) {
    JointPose a, b;
    a.position = {0, 0, 0};
    b.position = {2, 4, -6};
    a.scale = Vector3(1.0f);
    b.scale = Vector3(3.0f);
    a.rotation = Quat::AngleAxis(0, Vec3::up);
    b.rotation = Quat::AngleAxis(90, Vec3::up);
    // Since a stands at the origin, the expected place is simply b times the weight. At 0.25 that
    // is (0.5, 1, -1.5), with scale 1.5 and a turn of 22.5 degrees.
    for (float w : {0.0f, 0.25f, 0.5f, 1.0f}) {
        std::vector<JointPose> from{a}, to{b}, out(1);
        BlendPoses(from, to, w, out);
        EXPECT_NEAR(glm::distance(out[0].position, b.position * w), 0.0f, 1e-5f) << w;
        EXPECT_NEAR(out[0].scale.x, 1.0f + 2.0f * w, 1e-5f) << w;
        EXPECT_NEAR(AngleBetween(out[0].rotation, Quat::AngleAxis(90.0f * w, Vec3::up)), 0.0f, 0.05f) << w;
    }
    // In place: `out` may be one of the inputs.
    std::vector<JointPose> from{a}, inout{b};
    // Writing over an input works only if each joint is read before it is written; y ends halfway
    // between 0 and 4.
    BlendPoses(from, inout, 0.5f, inout);
    EXPECT_NEAR(inout[0].position.y, 2.0f, 1e-5f);
}

} // namespace
