#pragma once
// The developer panel (developer builds only): store level, day, money and energy up and down,
// the HUD out of sight and back, the tutorial skipped, every licence and expansion owned. Each
// button goes through the game's own operations and writes the same stored keys.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

#include <vector>

namespace Tovanix {

class PanelHackGame : public engine::Component {
    ENGINE_COMPONENT(PanelHackGame)

    static constexpr int kMoneyStep = 500;
    static constexpr int kEnergyStep = 100;
    static constexpr int kLowestLevel = 1; // the experience table starts at level 1
    static constexpr engine::KeyCode kToggleKey = engine::KeyCode::F10;

    engine::Ref<engine::Button> btnMinusStore;
    engine::Ref<engine::Button> btnPlusStore;
    engine::Ref<engine::Button> btnMinusDay;
    engine::Ref<engine::Button> btnPlusDay;
    engine::Ref<engine::Button> btnMinusMoney;
    engine::Ref<engine::Button> btnPlusMoney;
    engine::Ref<engine::Button> btnMinusEnergy;
    engine::Ref<engine::Button> btnPlusEnergy;
    engine::Ref<engine::Button> btnUnlockAllLicenes;
    engine::Ref<engine::Button> btnUnlockAllSection;
    engine::Ref<engine::Button> btnTurnOffUI;
    engine::Ref<engine::Button> btnTurnOnUI;
    engine::Ref<engine::Button> btnSkipTut;
    engine::Ref<engine::Button> btnClose;
    // The buttons' window, shown and hidden by kToggleKey (this object stays on to hear it).
    engine::Ref<engine::GameObject> objPanel;

    void OnClickbtnMinusStore() { UpdateStore(-1); }
    void OnClickBtnPlusStore() { UpdateStore(1); }
    void OnClickBtnMinusDay() { UpdateNewDay(-1); }
    void OnClickBtnPlusDay() { UpdateNewDay(1); }
    void OnClickBtnMinusMoney();
    void OnClickBtnPlusMoney();
    void OnClickBtnMinusEnergy();
    void OnClickBtnPlusEnergy();
    void OnClickTurnOffUI();
    void OnClickTurnOnUI();
    void OnClickSkipTut();
    // Owns every licence row not owned yet.
    void OnClickUnlockAllLicense();
    // Owns every expansion not owned yet, in order.
    void OnClickUnlockAllSection();

    // The store level by `lv` (never below 1), its experience back to 0, saved at once.
    void UpdateStore(int lv);
    // The day index by `d` (never below 0).
    void UpdateNewDay(int d);
    void Toggle();

    void Start() override;
    void Update() override;

private:
    bool settingsHidden_ = false; // the HUD switch hid an open settings panel
};

} // namespace Tovanix
