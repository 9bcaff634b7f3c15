#pragma once
// Keyframed motion of a hierarchy's joints: per joint, channels of position, rotation or scale
// keys. A clip is immutable data shared by every figure that plays it; sampling writes a pose
// (one local transform per joint) and never touches objects, so it works without a window and
// costs the same whoever asks.
#include "engine/AnimatorController.h"
#include "engine/Math.h"

#include <span>
#include <string>
#include <vector>

namespace engine {

// One joint's local transform.
struct JointPose {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
};

enum class ChannelPath { Position, Rotation, Scale };
enum class ChannelInterpolation { Linear, Step };

struct AnimationChannel {
    int joint = -1;
    ChannelPath path = ChannelPath::Rotation;
    ChannelInterpolation interpolation = ChannelInterpolation::Linear;
    std::vector<float> times;    // seconds from the clip's start, rising
    std::vector<Vector4> values; // one per time: x, y, z (position, scale) or x, y, z, w (rotation)
};

class AnimationClip {
public:
    std::string name;
    bool loop = true;
    // Moments the clip marks for the animator's events (a controller made from the clip gets them).
    std::vector<AnimationEventMark> events;

    // False (with the reason in `error`) for a channel that cannot be played: no keys, times
    // that fall back or are not finite, values that do not match, no joint. Nothing is added then.
    bool AddChannel(AnimationChannel channel, std::string* error = nullptr);
    const std::vector<AnimationChannel>& channels() const { return channels_; }
    // The last key's time over every channel; 0 for a clip of still poses.
    float duration() const { return duration_; }

    // Writes every channel's value at `seconds` into pose[joint]; joints the clip does not move
    // keep what the pose holds. Looping, the time wraps into [0, duration); otherwise it holds
    // the first key before the start and the last one after the end.
    void Sample(float seconds, bool looping, std::span<JointPose> pose) const;
    void Sample(float seconds, std::span<JointPose> pose) const { Sample(seconds, loop, pose); }
    // The clip time for an animator's normalized time: looping states count cycles in the
    // integer part, others stop at 1.
    float TimeAt(double normalizedTime, bool looping) const;

private:
    std::vector<AnimationChannel> channels_;
    float duration_ = 0.0f;
};

// out = from blended towards `to` by `weight` (0: from, 1: to) joint by joint: positions and
// scales linearly, rotations along the shorter arc. The three spans must be the same length;
// `out` may be either input.
void BlendPoses(std::span<const JointPose> from, std::span<const JointPose> to, float weight, std::span<JointPose> out);

} // namespace engine
