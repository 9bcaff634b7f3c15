#pragma once
// Fits a canvas to the screen's shape: screens as wide as the reference or narrower match the width,
// wider ones match the height. Runs each time the component is enabled.
#include "engine/Component.h"
#include "engine/ui/Canvas.h"

#include <functional>

class ResolutionFixer : public engine::Component {
    ENGINE_COMPONENT(ResolutionFixer)

    engine::Ref<engine::CanvasScaler> canvasScaler;
    int screenWithStandard = 1920;
    int screenHeightStandard = 1080;
    bool enableTest = false;      // read by nothing
    int screenWidthTest = 1920;   // read by nothing
    int screenHeightTest = 1080;  // read by nothing
    // Raised after each fit.
    std::function<void()> OnChangeSize;

    void OnEnable() override { Fix(); }
    void Fix();
};
