#pragma once
// The HUD card about the caged pet under the crosshair: name, happiness and the needs it has now.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Tovanix {

class Goods;

class ShowInforPet : public engine::Component {
    ENGINE_COMPONENT(ShowInforPet)

    engine::Ref<Goods> goodsSelect; // set by the aim
    engine::Ref<engine::Image> imgFillHappy;
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Image> imgHungry;
    engine::Ref<engine::Image> imgCleanUp;
    engine::Ref<engine::Image> imgCaress;
    engine::Ref<engine::Text> txtName;
    engine::Ref<engine::Text> txtStatHappy;

    void AddDataPet(Goods* goods);

    void Update() override;
};

} // namespace Tovanix
