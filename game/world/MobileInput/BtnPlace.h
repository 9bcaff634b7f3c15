#pragma once
// The HUD place button: held down it places one unit in the first frame after the press and
// then one every 0.15 s until it is let go or hidden.
#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"

namespace Tovanix {

class BtnPlace : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
    ENGINE_COMPONENT(BtnPlace)

    static constexpr float kRepeatSeconds = 0.15f;

    float timePickUp = kRepeatSeconds; // to the next repeat
    bool isPickUp = false;             // held

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnEnable() override;
    void Update() override;
};

} // namespace Tovanix
