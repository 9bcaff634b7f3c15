/*
 * Drives one catalogue tile from its goods type to the cart. AddData looks up the catalogue row,
 * LoadData fills in the texts and icon, and the plus and minus buttons change a quantity that
 * SetPrice turns into a total. Buying passes the tile itself to the current
 * Product_Pets_Furniture, subject to the tutorial step. The licence state in isUnlock is kept
 * apart from the buttons' state, so that a tutorial lock can be lifted again without losing it.
 */
#include "game/world/SlotsItems.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TextFormat.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameExtension.h"
#include "game/world/MusicController.h"
#include "game/world/Product_Pets_Furniture.h"

#include <algorithm>
#include <string>

namespace Tovanix {

namespace {

// Both ends belong to the range: steps 0 and 30 onwards leave the quantity buttons working.
bool InGuidedSteps(int step) { return step >= 1 && step <= 29; }

void PlayCheckProduct() {
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->checkProduct);
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (auto* text = t.Get()) text->SetText(s);
}
void SetShown(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
void SetInteractable(const engine::Ref<engine::Button>& b, bool on) {
    if (auto* button = b.Get()) button->SetInteractable(on);
}

// The catalogue shows these at their import price: a fixture's unit is the fixture itself.
bool ShowsImportPrice(GoodsType t) {
    switch (t) {
    case GoodsType::DoubleDryRack:
    case GoodsType::SingleDryRack:
    case GoodsType::SingleDoorFridge:
    case GoodsType::DoubleDoorFridge:
    case GoodsType::Cage_1:
    case GoodsType::Cage_2: return true;
    default: return false;
    }
}

// Tiles the tutorial keeps out of reach while it guides the first orders.
bool TutorialLocked(GoodsType t) {
    switch (t) {
    case GoodsType::DoubleDryRack:
    case GoodsType::SingleDoorFridge:
    case GoodsType::DoubleDoorFridge:
    case GoodsType::ChickeBreast:
    case GoodsType::Chicken_Pate:
    case GoodsType::Salmon_Pate:
    case GoodsType::Tuna_Pate:
    case GoodsType::Chihuahua:
    case GoodsType::Cage_1:
    case GoodsType::Cage_2:
    case GoodsType::CoonCat: return true;
    default: return false;
    }
}
bool TutorialGuided(GoodsType t) { return t == GoodsType::Capybara || t == GoodsType::SingleDryRack; }

} // namespace

void SlotsItems::Start() {
    engine::Ref<SlotsItems> self(this);
    auto bind = [&](const engine::Ref<engine::Button>& b, void (SlotsItems::*fn)()) {
        if (auto* button = b.Get())
            button->onClick().AddListener([self, fn] {
                // The reference is resolved at click time, so a button that outlives its tile does
                // nothing.
                if (SlotsItems* s = self.Get()) (s->*fn)();
            });
    };
    bind(btnPrice, &SlotsItems::OnClickBuy);
    bind(btnMinus, &SlotsItems::OnClickMinus);
    bind(btnPlus, &SlotsItems::OnClickPlus);
}

void SlotsItems::OnEnable() {
    quantity = 1;
    SetPrice();
    Product_Pets_Furniture* p = Product_Pets_Furniture::Current();
    if (dataPrice && p && imgType) {
        switch (dataPrice->typeShelves) {
        case TypeShelves::DryRack:
        case TypeShelves::Cage: imgType->SetSprite(p->sprDry); break;
        case TypeShelves::Fridge: imgType->SetSprite(p->sprFridge); break;
        default: break;
        }
    }
    // The lock is applied 0.1 s after enabling and reads the tutorial step and isUnlock as they
    // are by then, so a licence change made in between is respected.
    Invoke("ApplyTutorialLock", 0.1f, [this] { ApplyTutorialLock(); });
}

bool SlotsItems::AddData(GoodsType type) {
    goodsType = type;
    // Assigned before the check, so a failed lookup also drops the entry of an earlier type;
    // LoadData and SetPrice then leave the price alone.
    dataPrice = GameExtension::SetDataItems(type);
    if (!dataPrice) {
        engine::Log::Warning("SlotsItems: no catalogue row for " + std::string(GoodsTypeName(type)) + " (" +
                             std::to_string(int(type)) + ")");
        return false;
    }
    return true;
}

void SlotsItems::LoadData() {
    quantity = 1;
    if (!dataPrice) return;
    SetText(txtNameItems, dataPrice->nameGoods);
    SetText(txtNumberSlot, std::to_string(dataPrice->quantity));
    SetText(txtQuantity, "1");
    if (auto* icon = imgIcon.Get()) {
        icon->SetSprite(dataPrice->spriteIcon.name);
        icon->SetNativeSize();
    }
    SetText(txtPrice, engine::MoneyText(ShowsImportPrice(goodsType) ? dataPrice->importPrice : dataPrice->UnitPrice));
}

void SlotsItems::SetButtons(bool minusPlus, bool price) {
    SetInteractable(btnMinus, minusPlus);
    SetInteractable(btnPlus, minusPlus);
    SetInteractable(btnPrice, price);
}

void SlotsItems::LockBtn() {
    // The flag has to change along with the buttons: ApplyTutorialLock restores them from it, and
    // a stale value would undo the lock.
    isUnlock = false;
    SetButtons(false, false);
    SetShown(txtPrice.Get(), false);
    SetShown(txtLicenses.Get(), true);
    SetText(txtLicenses, "No Licenses");
}

void SlotsItems::UnlockBtn() {
    isUnlock = true;
    SetButtons(true, true);
    SetShown(txtPrice.Get(), true);
    SetShown(txtLicenses.Get(), false);
}

void SlotsItems::SetPrice() {
    SetText(txtQuantity, std::to_string(quantity));
    // The total is the import price times the quantity: 12.5 with a quantity of 3 shows 37.5.
    if (dataPrice) SetText(txtPrice, engine::MoneyText(dataPrice->importPrice * float(quantity)));
}

void SlotsItems::ResetQuantity() {
    quantity = 1;
    SetPrice();
}

void SlotsItems::OnClickPlus() {
    if (InGuidedSteps(Tutorial::CurrentStep())) return;
    // The quantity is clamped, not wrapped: plus at 10 stays at 10, and minus at 1 stays at 1. The
    // price and sound follow either way.
    quantity = std::min(quantity + 1, kMaxQuantity);
    SetPrice();
    PlayCheckProduct();
}

void SlotsItems::OnClickMinus() {
    if (InGuidedSteps(Tutorial::CurrentStep())) return;
    quantity = std::max(quantity - 1, 1);
    SetPrice();
    PlayCheckProduct();
}

void SlotsItems::OnClickBuy() {
    Product_Pets_Furniture* p = Product_Pets_Furniture::Current();
    if (!p) {
        engine::Log::Warning("SlotsItems: no cart to add to");
        return;
    }
    Tutorial* tut = Tutorial::Current();
    const int step = Tutorial::CurrentStep();
    const bool capybaraStep = step == 16 && goodsType == GoodsType::Capybara;
    const bool rackStep = step == 23 && goodsType == GoodsType::SingleDryRack;
    // Two guided purchases are let through, each tied to one step and one goods type. The buy
    // button is switched off first, so a second click cannot repeat the order.
    if (tut && (capybaraStep || rackStep)) {
        SetInteractable(btnPrice, false);
        if (rackStep) tut->isEndTut = true;
        tut->SetTutorial();
        p->SpawnWaitingBuyGoods(this);
        PlayCheckProduct();
    }
    // The step is read again because SetTutorial may have moved it on. Clicks during the other
    // guided steps end here without adding anything; step 0 and steps from 30 on buy normally.
    const int now = Tutorial::CurrentStep();
    if (now == 0 || now >= 30) {
        p->SpawnWaitingBuyGoods(this);
        PlayCheckProduct();
    }
}

void SlotsItems::ApplyTutorialLock() {
    const int step = Tutorial::CurrentStep();
    const bool locking = step >= 16 && step <= 27;
    if (TutorialLocked(goodsType)) {
        if (locking)
            SetButtons(false, false);
        else
            SetButtons(isUnlock, isUnlock);
    } else if (TutorialGuided(goodsType)) {
        // The buy button is left alone here, since the guided purchase in OnClickBuy needs it.
        // Tiles in neither group are not touched by the lock.
        if (locking) {
            SetInteractable(btnMinus, false);
            SetInteractable(btnPlus, false);
        } else
            SetButtons(isUnlock, isUnlock);
    }
}

} // namespace Tovanix
