/*
 * Runs a tab that shows either the licence list or the store expansion list. Waking settles which
 * expansion is next on offer and fills the rows from parallel lists of prices, levels, names and
 * icons. Starting makes sure the wall sets have been checked, wires the two sub-tab buttons and
 * opens the licence list. Opening the expansion list works out each row again from its saved
 * purchase flag, the store level and the next number, which is kept both in a member and in
 * PlayerPrefs.
 */
#include "game/world/Licenses_Expansion_Store.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "game/world/BtnExpansion.h"
#include "game/world/Btn_Licenses.h"
#include "game/world/GameController.h"

namespace Tovanix {

namespace {

// A sub-tab button's child 1 is its selection mark.
void SetMark(const engine::Ref<engine::Button>& b, bool on) {
    engine::Button* button = b.Get();
    // Child 1 exists only with two or more children; a button without a mark is left alone.
    if (button && button->transform()->childCount() > 1) button->transform()->GetChild(1)->gameObject()->SetActive(on);
}

std::string PriceText(int price) { return std::string("$").append(std::to_string(price)); }
std::string LevelText(int lv) { return "Shop lv" + std::to_string(lv); }

} // namespace

void Licenses_Expansion_Store::Awake() {
    ins = this;
    NextExpansion();
    SetupRows();
}

int Licenses_Expansion_Store::NextExpansion() {
    // PlayerPrefs is read once; afterwards the member answers, so later changes must go through
    // SetNextExpansion().
    if (nextRead_) return unlockExpansion;
    nextRead_ = true;
    int next = engine::PlayerPrefs::GetInt(kNextKey, 1);
    if (next < 1) {
        engine::Log::Warning(engine::Str("Licenses_Expansion_Store: stored next expansion ", next, " reads 1"));
        next = 1;
    }
    // The walls standing further out than the stored number says: offer the one after them, so a
    // purchase never moves the wall back in.
    const int standing = GameController::ins ? GameController::ins->indexExpansionStore
                                             : engine::PlayerPrefs::GetInt("SaveExpansionStore", 0);
    // With the walls at 3 and a stored 2, expansion 4 is offered and saved. With the walls at 0
    // and a stored 1, nothing changes.
    if (standing >= next) {
        engine::Log::Warning(engine::Str("Licenses_Expansion_Store: the store stands at expansion ", standing,
                                         " but the next on offer was ", next, "; offering ", standing + 1));
        next = standing + 1;
        engine::PlayerPrefs::SetInt(kNextKey, next);
    }
    unlockExpansion = next;
    return unlockExpansion;
}

void Licenses_Expansion_Store::SetNextExpansion(int next) {
    // Counts as the first read, so a later NextExpansion() returns this value instead of loading
    // the stored one.
    nextRead_ = true;
    unlockExpansion = next;
    engine::PlayerPrefs::SetInt(kNextKey, next);
}

void Licenses_Expansion_Store::CheckWallSets(int wallSets) {
    // Keeps Start() from counting the walls again.
    wallSetsChecked_ = true;
    for (auto& r : listBtnExpansions) {
        BtnExpansion* row = r.Get();
        if (!row) continue;
        // Set 0 takes one place: 4 wall sets allow rows 1 to 3, and row 4 is refused.
        row->hasWallSet = row->index < wallSets;
        if (!row->hasWallSet)
            engine::Log::Error(engine::Str("Licenses_Expansion_Store: expansion ", row->index, " has no wall set (the store has ",
                                           wallSets, "); it cannot be bought"));
    }
}

void Licenses_Expansion_Store::OnDestroy() {
    // An instance that ins no longer points to must not clear the pointer to its successor.
    if (ins == this) ins = nullptr;
}

void Licenses_Expansion_Store::SetupRows() {
    for (std::size_t i = 0; i < listBtnExpansions.size(); ++i) {
        BtnExpansion* row = listBtnExpansions[i].Get();
        if (!row) continue;
        // Expansion rows count from 1, since 0 means the unexpanded store; licence rows below
        // count from 0.
        row->index = int(i) + 1;
        row->store = this;
        // Where a list is shorter than the rows, the row keeps its own value, and the labels show
        // whatever the row ends up with.
        if (i < listTxtLv.size()) row->lv = listTxtLv[i];
        if (i < listPrice.size()) row->price = listPrice[i];
        if (auto* t = row->txtPrice.Get()) t->SetText(PriceText(row->price));
        if (auto* t = row->txtLv.Get()) t->SetText(LevelText(row->lv));
    }
    for (std::size_t i = 0; i < listBtnlicenses.size(); ++i) {
        Btn_Licenses* row = listBtnlicenses[i].Get();
        if (!row) continue;
        row->index = int(i);
        if (i < listtxtLvLcenses.size()) row->lv = listtxtLvLcenses[i];
        if (i < listPriceLcenses.size()) row->price = listPriceLcenses[i];
        if (auto* t = row->txtPrice.Get()) t->SetText(PriceText(row->price));
        if (auto* t = row->txtLv.Get()) t->SetText(LevelText(row->lv));
        if (i < listSprLicenses.size())
            if (auto* icon = row->imgIcon.Get()) icon->SetSprite(listSprLicenses[i]);
        if (i < listTextNameLicenses.size())
            if (auto* t = row->txtName.Get()) t->SetText(listTextNameLicenses[i]);
    }
}

void Licenses_Expansion_Store::Start() {
    // Fallback for when CheckWallSets() has not been called yet; empty wall entries do not count
    // as sets.
    if (!wallSetsChecked_ && GameController::ins) {
        int sets = 0;
        for (auto& w : GameController::ins->listWall) sets += w ? 1 : 0;
        CheckWallSets(sets);
    }
    // The listeners hold a Ref and test it on each click, rather than keeping a bare pointer to
    // the tab.
    engine::Ref<Licenses_Expansion_Store> self(this);
    if (auto* b = btnExpanion.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickBtnExpanion();
        });
    if (auto* b = btnLicenses.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickBtnLicenses();
        });
    // Leaves exactly one list and one mark active from the start.
    OnClickBtnLicenses();
}

