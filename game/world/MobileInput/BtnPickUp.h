#pragma once
// The HUD pick-up button: a press acts on the aimed-at target at once. Lifting the finger before
// a fixture's long press is complete leaves the fixture standing.
#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"

namespace Tovanix {

class BtnPickUp : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
    ENGINE_COMPONENT(BtnPickUp)

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
};

} // namespace Tovanix
