#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Plane.h"
#include "engine/Renderer.h"

#include <span>
#include <vector>

namespace engine {
class Camera;
}

namespace Utilities::Components {

enum class RendererCachingScheme { Self = 0, Manual = 1, Children = 2 };

// Placed on each culled object: the renderers switched together by the OcclusionCuller.
class OcclusionCulledRenderer final : public engine::Component {
    ENGINE_COMPONENT(OcclusionCulledRenderer)

    // A static object is tested once, when it starts, and never registered.
    bool isStatic = true;
    std::vector<engine::Ref<engine::Renderer>> renderers;
    RendererCachingScheme scheme = RendererCachingScheme::Self;

    void MakeVisible();
    void MakeInvisible();
    // True when the world box of at least one live renderer reaches inside the planes.
    bool InSidePlanes(std::span<const engine::Plane> planes) const;
    // No camera: true (nothing is hidden on a guess).
    bool InsideCamera(const engine::Camera* camera) const;
    // True when the engine reports at least one of the renderers as visible.
    bool IsVisible() const;
    // Fills `renderers` by the caching scheme (Manual leaves it as it is).
    void CacheRenderers();

    // Registration runs at start rather than at creation: objects built in code get their
    // fields after AddComponent, and the start comes after that.
    void Start() override;
    void OnDestroy() override;

private:
    void SetAll(bool enabled);
};

} // namespace Utilities::Components
