#pragma once
// A perspective camera in the engine's own frame: it looks along its transform's +Z, X right,
// Y up (left-handed). View space keeps that frame, so visible points have z > 0. The projection
// maps the near plane to NDC depth -1 and the far plane to +1; the combined matrix therefore
// gives the clip coordinates a GL renderer expects.
//
// Screen points are pixels from the bottom-left corner, y up; viewport points run 0..1 the same
// way. In both, z is the distance in front of the camera along its forward axis.
#include "engine/Component.h"
#include "engine/Math.h"

#include <vector>

namespace engine {

class Camera final : public Component {
    ENGINE_COMPONENT(Camera)

    Camera() = default;
    Camera(const Camera& other);
    ~Camera() override;

    // Vertical, in degrees, within (0, 180).
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float distance); // above 0 and below the far plane
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float distance);  // beyond the near plane
    // Higher depth draws later; Camera::main() is the deepest.
    float depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    // Width over height: the screen's unless set.
    float aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { aspectOverride_ = 0.0f; }
    int pixelWidth() const;
    int pixelHeight() const;

    // The enabled camera on an active object with the highest depth; on a tie one tagged
    // "MainCamera", then the older one. Null when there is none.
    static Camera* main();
    // Enabled cameras on active objects, in drawing order (ascending depth, then age).
    static std::vector<Camera*> allCameras();

    Matrix4 viewMatrix() const;       // world to view space
    Matrix4 projectionMatrix() const; // view space to clip space
    Matrix4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    // Rays start on the near plane and are unit length.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    float depth_ = 0.0f;
    float aspectOverride_ = 0.0f; // 0: follow the screen
};

} // namespace engine
