/*
 * Runs the money-pack popup: Awake wires the three buttons to pack indexes 0 to 2, OpenPanel fills
 * the labels and disables unusable packs, and BuyPack grants the chosen amount.
 */
#include "game/ui/PanelMoneyPack.h"

namespace Tovanix {

namespace {
constexpr const char* kWhat = "money packs";
}

void PanelMoneyPack::Awake() {
    PopupPanel::Awake();
    Wire(btnPack1, &PanelMoneyPack::OnClickBuyPack1);
    Wire(btnPack2, &PanelMoneyPack::OnClickBuyPack2);
    Wire(btnPack3, &PanelMoneyPack::OnClickBuyPack3);
}

void PanelMoneyPack::OpenPanel() {
    PopupPanel::OpenPanel();
    FillPacks(listRateValue, listTxtRateValue, listMoney, listTxtMoney, "$", kWhat);
    // A pack without a usable amount is not offered.
    const engine::Ref<engine::Button>* buttons[] = {&btnPack1, &btnPack2, &btnPack3};
    for (int i = 0; i < 3; ++i) {
        engine::Button* b = buttons[i]->Get();
        if (!b) continue;
        // Needs a label entry as well as an amount above zero: with amounts 500 and 0 and three
        // labels, only the first button can be pressed.
        const bool whole = i < int(listMoney.size()) && i < int(listTxtMoney.size()) && listMoney[std::size_t(i)] > 0;
        b->SetInteractable(whole);
    }
}

void PanelMoneyPack::BuyPack(int index) {
    const int amount = PackAmount(listMoney, listTxtMoney, index, kWhat);
    if (amount > 0) Grant(amount, 0);
}

} // namespace Tovanix
