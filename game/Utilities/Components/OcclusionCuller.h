#pragma once
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

#include <vector>

namespace Utilities::Components {

class OcclusionCulledRenderer;

// One per scene: switches registered renderers off while they lie outside the main camera's
// view. It tests again only when the camera has moved or turned (or after being re-enabled).
class OcclusionCuller final : public engine::Component {
    ENGINE_COMPONENT(OcclusionCuller)

    // The scene's culler, found by a scene-wide search when not known yet; may be null.
    static OcclusionCuller* Instance();
    // The culler already known, without searching (safe while objects are being destroyed).
    static OcclusionCuller* Known() { return mInstance_.Get(); }

    engine::Ref<engine::Camera> mainCamera; // scene data; otherwise the engine's main camera
    std::vector<engine::Ref<OcclusionCulledRenderer>> culledRenderers;
    int visibleCount = 0;
    bool initialized = false; // a camera is known

    void Register(OcclusionCulledRenderer* obj);
    void UnRegister(OcclusionCulledRenderer* obj);
    void Check();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    bool FindCamera();

    static engine::Ref<OcclusionCuller> mInstance_;
    engine::Vector3 mLastCamPos{0.0f};
    engine::Quaternion mLastCamRot{0.0f, 0.0f, 0.0f, 0.0f}; // zero: the first check always tests
};

} // namespace Utilities::Components
