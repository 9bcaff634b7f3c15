#pragma once
// One tab button of the catalogue window: 0 catalogue and cart, 1 licences, 3 rewards.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Tovanix {

class BtnPageInShop : public engine::Component {
    ENGINE_COMPONENT(BtnPageInShop)

    static constexpr int kRewardsTab = 3;

    int index = 0;
    engine::Ref<engine::Button> btn;
    engine::Ref<engine::Image> imgSelect;
    engine::Ref<engine::Image> imgInfor; // the rewards tab's badge: a free reward can be claimed

    void OnclickBtn();

    void Start() override;
    void Update() override;
};

} // namespace Tovanix
