#pragma once
// The VIP guest's tip popup: after the guest has paid at a counter the player serves, a
// rewarded video adds a tip of three times the bill; either answer lets the guest go.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>

namespace Tovanix {

class NPC;

class PanelNpcVipTip : public engine::Component {
    ENGINE_COMPONENT(PanelNpcVipTip)

    static constexpr const char* kPlacement = "X3VioGuessTip";

    engine::Ref<engine::Image> img; // the popup body
    engine::Ref<engine::Button> btnNoThanks;
    engine::Ref<engine::Button> btnVipAds; // the tip for a video
    engine::Ref<engine::Text> txtTotalVip;
    engine::Ref<NPC> npc;    // the waiting guest
    float totalMoney = 0.0f; // the tip

    // The guest and its bill: the tip is three times it.
    void AddData(float bill, NPC* guest);
    // The body pops in; every time the popup opens.
    void OpenPanel();
    void OnClickTip();
    void OnClickNoThanks();

    // "$37.50", "$60": whole tips without decimals.
    static std::string TipText(float tip);

    void Awake() override;
    void OnEnable() override;
};

} // namespace Tovanix
