/*
 * Keeps a registry of enabled cameras and converts points between world, viewport and screen
 * space. OnEnable and OnDisable maintain the registry, from which main() and allCameras() choose
 * by depth. The viewport functions do the real geometry, and the screen versions only scale by the
 * pixel size before or after them. Matrices are rebuilt from the transform and lens values on each
 * call, so a moved camera needs no refresh.
 */
#include "engine/Camera.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Cameras that are enabled on an active object; kept so Camera::main() needs no scene walk.
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}

void Unregister(Camera* c) { std::erase(Registry(), c); }

bool Usable(const Camera* c) { return c->isActiveAndEnabled(); }

// True when `a` comes before `b` in drawing order.
bool DrawsBefore(const Camera* a, const Camera* b) {
    if (a->depth() != b->depth()) return a->depth() < b->depth();
    return a->GetInstanceID() < b->GetInstanceID();
}
} // namespace

// The copy takes the lens settings but is not in the registry until its own OnEnable runs.
Camera::Camera(const Camera& other) = default;

// The registry holds raw pointers, so a camera must leave it before its memory goes; erasing one
// that is already gone does nothing.
Camera::~Camera() { Unregister(this); }

void Camera::OnEnable() {
    // The search keeps a camera from being listed twice.
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}

void Camera::OnDisable() { Unregister(this); }

void Camera::SetFieldOfView(float degrees) {
    if (!std::isfinite(degrees) || degrees <= 0.0f || degrees >= 180.0f) {
        Log::Warning(Str("camera '", name(), "': field of view ", degrees, " refused; it stays ", fieldOfView_));
        return;
    }
    fieldOfView_ = degrees;
}

void Camera::SetNearClipPlane(float distance) {
    // Each plane is checked against the other's current value, so order matters when moving both:
    // from the defaults 0.3 and 1000, a near plane of 2000 is refused until the far plane has been
    // raised past it.
    if (!std::isfinite(distance) || distance <= 0.0f || distance >= far_) {
        Log::Warning(Str("camera '", name(), "': near plane ", distance, " refused; it stays ", near_));
        return;
    }
    near_ = distance;
}

void Camera::SetFarClipPlane(float distance) {
    if (!std::isfinite(distance) || distance <= near_) {
        Log::Warning(Str("camera '", name(), "': far plane ", distance, " refused; it stays ", far_));
        return;
    }
    far_ = distance;
}

float Camera::aspect() const {
    return aspectOverride_ > 0.0f ? aspectOverride_ : float(Screen::width()) / float(Screen::height());
}

void Camera::SetAspect(float a) {
    if (!std::isfinite(a) || a <= 0.0f) {
        Log::Warning(Str("camera '", name(), "': aspect ", a, " refused"));
        return;
    }
    // From here on changes of screen size no longer affect the projection, until ResetAspect puts
    // the 0 back.
    aspectOverride_ = a;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Registry()) {
        if (!Usable(c)) continue;
        if (!best || c->depth() > best->depth()) {
            best = c;
            continue;
        }
        if (c->depth() < best->depth()) continue;
        bool cMain = c->CompareTag("MainCamera"), bestMain = best->CompareTag("MainCamera");
        // At equal depth a differing tag decides, and the lower instance ID settles the rest, so
        // the result does not depend on the order in which cameras were enabled.
        if (cMain != bestMain ? cMain : c->GetInstanceID() < best->GetInstanceID()) best = c;
    }
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Registry())
        if (Usable(c)) out.push_back(c);
    std::sort(out.begin(), out.end(), DrawsBefore);
    return out;
}

Matrix4 Camera::viewMatrix() const {
    const Transform* t = transform();
    // The conjugate of a unit quaternion is its inverse. The translation is multiplied on the
    // right, so a world point is first moved relative to the camera and then turned into its
    // frame.
    Matrix4 inverseRotation = glm::mat4_cast(glm::conjugate(t->rotation()));
    return glm::translate(inverseRotation, -t->position());
}

Matrix4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(fieldOfView_ * Mathf::Deg2Rad, aspect(), near_, far_);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = viewMatrix() * Vector4(world, 1.0f);
    Vector4 clip = projectionMatrix() * view;
    // A point in the camera's own plane has no projection; keep the numbers finite.
    float w = std::fabs(clip.w) < 1e-7f ? std::copysign(1e-7f, clip.w) : clip.w;
    // Maps -1..1 to 0..1, so a point on the camera's axis lands at 0.5, 0.5. The z returned is
    // view distance, not NDC depth; behind the camera it is negative and x and y come out
    // mirrored, so check z before using them.
    return Vector3((clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    float tanHalf = std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
    // Half the view's height at distance z is z * tanHalf. With a 60 degree field of view and z =
    // 10, viewport y = 1 gives about 5.77 units above the axis and y = 0.5 gives 0.
    Vector3 local((viewport.x * 2.0f - 1.0f) * tanHalf * aspect() * viewport.z,
                  (viewport.y * 2.0f - 1.0f) * tanHalf * viewport.z, viewport.z);
    const Transform* t = transform();
    return t->position() + t->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    float tanHalf = std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
    Vector3 local((viewport.x * 2.0f - 1.0f) * tanHalf * aspect(), (viewport.y * 2.0f - 1.0f) * tanHalf, 1.0f);
    const Transform* t = transform();
    Quaternion r = t->rotation();
    // The local vector has z = 1, so scaling it by the near distance lands exactly on the near
    // plane. It is longer than 1 away from the centre, hence the separate normalize for the
    // direction.
    return Ray{t->position() + r * (local * near_), glm::normalize(r * local)};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    return Vector3(screen.x / float(pixelWidth()), screen.y / float(pixelHeight()), screen.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    return Vector3(viewport.x * float(pixelWidth()), viewport.y * float(pixelHeight()), viewport.z);
}

} // namespace engine
