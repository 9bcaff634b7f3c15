#pragma once
// The three money packs: each button adds its pack's money at once and leaves the popup open.
#include "game/ui/PopupPanel.h"

#include <vector>

namespace Tovanix {

class PanelMoneyPack final : public PopupPanel {
    ENGINE_COMPONENT(PanelMoneyPack)

    std::vector<int> listRateValue; // the value badge of each pack, in percent
    std::vector<int> listMoney;     // dollars of packs 1 to 3
    std::vector<engine::Ref<engine::Text>> listTxtRateValue;
    std::vector<engine::Ref<engine::Text>> listTxtMoney;
    engine::Ref<engine::Button> btnPack1;
    engine::Ref<engine::Button> btnPack2;
    engine::Ref<engine::Button> btnPack3;

    void OpenPanel() override;
    // Each grants its pack; the popup stays for another.
    void OnClickBuyPack1() { BuyPack(0); }
    void OnClickBuyPack2() { BuyPack(1); }
    void OnClickBuyPack3() { BuyPack(2); }

    void Awake() override;

private:
    void BuyPack(int index);
};

} // namespace Tovanix
