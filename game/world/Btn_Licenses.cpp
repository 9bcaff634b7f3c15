#include "game/world/Btn_Licenses.h"

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/MusicController.h"
#include "game/world/PanelShop.h"

namespace Tovanix {

namespace {

constexpr int kNotEnoughMoney = 5;
constexpr int kHintRow = 2; // the licence the licence hint points at
constexpr int kHintStep = 36;

void SetShown(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

} // namespace

std::string Btn_Licenses::Key() const {
    return "UnlockLicenses" + std::string(TypeLicensesName(typeLicenses)) + std::to_string(index);
}

bool Btn_Licenses::IsOwned() const { return engine::PlayerPrefs::GetInt(Key(), indexLicenses == 0 ? 1 : 0) == 1; }

void Btn_Licenses::Start() {
    engine::Ref<Btn_Licenses> self(this);
    auto bind = [&](const engine::Ref<engine::Button>& b, void (Btn_Licenses::*fn)()) {
        if (auto* button = b.Get())
            button->onClick().AddListener([self, fn] {
                if (Btn_Licenses* s = self.Get()) (s->*fn)();
            });
    };
    bind(btnUnlock, &Btn_Licenses::OnClickUnlock);
    bind(btnPurchase, &Btn_Licenses::OnClickPurchase);
    statusUnlock = IsOwned() ? 1 : 0;
    if (auto* t = txtPrice.Get()) t->SetText(std::string("$").append(std::to_string(price)));
    ActiveBtn();
}

void Btn_Licenses::ActiveBtn() {
    if (statusUnlock == 1) {
        SetShown(btnOwned.Get(), true);
        SetShown(btnUnlock.Get(), false);
        // An owned licence is not for sale again.
        SetShown(btnPurchase.Get(), false);
    } else if (statusBtn == 1) {
        SetShown(btnOwned.Get(), false);
        SetShown(btnUnlock.Get(), false);
        SetShown(txtPrice.Get(), false);
    } else {
        SetShown(btnOwned.Get(), false);
        SetShown(btnUnlock.Get(), true);
    }
}

void Btn_Licenses::SetStatusUnLock() {
    // The row may be shown before it has started and read its key.
    if (statusUnlock != 1 && IsOwned()) {
        statusUnlock = 1;
        ActiveBtn();
    }
    const int level = GameController::ins ? GameController::ins->levelStore : 1;
    if (auto* b = btnUnlock.Get()) b->SetInteractable(level >= lv);
    SetShown(btnPurchase.Get(), statusUnlock != 1 && level >= lv);
}

void Btn_Licenses::OnClickPurchase() {
    if (statusUnlock == 1 || IsOwned()) return;
    // The hint ends on this row's button whether or not the purchase goes through; once it has
    // ended (step 37) the button only buys.
    const int step = Tutorial::CurrentStep();
    if (index == kHintRow && step >= 1 && step <= kHintStep)
        if (Tutorial* tut = Tutorial::Current()) {
            tut->numberTut = kHintStep;
            tut->SetTutorialLicenses();
        }
    GameController* gc = GameController::ins;
    // The licence and its payment land together: a kill leaves both or neither.
    engine::PlayerPrefs::FlushScope flush;
    if (gc && gc->moneyCurrent >= float(price)) {
        if (Buy()) gc->UpdateMoney(-float(price));
    } else if (UIInGame* hud = UIInGame::ins) {
        hud->SpawnTxtInforWrong(kNotEnoughMoney);
        hud->ActiveOutOfMoney();
    }
}

bool Btn_Licenses::Buy() {
    // Owned once: a second purchase would charge again and list the goods twice.
    if (statusUnlock == 1 || IsOwned()) {
        statusUnlock = 1;
        return false;
    }
    engine::PlayerPrefs::FlushScope flush;
    statusUnlock = 1;
    ActiveBtn();
    if (PanelShop* panel = PanelShop::ins) {
        auto& list = typeLicenses == TypeLicenses::PetLicenses ? panel->dataSaveGoodsInLicenses.listLicensesPet
                                                               : panel->dataSaveGoodsInLicenses.listLicensesProduct;
        list.insert(list.end(), listGoodsTypesProduct.begin(), listGoodsTypesProduct.end());
    }
    engine::PlayerPrefs::SetInt(Key(), 1);
    if (PanelShop* panel = PanelShop::ins) {
        panel->UpdateUnlockSlotGoods();
        panel->SaveDataGoodsProduct();
    }
    engine::PlayerPrefs::Save();
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->buylLisence);
    return true;
}

} // namespace Tovanix
