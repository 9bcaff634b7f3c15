#pragma once
// The greeters' hire panel: one employee, or both, for a rewarded video. The single offer is
// whoever is not on duty; with neither on duty it is drawn and the hire-both offer shows too.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelStoreEmployee final : public PopupPanel {
    ENGINE_COMPONENT(PanelStoreEmployee)

    static constexpr const char* kVideoHire = "OnClickBtnHireStoreEmployee";
    static constexpr const char* kVideoHireX2 = "OnClickBtnHireX2";

    engine::Ref<engine::Button> btnNoThanks;
    engine::Ref<engine::Button> btnHireX2; // both
    engine::Ref<engine::Button> btnHire;   // the single offer
    engine::Ref<engine::GameObject> slot1; // the hire-both offer
    engine::Ref<engine::GameObject> slot2; // the single offer
    engine::Ref<engine::Text> txtNameSlot2;
    engine::Ref<engine::Image> imgIconSlot2;
    engine::SpritePtr sprMale;
    engine::SpritePtr sprFmale;
    int status = 1; // 1 the single offer is the cashier, 2 the cleaner

    // Opens it with the offers for who is on duty, and the banner.
    void ActivePanel();
    void SetTextSlot2();
    void OnClickNoThanks();
    void OnClickBtnHire();
    void OnClickBtnHireX2();
    void OnClickExit() override;

    void Awake() override;

private:
    void WithVideo(const char* placement, void (PanelStoreEmployee::*grant)());
    void GrantOne();
    void GrantBoth();
};

} // namespace Tovanix
