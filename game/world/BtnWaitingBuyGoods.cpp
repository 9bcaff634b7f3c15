/*
 * Shows one cart row and passes its plus and minus clicks to the catalogue page as a change of +1
 * or -1. The click handlers leave the row's own quantity alone; UpdatePrice and ResetQuantity set
 * it, and both end in SetPrice so that the texts and the total agree.
 */
#include "game/world/BtnWaitingBuyGoods.h"

#include "engine/GameObject.h"
#include "engine/TextFormat.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/Product_Pets_Furniture.h"

#include <string>

namespace Tovanix {

namespace {

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (auto* text = t.Get()) text->SetText(s);
}

} // namespace

void BtnWaitingBuyGoods::Start() {
    engine::Ref<BtnWaitingBuyGoods> self(this);
    if (auto* b = btnMinus.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickMinus();
        });
    if (auto* b = btnPlus.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickPlus();
        });
}

void BtnWaitingBuyGoods::OnEnable() {
    Invoke("ApplyTutorialLock", 0.1f, [this] { ApplyTutorialLock(); });
}

void BtnWaitingBuyGoods::ApplyTutorialLock() {
    const int step = Tutorial::CurrentStep();
    const bool guided = goodsType == GoodsType::Capybara || goodsType == GoodsType::SingleDryRack;
    // A Capybara row hides both buttons at step 20; at step 28 they come back the next time this
    // runs.
    const bool show = !(guided && step >= 16 && step <= 27);
    if (auto* b = btnMinus.Get()) b->gameObject()->SetActive(show);
    if (auto* b = btnPlus.Get()) b->gameObject()->SetActive(show);
}

void BtnWaitingBuyGoods::UpdatePrice(int q) {
    quantity = q;
    SetText(txtQuantity, std::to_string(quantity));
    if (dataPrice) SetText(txtNameItems, dataPrice->nameGoods);
    SetPrice();
}

void BtnWaitingBuyGoods::SetPrice() {
    // A row without a price entry totals 0 instead of keeping an old sum; 3 boxes at 12.5 give
    // 37.5.
    totalPrice = dataPrice ? dataPrice->importPrice * float(quantity) : 0.0f;
    SetText(txtQuantity, std::to_string(quantity));
    SetText(txtSumPrice, engine::MoneyText(totalPrice));
}

void BtnWaitingBuyGoods::ResetQuantity() {
    quantity = 1;
    SetPrice();
}

void BtnWaitingBuyGoods::OnClickPlus() {
    if (auto* p = Product_Pets_Furniture::Current()) p->RemoveItemSlotWaitingBuyGoods(+1, this);
}

void BtnWaitingBuyGoods::OnClickMinus() {
    if (auto* p = Product_Pets_Furniture::Current()) p->RemoveItemSlotWaitingBuyGoods(-1, this);
}

} // namespace Tovanix
