#pragma once
// The services panel: a Service tab of energy-priced store services and, once bought, a Staff
// tab that hires today's cashier and cleaner.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "game/ui/PopupPanel.h"

#include <vector>

namespace Tovanix {

class BtnStaff;

class PanelService final : public PopupPanel {
    ENGINE_COMPONENT(PanelService)

    engine::Ref<engine::Button> btnService; // the tab buttons; the first child of each is its selected look
    engine::Ref<engine::Button> btnStaff;
    engine::Ref<engine::GameObject> objService; // the tab pages
    engine::Ref<engine::GameObject> objStaff;
    std::vector<engine::Ref<BtnStaff>> btnStaffs; // 0 the cashier row, 1 the cleaner row

    // Opens on the Service tab.
    void Open();
    // The Staff tab button shows once the Staff service is bought.
    void ActiveBtnStaff();
    void OnClickService();
    void OnClickStaff();
    // The hire buttons of the cashier's or the cleaner's row, usable or not.
    void ActiveBtnCashier(bool active);
    void ActiveBtnCleaningStaff(bool active);

    void Awake() override;
    void Start() override;

private:
    void SelectTab(bool staff);
    void ActiveRow(std::size_t row, bool active);
};

} // namespace Tovanix
