#pragma once
// Starts the in-scene advertising SDK when its object starts; the SDK places and shows its ads by
// itself.
#include "engine/Camera.h"
#include "engine/Component.h"

namespace Bravik {

class InWorldAdsStarter : public engine::Component {
    ENGINE_COMPONENT(InWorldAdsStarter)

    // The camera the in-scene ads are seen from.
    engine::Ref<engine::Camera> mainCamera;

    void Start() override;
    // Hands a new camera to the SDK; nothing calls it.
    void OnGamePhaseChange(engine::Camera* newCamera);
};

} // namespace Bravik