void Licenses_Expansion_Store::OnClickBtnLicenses() {
    SetMark(btnExpanion, false);
    if (auto* list = objExpanion.Get()) list->SetActive(false);
    if (auto* list = objLicenses.Get()) list->SetActive(true);
    SetMark(btnLicenses, true);
    // Row states are refreshed on every opening, as they may have changed while the list was
    // hidden.
    for (auto& r : listBtnlicenses)
        if (Btn_Licenses* row = r.Get()) row->SetStatusUnLock();
}

void Licenses_Expansion_Store::OnClickBtnExpanion() {
    SetMark(btnLicenses, false);
    if (auto* list = objLicenses.Get()) list->SetActive(false);
    if (auto* list = objExpanion.Get()) list->SetActive(true);
    SetMark(btnExpanion, true);
    CheckUnlock();
}

void Licenses_Expansion_Store::CheckUnlock() {
    // Without a game controller the store counts as level 1.
    const int level = GameController::ins ? GameController::ins->levelStore : 1;
    for (auto& r : listBtnExpansions) {
        BtnExpansion* row = r.Get();
        if (!row) continue;
        // A row not shown yet has not read its key.
        row->statusUnlock = engine::PlayerPrefs::GetInt(row->Key(), 0) == 1 ? 1 : 0;
        row->ActiveBtn();
        // A bought row keeps the look ActiveBtn() gave it.
        if (row->statusUnlock == 1) continue;
        engine::Button* purchase = row->btnPurchase.Get();
        engine::Button* locked = row->btnUnlock.Get();
        // With 3 next and the store at level 5, row 3 needing level 4 is on offer, while row 4
        // stays closed whatever its level.
        const bool onOffer = row->index == NextExpansion() && row->hasWallSet && level >= row->lv;
        if (onOffer) {
            if (purchase) {
                purchase->gameObject()->SetActive(true);
                purchase->SetInteractable(true);
            }
            if (locked) locked->gameObject()->SetActive(false);
        } else {
            // Neither button reacts here, but which of them is visible stays as ActiveBtn() left
            // it.
            if (locked) locked->SetInteractable(false);
            if (purchase) purchase->SetInteractable(false);
        }
    }
}

} // namespace Tovanix
