/*
 * Sets a canvas scaler's match to 0 or 1 from the screen's aspect ratio and then raises the size
 * callback, even when a missing scaler or a zero height skipped the fit.
 */
#include "game/services/ResolutionFixer.h"

#include "engine/Log.h"
#include "engine/Screen.h"

void ResolutionFixer::Fix() {
    const int w = engine::Screen::width();
    const int h = engine::Screen::height();
    if (h <= 0 || screenHeightStandard <= 0) {
        engine::Log::Warning("ResolutionFixer: a zero height; the canvas keeps its match");
    } else if (!canvasScaler) {
        engine::Log::Warning(engine::Str("ResolutionFixer on '", name(), "' has no canvas scaler"));
    } else {
        // With the default reference, 2400 by 1080 gives 2.22 against 1.78 and matches the height.
        const float screenAspect = float(w) / float(h);
        const float standardAspect = float(screenWithStandard) / float(screenHeightStandard);
        canvasScaler->SetMatchWidthOrHeight(screenAspect <= standardAspect ? 0.0f : 1.0f);
    }
    if (OnChangeSize) OnChangeSize();
}
