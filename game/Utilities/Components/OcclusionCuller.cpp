#include "game/Utilities/Components/OcclusionCuller.h"

#include "engine/GameObject.h"
#include "engine/GeometryUtility.h"
#include "game/Utilities/Components/OcclusionCulledRenderer.h"

#include <algorithm>

namespace Utilities::Components {

engine::Ref<OcclusionCuller> OcclusionCuller::mInstance_;

OcclusionCuller* OcclusionCuller::Instance() {
    if (!mInstance_) mInstance_ = engine::FindObjectOfType<OcclusionCuller>();
    return mInstance_.Get();
}

void OcclusionCuller::Awake() {
    if (!mInstance_) mInstance_ = this;
}

void OcclusionCuller::Register(OcclusionCulledRenderer* obj) {
    if (!obj) return;
    if (std::find(culledRenderers.begin(), culledRenderers.end(), obj) == culledRenderers.end())
        culledRenderers.emplace_back(obj);
}

void OcclusionCuller::UnRegister(OcclusionCulledRenderer* obj) {
    std::erase_if(culledRenderers, [obj](const engine::Ref<OcclusionCulledRenderer>& r) { return r.Get() == obj || !r; });
}

bool OcclusionCuller::FindCamera() {
    if (!mainCamera) {
        mainCamera = engine::Camera::main();
        mLastCamRot = engine::Quaternion(0.0f, 0.0f, 0.0f, 0.0f); // a new camera: test afresh
    }
    return bool(mainCamera);
}

void OcclusionCuller::Start() { initialized = FindCamera(); }

void OcclusionCuller::OnEnable() {
    // Everything was made visible when switched off: the next check must test again.
    mLastCamRot = engine::Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
}

void OcclusionCuller::OnDisable() {
    for (auto& r : culledRenderers)
        if (r) r->MakeVisible();
}

void OcclusionCuller::LateUpdate() {
    if (!initialized) {
        // No camera yet: try again every frame until there is one.
        initialized = FindCamera();
        if (!initialized) return;
    }
    Check();
}

void OcclusionCuller::Check() {
    if (!FindCamera()) return; // the camera is gone and there is no other: leave things as they are
    engine::Transform* cam = mainCamera->transform();
    const engine::Vector3 pos = cam->position();
    const engine::Quaternion rot = cam->rotation();
    if (engine::SqrMagnitude(pos - mLastCamPos) < 1e-10f && glm::dot(rot, mLastCamRot) > 0.999999f) return;
    mLastCamPos = pos;
    mLastCamRot = rot;

    const auto planes = engine::GeometryUtility::CalculateFrustumPlanes(mainCamera.Get());
    visibleCount = 0;
    std::erase_if(culledRenderers, [](const engine::Ref<OcclusionCulledRenderer>& r) { return !r; });
    // A renderer switched on or off below cannot register or unregister anything: the list holds.
    for (auto& r : culledRenderers) {
        if (r->InSidePlanes(planes)) {
            r->MakeVisible();
            ++visibleCount;
        } else {
            r->MakeInvisible();
        }
    }
}

} // namespace Utilities::Components
