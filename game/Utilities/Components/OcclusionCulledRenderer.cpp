/*
 * Switches a group of renderers on or off as one unit and tests their bounds against view planes.
 * At start a non-static object registers with the scene's OcclusionCuller, which from then on
 * calls the plane test and the switches; on destruction it is taken off that list.
 */
#include "game/Utilities/Components/OcclusionCulledRenderer.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/GeometryUtility.h"
#include "engine/Log.h"
#include "game/Utilities/Components/OcclusionCuller.h"

namespace Utilities::Components {

void OcclusionCulledRenderer::SetAll(bool enabled) {
    for (auto& r : renderers)
        if (r) r->SetEnabled(enabled);
}

void OcclusionCulledRenderer::MakeVisible() { SetAll(true); }
void OcclusionCulledRenderer::MakeInvisible() { SetAll(false); }

// One box inside is enough to show the whole group. With no live renderer the answer is false, so
// the object counts as outside.
bool OcclusionCulledRenderer::InSidePlanes(std::span<const engine::Plane> planes) const {
    for (auto& r : renderers)
        if (r && engine::GeometryUtility::TestPlanesAABB(planes, r->bounds())) return true;
    return false;
}

bool OcclusionCulledRenderer::InsideCamera(const engine::Camera* camera) const {
    if (!camera) return true;
    const auto planes = engine::GeometryUtility::CalculateFrustumPlanes(camera);
    return InSidePlanes(planes);
}

bool OcclusionCulledRenderer::IsVisible() const {
    for (auto& r : renderers)
        if (r && r->isVisible()) return true;
    return false;
}

// When Self or Children finds nothing, the existing list is left as it was rather than emptied.
void OcclusionCulledRenderer::CacheRenderers() {
    switch (scheme) {
    case RendererCachingScheme::Self:
        if (auto* own = GetComponent<engine::Renderer>()) {
            renderers = {engine::Ref<engine::Renderer>(own)};
        } else {
            engine::Log::Warning(
                name() + " has DistanceCulledRenderer component with SELF caching scheme but has no renderer component!");
        }
        break;
    case RendererCachingScheme::Children: {
        auto found = gameObject()->GetComponentsInChildren<engine::Renderer>(true);
        if (!found.empty()) renderers.assign(found.begin(), found.end());
        break;
    }
    case RendererCachingScheme::Manual: break;
    }
}

void OcclusionCulledRenderer::Start() {
    OcclusionCuller* culler = OcclusionCuller::Instance();
    if (!culler) return;
    if (!isStatic) culler->Register(this);
    // The culler skips its check while the camera stands still, so an object starting out of view
    // is hidden here instead of waiting for the next camera move. Without a known camera it is
    // left as it is.
    if (culler->initialized && culler->mainCamera && !InsideCamera(culler->mainCamera.Get())) MakeInvisible();
}

void OcclusionCulledRenderer::OnDestroy() {
    // A static object was never registered; for it the call removes no entry of its own.
    if (OcclusionCuller* culler = OcclusionCuller::Known()) culler->UnRegister(this);
}

} // namespace Utilities::Components
