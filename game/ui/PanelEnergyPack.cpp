/*
 * Offers three energy packs on top of PopupPanel: opening fills the rows and enables the usable
 * buttons, and BuyPack grants the amount PackAmount reports, or nothing when that is not positive.
 */
#include "game/ui/PanelEnergyPack.h"

namespace Tovanix {

namespace {
constexpr const char* kWhat = "energy packs";
}

void PanelEnergyPack::Awake() {
    PopupPanel::Awake();
    Wire(btnPack1, &PanelEnergyPack::OnClickBuyPack1);
    Wire(btnPack2, &PanelEnergyPack::OnClickBuyPack2);
    Wire(btnPack3, &PanelEnergyPack::OnClickBuyPack3);
}

void PanelEnergyPack::OpenPanel() {
    PopupPanel::OpenPanel();
    FillPacks(listRateValue, listTxtRateValue, listEnergy, listTxtEnergy, "", kWhat);
    // A pack without a usable amount is not offered.
    const engine::Ref<engine::Button>* buttons[] = {&btnPack1, &btnPack2, &btnPack3};
    for (int i = 0; i < 3; ++i) {
        engine::Button* b = buttons[i]->Get();
        if (!b) continue;
        // The size tests come first, so a list shorter than three is not read past its end.
        const bool whole = i < int(listEnergy.size()) && i < int(listTxtEnergy.size()) && listEnergy[std::size_t(i)] > 0;
        b->SetInteractable(whole);
    }
}

void PanelEnergyPack::BuyPack(int index) {
    const int amount = PackAmount(listEnergy, listTxtEnergy, index, kWhat);
    if (amount > 0) Grant(0, amount);
}

} // namespace Tovanix
