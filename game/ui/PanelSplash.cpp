/*
 * Adds to a counter by elapsed time, so the bar fills in about 3.3 seconds, then clamps it and
 * stops updating.
 */
#include "game/ui/PanelSplash.h"

#include "engine/Time.h"

namespace Tovanix {

void PanelSplash::Start() { maxFill = 100.0f; }

void PanelSplash::Update() {
    if (isLoading) return;
    fillCurrent += kFillPerSecond * engine::Time::deltaTime();
    if (fillCurrent > maxFill) {
        fillCurrent = maxFill;
        isLoading = true;
    }
    if (engine::Image* fill = imgFill.Get()) fill->SetFillAmount(fillCurrent / maxFill);
}

} // namespace Tovanix
