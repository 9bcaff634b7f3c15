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
    bind(btnUnlock, &Btn_Licenses::Buy);
    bind(btnPurchase, &Btn_Licenses::OnClickPurchase);
    statusUnlock = IsOwned() ? 1 : 0;
    if (auto* t = txtPrice.Get()) t->SetText(std::string("$").append(std::to_string(price)));
    ActiveBtn();
}

void Btn_Licenses::ActiveBtn() {
    if (statusUnlock == 1) {
        SetShown(btnOwned.Get(), true);
        SetShown(btnUnlock.Get(), false);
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
    const int level = GameController::ins ? GameController::ins->levelStore : 1;
    if (level < lv) {
        if (auto* b = btnUnlock.Get()) b->SetInteractable(false);
    } else {
        SetShown(btnPurchase.Get(), true);
    }
}

void Btn_Licenses::OnClickPurchase() {
    Tutorial* tut = Tutorial::Current();
    if (index == kHintRow && tut && tut->numberTut != 0) {
        tut->numberTut = kHintStep;
        tut->SetTutorialLicenses();
    }
    GameController* gc = GameController::ins;
    if (gc && gc->moneyCurrent >= float(price)) {
        Buy();
        gc->UpdateMoney(-float(price));
    } else if (UIInGame* hud = UIInGame::ins) {
        hud->SpawnTxtInforWrong(kNotEnoughMoney);
        hud->ActiveOutOfMoney();
    }
}

void Btn_Licenses::Buy() {
    statusUnlock = 1;
    engine::PlayerPrefs::Save();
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
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->buylLisence);
}

} // namespace Tovanix
