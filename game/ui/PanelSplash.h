#pragma once
// A loading bar filled for show: 30 points a second up to 100, then it stands full.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace Tovanix {

class PanelSplash : public engine::Component {
    ENGINE_COMPONENT(PanelSplash)

    static constexpr float kFillPerSecond = 30.0f;

    engine::Ref<engine::Image> imgFill;
    float maxFill = 100.0f;
    float fillCurrent = 0.0f;
    bool isLoading = false; // the bar is full

    void Start() override;
    void Update() override;
};

} // namespace Tovanix
