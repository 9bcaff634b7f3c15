/*
 * Checks and stores keyframe channels, turns a playback position into clip seconds, reads the
 * channels into a pose and mixes two poses. Sampling relies on what AddChannel lets in: finite
 * times in order, one value per time and a joint index of at least 0. Rotation keys stay plain
 * vectors until they are sampled.
 */
#include "engine/AnimationClip.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Keys hold x, y, z, w, while the quaternion constructor takes w first.
Quaternion ToQuat(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

} // namespace

// All checks come before the clip's own members change. Equal neighbouring times pass and make a
// jump: with keys at 0, 1, 1, 2, sampling at 1 starts from the second key at 1.
bool AnimationClip::AddChannel(AnimationChannel c, std::string* error) {
    if (c.joint < 0) return Fail(error, "no joint");
    if (c.times.empty()) return Fail(error, "no keys");
    if (c.values.size() != c.times.size())
        return Fail(error, Str(c.values.size(), " values for ", c.times.size(), " key times"));
    for (std::size_t i = 0; i < c.times.size(); ++i) {
        if (!std::isfinite(c.times[i]) || c.times[i] < 0.0f) return Fail(error, Str("key time ", c.times[i]));
        if (i > 0 && c.times[i] < c.times[i - 1]) return Fail(error, "key times fall back");
        const Vector4& v = c.values[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w))
            return Fail(error, "a key value is not a finite number");
    }
    if (c.path == ChannelPath::Rotation)
        for (Vector4& v : c.values) {
            float len = glm::length(v);
            // A near-zero rotation has no usable direction and its division could give NaN, so
            // identity replaces it.
            v = len > 1e-6f ? v / len : Vector4(0, 0, 0, 1);
        }
    duration_ = std::max(duration_, c.times.back());
    channels_.push_back(std::move(c));
    return true;
}

float AnimationClip::TimeAt(double normalizedTime, bool looping) const {
    if (!std::isfinite(normalizedTime) || normalizedTime < 0.0) normalizedTime = 0.0;
    // At 2.25 in a 4 s clip, looping gives phase 0.25 and so 1 s; otherwise the phase stops at 1,
    // giving 4 s.
    double phase = looping ? normalizedTime - std::floor(normalizedTime) : std::min(normalizedTime, 1.0);
    return float(phase * double(duration_));
}

void AnimationClip::Sample(float seconds, bool looping, std::span<JointPose> pose) const {
    if (!std::isfinite(seconds)) seconds = 0.0f;
    float t = seconds;
    // fmod by a zero duration would give NaN. It also keeps the sign: -0.5 in a 2 s clip stays
    // -0.5 until the duration is added, giving 1.5.
    if (looping && duration_ > 0.0f) {
        t = std::fmod(t, duration_);
        if (t < 0.0f) t += duration_;
    }
    for (const AnimationChannel& c : channels_) {
        if (std::size_t(c.joint) >= pose.size()) continue;
        // The first key after t; the value lies between it and the one before.
        const auto it = std::upper_bound(c.times.begin(), c.times.end(), t);
        Vector4 v;
        Quaternion q;
        const bool rotation = c.path == ChannelPath::Rotation;
        if (it == c.times.begin() || it == c.times.end() || c.interpolation == ChannelInterpolation::Step) {
            // Before the first key this holds key 0, otherwise the last key at or before t.
            std::size_t k = it == c.times.begin() ? 0 : std::size_t(it - c.times.begin()) - 1;
            v = c.values[k];
            q = ToQuat(v);
        } else {
            const std::size_t k1 = std::size_t(it - c.times.begin()), k0 = k1 - 1;
            const float span = c.times[k1] - c.times[k0];
            const float f = span > 0.0f ? (t - c.times[k0]) / span : 0.0f;
            if (rotation) q = glm::slerp(ToQuat(c.values[k0]), ToQuat(c.values[k1]), f);
            else v = glm::mix(c.values[k0], c.values[k1], f);
        }
        JointPose& j = pose[std::size_t(c.joint)];
        switch (c.path) {
        case ChannelPath::Position: j.position = Vector3(v); break;
        case ChannelPath::Rotation: j.rotation = q; break;
        case ChannelPath::Scale: j.scale = Vector3(v); break;
        }
    }
}

void BlendPoses(std::span<const JointPose> from, std::span<const JointPose> to, float weight,
                std::span<JointPose> out) {
    const std::size_t n = std::min({from.size(), to.size(), out.size()});
    const float w = Mathf::Clamp01(std::isfinite(weight) ? weight : 1.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const JointPose& a = from[i];
        const JointPose& b = to[i];
        // `o` may alias `a` or `b`, so each field is read in full before it is written.
        JointPose& o = out[i];
        o.position = glm::mix(a.position, b.position, w);
        o.scale = glm::mix(a.scale, b.scale, w);
        o.rotation = glm::slerp(a.rotation, b.rotation, w);
    }
}

} // namespace engine
