#pragma once
// The end-of-day report: the day's customers, income, supply costs, the 10 % tax, the profit and
// the wallet, a rewarded refund of the tax, and the button that starts the next day.
//
// The tax is charged once per day index, however often the report is opened or the game
// restarted in between: the day it was charged for and the amount really taken (a wallet
// smaller than the tax is only emptied) are stored with the wallet they came out of. The refund
// gives back that amount, once.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ui/DataEndDay.h"

#include <vector>

namespace Tovanix {

class PanelEndDay : public engine::Component {
    ENGINE_COMPONENT(PanelEndDay)

    static constexpr float kTaxRate = 0.1f;
    static constexpr float kRowSeconds = 0.5f;
    static constexpr float kRowGapSeconds = 0.2f;
    // Where the charged tax is kept: the day index it was charged for and the amount taken.
    static constexpr const char* kKeyTaxDay = "SaveTaxDay";
    static constexpr const char* kKeyTaxTaken = "SaveTaxTaken";

    engine::Vector4 colorRed{0.93f, 0.30f, 0.25f, 1.0f};
    engine::Vector4 colorGreen{0.35f, 0.85f, 0.40f, 1.0f};
    engine::Ref<engine::Text> txtDay;
    engine::Ref<engine::Text> txtsatisfiedCustomers;
    engine::Ref<engine::Text> txtincome;
    engine::Ref<engine::Text> txtsupplyCosts;
    engine::Ref<engine::Text> txtotherCosts;
    engine::Ref<engine::Text> txttotalProfit;
    engine::Ref<engine::Text> txtbalance;
    engine::Ref<engine::Text> txtFreeTax;
    std::vector<engine::Ref<engine::GameObject>> listObj; // the rows, scaled in on opening
    engine::Ref<engine::Button> btnStartNewDay;
    engine::Ref<engine::Button> btnX2iIncome; // the rewarded refund
    DataEndDay dataEndDay; // the record shown

    float taxTaken = 0.0f; // what the wallet really gave for this report's day

    // Fills the report from the running record: 0 charges the day's tax (once per day), 1
    // refunds what was taken (once).
    void LoadData(int idFree);
    void OpenPanel();
    // The new-day sequence; once per opening.
    void OnClickNewDay();
    // The rewarded refund, then the new day.
    void OnClickX2Income();

    void Start() override;
    void OnEnable() override;

private:
    void ShowFigures(float tax, float profit, bool refunded);
    engine::Routine ScaleRows();
    int opening_ = 0;          // counts the openings; a late video belongs to an earlier one
    bool newDayStarted_ = false;
    bool refunded_ = false;
    bool videoAsked_ = false;
};

} // namespace Tovanix
