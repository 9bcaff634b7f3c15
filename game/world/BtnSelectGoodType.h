#pragma once
// One category button of the catalogue: 0 products, 1 pets, 2 fixtures.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Tovanix {

class BtnSelectGoodType : public engine::Component {
    ENGINE_COMPONENT(BtnSelectGoodType)

    int index = 0;
    engine::Ref<engine::Image> imgSelect;
    engine::Ref<engine::Button> btn;

    void SelectBtn();

    void Start() override;
};

} // namespace Tovanix
