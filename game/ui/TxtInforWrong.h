#pragma once
// One toast on the HUD: stretched in, held a second, faded out, then gone. While it is on screen
// no other toast is raised (GameController::isCheckTxtInfor); it clears that however it goes.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace Tovanix {

class TxtInforWrong : public engine::Component {
    ENGINE_COMPONENT(TxtInforWrong)

    static constexpr float kStretchSeconds = 0.35f;
    static constexpr float kHoldSeconds = 1.0f;
    static constexpr float kFadeSeconds = 0.35f;

    engine::Ref<engine::Text> txtInfor;
    engine::Ref<engine::CanvasGroup> canvasGroup; // fades the toast with its backing
    engine::Vector4 colorRed{1.0f, 0.3f, 0.25f, 1.0f}; // the error ids

    // The errors that read in red: a wrong payment, too little money, too little energy.
    static bool IsError(int id) { return id == 0 || id == 5 || id == 16; }

    // Shows message `id` of GameController::listTxtInfor (id 0's text for an id outside it).
    void SetTxtInfor(int id);

    void OnDestroy() override;

private:
    bool holdsFlag_ = false; // this toast set isCheckTxtInfor
};

} // namespace Tovanix
