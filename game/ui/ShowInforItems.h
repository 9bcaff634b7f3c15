#pragma once
// The HUD card about the box under the crosshair: its goods and how many units are still in it.
// The aim shows and fills it; it hides itself once nothing is targeted.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Tovanix {

class Box;

class ShowInforItems : public engine::Component {
    ENGINE_COMPONENT(ShowInforItems)

    static constexpr float kIconScale = 0.65f;

    engine::Ref<Box> boxHit;
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Text> txtNameItems;
    engine::Ref<engine::Text> txtCountItems;

    void InforItems(Box* box);

    void Update() override;
};

} // namespace Tovanix
