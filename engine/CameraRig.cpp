/*
 * Copies the live virtual camera's pose onto its own transform each LateUpdate, blending after a
 * switch. A switch stores the current pose as the start and resets the clock; later frames mix
 * that fixed start with the target's present pose until the duration has elapsed.
 */
#include "engine/CameraRig.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <cmath>

namespace engine {

namespace {
// Float frame steps rarely sum to the blend time exactly; this close counts as arrived.
constexpr float kArrivalSlack = 1e-5f;
} // namespace

float CameraRig::EaseInOut(float t) {
    t = Mathf::Clamp01(t);
    // For example, t = 0.25 gives 0.0625 * 2.5 = 0.156, and t = 0.5 gives 0.5.
    return t * t * (3.0f - 2.0f * t);
}

void CameraRig::SetDefaultBlendTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        Log::Warning(Str("camera rig '", name(), "': blend time ", seconds, " refused; it stays ", defaultBlendTime_));
        return;
    }
    defaultBlendTime_ = seconds;
}

void CameraRig::LateUpdate() {
    VirtualCamera* next = VirtualCamera::Live();
    Transform* self = transform();
    // The second test covers a live camera that has gone away with no successor: both sides of the
    // first are then null, yet hadLive_ must be cleared so that the next camera cuts in.
    if (next != live_.Get() || (hadLive_ && !live_)) {
        if (!next) {
            live_ = nullptr;
            hadLive_ = false;
            blending_ = false;
            return;
        }
        live_ = next;
        blending_ = hadLive_ && defaultBlendTime_ > 0.0f;
        hadLive_ = true;
        if (blending_) {
            // From the pose on screen now, which may be the middle of another blend.
            fromPosition_ = self->position();
            fromRotation_ = self->rotation();
            blendDuration_ = defaultBlendTime_;
            blendElapsed_ = 0.0f;
        }
    }
    if (!live_) return;

    const Transform* target = live_->transform();
    Vector3 position = target->position();
    Quaternion rotation = target->rotation();
    if (blending_) {
        blendElapsed_ += ignoreTimeScale_ ? Time::unscaledDeltaTime() : Time::deltaTime();
        if (blendElapsed_ >= blendDuration_ - kArrivalSlack) {
            blending_ = false;
        } else {
            float t = blendElapsed_ / blendDuration_;
            float w = Mathf::Clamp01(curve_ ? curve_(t) : EaseInOut(t));
            // A custom curve that yields NaN would otherwise carry it into the position and
            // rotation.
            if (!std::isfinite(w)) w = EaseInOut(t);
            position = Lerp(fromPosition_, position, w);
            rotation = Quat::Slerp(fromRotation_, rotation, w);
        }
    }
    self->SetPositionAndRotation(position, rotation);
}

} // namespace engine
