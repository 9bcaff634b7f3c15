#include "game/world/Licenses_Expansion_Store.h"

#include "engine/PlayerPrefs.h"
#include "game/world/Btn_Licenses.h"

namespace Tovanix {

namespace {

// A sub-tab button's child 1 is its selection mark.
void SetMark(const engine::Ref<engine::Button>& b, bool on) {
    engine::Button* button = b.Get();
    if (button && button->transform()->childCount() > 1) button->transform()->GetChild(1)->gameObject()->SetActive(on);
}

} // namespace

void Licenses_Expansion_Store::Awake() {
    ins = this;
    unlockExpansion = engine::PlayerPrefs::GetInt("UnlockNumvberExpansion", 1);
    SetupRows();
}

void Licenses_Expansion_Store::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void Licenses_Expansion_Store::SetupRows() {
    for (std::size_t i = 0; i < listBtnlicenses.size(); ++i) {
        Btn_Licenses* row = listBtnlicenses[i].Get();
        if (!row) continue;
        row->index = int(i);
        if (i < listtxtLvLcenses.size()) row->lv = listtxtLvLcenses[i];
        if (i < listPriceLcenses.size()) row->price = listPriceLcenses[i];
        if (auto* t = row->txtPrice.Get()) t->SetText(std::string("$").append(std::to_string(row->price)));
        if (auto* t = row->txtLv.Get()) t->SetText("Shop lv" + std::to_string(row->lv));
        if (i < listSprLicenses.size())
            if (auto* icon = row->imgIcon.Get()) icon->SetSprite(listSprLicenses[i]);
        if (i < listTextNameLicenses.size())
            if (auto* t = row->txtName.Get()) t->SetText(listTextNameLicenses[i]);
    }
}

void Licenses_Expansion_Store::Start() {
    engine::Ref<Licenses_Expansion_Store> self(this);
    if (auto* b = btnLicenses.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickBtnLicenses();
        });
    OnClickBtnLicenses();
}

void Licenses_Expansion_Store::OnClickBtnLicenses() {
    SetMark(btnExpanion, false);
    if (auto* list = objExpanion.Get()) list->SetActive(false);
    if (auto* list = objLicenses.Get()) list->SetActive(true);
    SetMark(btnLicenses, true);
    for (auto& r : listBtnlicenses)
        if (Btn_Licenses* row = r.Get()) row->SetStatusUnLock();
}

void Licenses_Expansion_Store::CheckUnlock() {}

} // namespace Tovanix
