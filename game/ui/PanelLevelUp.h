#pragma once
// The level-up popup: the new level, the items it unlocks (or a plain layout when it unlocks
// none) behind a turning glow. Closing it after levels 3, 4 and 6 opens the starter-pack offer.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ui/ListDataSlotUnlock.h"

#include <vector>

namespace Tovanix {

class SlotUnlockedInLevelUp;

class PanelLevelUp : public engine::Component {
    ENGINE_COMPONENT(PanelLevelUp)

    static constexpr float kOpenSeconds = 0.35f;
    static constexpr float kGlowDegreesPerSecond = 100.0f;

    engine::Ref<engine::Button> btnExit;
    engine::Ref<engine::Button> btnContinue;
    engine::Ref<engine::Button> btnContinue_2;
    engine::Ref<engine::Text> txtLv1;
    engine::Ref<engine::Text> txtLv2;
    engine::Ref<engine::GameObject> img; // the body, scaled in
    engine::Ref<engine::Image> imgGlow;
    engine::Ref<engine::GameObject> panel_1; // with the unlock tiles
    engine::Ref<engine::GameObject> panel_2; // without
    std::vector<engine::Ref<SlotUnlockedInLevelUp>> slotUnlockeds;
    std::vector<ListDataSlotUnlock> dataSlotUnlock; // what each level unlocks
    float rotZ = 0.0f; // the glow's angle, kept between openings

    int openCount = 0; // openings in this run

    // Shown first by the caller (the level-up); takes the world's input until it closes.
    void OpenPanel();
    void LevelUp();
    void OnClickExit();

    void Start() override;
    void Update() override;
};

} // namespace Tovanix
