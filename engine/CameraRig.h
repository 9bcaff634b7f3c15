#pragma once
// Sits on the real camera's object and puts it where the live virtual camera is. When the live
// camera changes (one activated, deactivated, or outranked) the rig eases from wherever the
// camera is at that moment to the new live camera over the default blend time; the target is
// followed as it moves. The first live camera after none is a cut. With no virtual camera the
// camera is left where it is.
//
// Runs in LateUpdate, so poses set in Update and by physics are already in place.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/VirtualCamera.h"

#include <functional>

namespace engine {

class CameraRig final : public Component {
    ENGINE_COMPONENT(CameraRig)

    // Seconds; 0 cuts. Negative or non-finite values are refused. Applies to blends that start later.
    float defaultBlendTime() const { return defaultBlendTime_; }
    void SetDefaultBlendTime(float seconds);
    // Blends follow scaled time unless this is set (a paused game still finishes its blend).
    bool ignoreTimeScale() const { return ignoreTimeScale_; }
    void SetIgnoreTimeScale(bool ignore) { ignoreTimeScale_ = ignore; }
    // Maps blend progress 0..1 to weight 0..1; empty restores the default ease-in-out.
    void SetBlendCurve(std::function<float(float)> curve) { curve_ = std::move(curve); }

    VirtualCamera* ActiveVirtualCamera() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }

    // The default curve: slow out, slow in (3t^2 - 2t^3).
    static float EaseInOut(float t);

    void LateUpdate() override;

private:
    Ref<VirtualCamera> live_;
    bool hadLive_ = false;
    bool blending_ = false;
    float blendDuration_ = 0.0f;
    float blendElapsed_ = 0.0f;
    Vector3 fromPosition_{0.0f};
    Quaternion fromRotation_{1, 0, 0, 0};
    float defaultBlendTime_ = 2.0f;
    bool ignoreTimeScale_ = false;
    std::function<float(float)> curve_;
};

} // namespace engine
