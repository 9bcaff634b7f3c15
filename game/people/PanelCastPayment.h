#pragma once
// The cash panel: the player counts the change out with the coin and note buttons and hands it
// over with OK. It slides up from below each time it opens.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Tovanix {

class PanelCastPayment : public engine::Component {
    ENGINE_COMPONENT(PanelCastPayment)

    // Set when the panel first opens, cleared when it is destroyed.
    static inline PanelCastPayment* ins = nullptr;

    engine::Ref<engine::Image> img; // the body that slides in
    engine::Ref<engine::Button> btnOk;
    engine::Ref<engine::Button> btnReset;
    engine::Vector3 startPos{0.0f}; // the body's resting anchored position

    // The counted change matches: the payment books and the panel closes. Otherwise toast 0
    // and the customer's failed clip; the counted change stays.
    void OnClickBtnOk();
    // The counted cash goes back and the count starts again.
    void OnClickBtnReset();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    bool restKnown_ = false;
};

} // namespace Tovanix
