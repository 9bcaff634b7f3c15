/*
 * Runs the shop window: it builds the catalogue tiles, unlocks those that may be ordered, switches
 * tabs and counts down two free rewards. Start first fills the cooldown lengths, then loads the
 * saved goods, makes locked tiles from the licence rows and unlocks the ones in the saved record,
 * and last restores the cooldowns. Update then counts both cooldowns every frame. Each cooldown
 * lives in a pair of saved keys, a flag and a time stamp, and the stamp's presence decides whether
 * the slot is cooling.
 */
#include "game/world/PanelShop.h"

#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "game/Utilities/Common/RandomExtension.h"
#include "game/ui/PanelIAP.h"
#include "game/ui/SlotIAP.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/BtnPageInShop.h"
#include "game/world/Btn_Licenses.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/Licenses_Expansion_Store.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/Product_Pets_Furniture.h"
#include "game/world/SlotsItems.h"

#include <algorithm>
#include <optional>
#include <string>

namespace Tovanix {

namespace {


// The two vectors must be different objects, since inserting a vector's own range into itself is
// undefined.
template <class T>
void Append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

void PanelShop::Awake() { ins = this; }

void PanelShop::OnDestroy() {
    // Another panel may have taken over the pointer since, and its registration must survive this
    // one's destruction.
    if (ins == this) ins = nullptr;
}

void PanelShop::Start() {
    // The full lengths must be set before the LoadTimeReward calls below, which clamp the time
    // left against them.
    timeConfigMoneyIAP = startTimeConfigMoney = kFreeRewardCooldown;
    timeConfigEnergyIAP = startTimeConfigEnergy = kFreeRewardCooldown;
    // The button may outlive the panel, so the listener holds a Ref that reads null once the panel
    // is gone, not a bare pointer.
    engine::Ref<PanelShop> self(this);
    if (auto* b = btnExit.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickExit();
        });
    LoadDataGoodsProduct();
    if (Product_Pets_Furniture* p = product.Get()) p->LoadDataSlotItems(p->listGoodsTypesFurniture, p->page_Furniture.Get());
    LoadTimeRewardEnergy();
    LoadTimeRewardMoney();
}

void PanelShop::Update() {
    SaveTimeRewardIAPEnergy();
    SaveTimeRewardIAPMoney();
}

// Slot 7 uses the keys "SlotIAP7" and "SaveTimeIAPReward7". Changing either prefix would orphan
// cooldowns already saved.
std::string PanelShop::RewardFlagKey(int slot) { return "SlotIAP" + std::to_string(slot); }
std::string PanelShop::RewardStampKey(int slot) { return "SaveTimeIAPReward" + std::to_string(slot); }
bool PanelShop::IsRewardCooling(int slot) { return engine::PlayerPrefs::HasKey(RewardStampKey(slot)); }

// Any slot other than the money slot gets the energy clock, so callers must rule out slots that
// are not free rewards first. The pointers lead into this panel's own fields, so writes through
// them change the panel.
PanelShop::RewardClock PanelShop::ClockOf(int slot) {
    if (slot == kFreeMoneySlot) return {&timeConfigMoneyIAP, &startTimeConfigMoney, &dateTimeMoney};
    return {&timeConfigEnergyIAP, &startTimeConfigEnergy, &dateTimeEnergy};
}

float PanelShop::RewardTimeLeft(int slot) const {
    // The key is tested because the time field is back at its full 300 when nothing is cooling,
    // which would otherwise be reported as time left.
    if ((slot != kFreeMoneySlot && slot != kFreeEnergySlot) || !IsRewardCooling(slot)) return 0.0f;
    return slot == kFreeMoneySlot ? timeConfigMoneyIAP : timeConfigEnergyIAP;
}

void PanelShop::LoadTimeRewardEnergy() { LoadTimeReward(kFreeEnergySlot); }
void PanelShop::LoadTimeRewardMoney() { LoadTimeReward(kFreeMoneySlot); }
void PanelShop::SaveTimeRewardIAPEnergy() { SaveTimeReward(kFreeEnergySlot); }
void PanelShop::SaveTimeRewardIAPMoney() { SaveTimeReward(kFreeMoneySlot); }
void PanelShop::RemoveDataRewardEnergy() { RemoveDataReward(kFreeEnergySlot); }
void PanelShop::RemoveDataRewardMoney() { RemoveDataReward(kFreeMoneySlot); }

// Brings one slot's cooldown back after a restart. The stamp is the authority: without it the flag
// is cleared, with it the flag is forced to 1. The time left is then worked out from the stamp,
// and RemoveDataReward ends the cooldown if nothing remains.
void PanelShop::LoadTimeReward(int slot) {
    using engine::PlayerPrefs;
    const std::string stampKey = RewardStampKey(slot), flagKey = RewardFlagKey(slot);
    if (!PlayerPrefs::HasKey(stampKey)) {
        // The stamp says whether the slot cools down; a flag left without one would keep it grey.
        if (PlayerPrefs::GetInt(flagKey, 0) != 0) {
            engine::Log::Warning(
                engine::Str("PanelShop: reward slot ", slot, " was marked cooling without a time; it can be claimed"));
            PlayerPrefs::SetInt(flagKey, 0);
        }
        return;
    }
    if (PlayerPrefs::GetInt(flagKey, 0) != 1) PlayerPrefs::SetInt(flagKey, 1);
    RewardClock c = ClockOf(slot);
    const std::string text = PlayerPrefs::GetString(stampKey);
    const std::optional<engine::DateTime> stamp = engine::DateTime::ParseIso(text);
    if (!stamp) {
        engine::Log::Warning(engine::Str("PanelShop: reward slot ", slot, ": its cooldown time \"", text,
                                         "\" cannot be read; the cooldown ends now"));
        *c.left = 0.0f;
    } else {
        *c.stamp = *stamp;
        // With a full length of 300, a stamp 120 seconds old leaves 180 and one 400 seconds old
        // leaves 0. A stamp 60 seconds in the future would give 360, which the clamp holds at 300.
        const double closed = engine::WallClock::LocalNow().SecondsSince(*stamp);
        // A clock set back (a stamp from the future) must not lengthen the cooldown.
        *c.left = float(std::clamp(double(*c.full) - closed, 0.0, double(*c.full)));
    }
    RemoveDataReward(slot);
}

// Counts one frame off a cooling slot. The stamp is moved to the present every time, so at the
// next start its age is the time the game was closed.
void PanelShop::SaveTimeReward(int slot) {
    const std::string stampKey = RewardStampKey(slot);
    // Without this test an idle slot would count down and gain a stamp, which would mark it as
    // cooling.
    if (!engine::PlayerPrefs::HasKey(stampKey)) return;
    RewardClock c = ClockOf(slot);
    *c.left -= engine::Time::deltaTime();
    *c.stamp = engine::WallClock::LocalNow();
    engine::PlayerPrefs::SetString(stampKey, c.stamp->ToIsoString());
    RemoveDataReward(slot);
}

// Ends a cooldown that has run out and does nothing while time remains, so it can be called after
// every count. Deleting the stamp stops the counting in SaveTimeReward, and the clock is refilled
// for the next claim.
void PanelShop::RemoveDataReward(int slot) {
    RewardClock c = ClockOf(slot);
    if (*c.left > 0.0f) return;
    engine::PlayerPrefs::SetInt(RewardFlagKey(slot), 0);
    engine::PlayerPrefs::DeleteKey(RewardStampKey(slot));
    // A page on screen keeps the slot's cooling look until it is shown again.
    UIInGame* hud = UIInGame::ins;
    PanelIAP* page = hud ? hud->panelIAP.Get() : nullptr;
    if (page && !page->gameObject()->activeInHierarchy()) {
        if (SlotIAP* s = page->Slot(slot)) s->ActiveBtnFree();
    }
    *c.left = *c.full;
}

// Writing the stamp is what makes IsRewardCooling true and lets Update count this slot. The flag
// is not touched here.
void PanelShop::StartRewardCooldown(int slot) {
    if (slot != kFreeMoneySlot && slot != kFreeEnergySlot) return;
    RewardClock c = ClockOf(slot);
    *c.left = *c.full;
    *c.stamp = engine::WallClock::LocalNow();
    engine::PlayerPrefs::SetString(RewardStampKey(slot), c.stamp->ToIsoString());
}

// Fills the orderable record from one of three sources: the first two licence rows when nothing is
// stored, the stored text when it reads well, or the owned licences when it does not. In each case
// the tiles are made before they are unlocked, because SpawnPet_Product locks every tile it makes
// and would undo an earlier unlock.
void PanelShop::LoadDataGoodsProduct() {
    engine::PlayerPrefs::FlushScope flush;
    DataSaveGoodsInLicenses parsed;
    DataInGame::StoredRead r = DataInGame::ReadStored(kSaveKey, parsed, "PanelShop: the orderable goods");
    if (r.state == DataInGame::Stored::Absent || r.state == DataInGame::Stored::Empty) {
        // First start: the two starter rows, whatever their kinds.
        if (Licenses_Expansion_Store* tab = licenses.Get()) {
            auto& rows = tab->listBtnlicenses;
            if (rows.size() > 0 && rows[0]) Append(dataSaveGoodsInLicenses.listLicensesProduct, rows[0]->listGoodsTypesProduct);
            if (rows.size() > 1 && rows[1]) Append(dataSaveGoodsInLicenses.listLicensesPet, rows[1]->listGoodsTypesProduct);
        }
        SpawnPet_Product();
        // The starter tiles must be orderable from the first start on, not only after a restart.
        UpdateUnlockSlotGoods();
        SaveDataGoodsProduct();
        return;
    }
    if (r.state == DataInGame::Stored::Read) {
        // Assigning into the existing record keeps the listLicensesProduct reference valid, as it
        // is bound to that record's member.
        dataSaveGoodsInLicenses = std::move(parsed);
    } else {
        // The bad text waits aside; the owned licences say what is orderable.
        engine::Log::Warning("PanelShop: rebuilding the orderable goods from the owned licences");
        RebuildFromOwnedLicenses();
    }
    // Once the unreadable text has been set aside, the rebuilt record takes its place under the
    // key.
    if (r.keptAside) SaveDataGoodsProduct();
    SpawnPet_Product();
    UpdateUnlockSlotGoods();
}

// Starts from an empty record, so goods that no owned row vouches for are dropped. Without a
// licences tab the record stays empty.
void PanelShop::RebuildFromOwnedLicenses() {
    dataSaveGoodsInLicenses = {};
    Licenses_Expansion_Store* tab = licenses.Get();
    if (!tab) return;
    for (auto& r : tab->listBtnlicenses) {
        Btn_Licenses* row = r.Get();
        if (!row || !row->IsOwned()) continue;
        Append(row->typeLicenses == TypeLicenses::PetLicenses ? dataSaveGoodsInLicenses.listLicensesPet
                                                              : dataSaveGoodsInLicenses.listLicensesProduct,
               row->listGoodsTypesProduct);
    }
}

// Collects the goods of all licence rows, owned or not, and makes a locked tile for each. The two
// lists are appended to and not cleared, so a second call would make the earlier tiles again.
void PanelShop::SpawnPet_Product() {
    if (Licenses_Expansion_Store* tab = licenses.Get())
        for (auto& r : tab->listBtnlicenses)
            if (Btn_Licenses* row = r.Get())
                Append(row->typeLicenses == TypeLicenses::Licenses ? listLicenses : listPetLicenses, row->listGoodsTypesProduct);
    Product_Pets_Furniture* p = product.Get();
    if (!p) {
        if (!listLicenses.empty() || !listPetLicenses.empty())
            engine::Log::Warning("PanelShop: no catalogue pages to put the tiles on");
        return;
    }
    auto spawn = [&](const std::vector<GoodsType>& types, engine::Transform* parent) {
        for (GoodsType type : types) {
            // MakeSlot may return null for a type; that type is then skipped and the rest still
            // get their tiles.
            SlotsItems* tile = p->MakeSlot(type, parent);
            if (!tile) continue;
            tile->product = p;
            tile->LockBtn();
        }
    };
    spawn(listLicenses, p->page_Product.Get());
    spawn(listPetLicenses, p->page_Pet.Get());
}

// Opens every tile whose type is in the saved record, including several tiles of one type. It does
// not lock anything, so a type taken out of the record keeps its open tile.
void PanelShop::UpdateUnlockSlotGoods() {
    Product_Pets_Furniture* p = product.Get();
    if (!p) return;
    auto unlock = [&](const std::vector<GoodsType>& types) {
        for (GoodsType type : types)
            for (auto& t : p->listSlotsItems)
                if (SlotsItems* tile = t.Get(); tile && tile->goodsType == type) tile->UnlockBtn();
    };
    unlock(dataSaveGoodsInLicenses.listLicensesProduct);
    unlock(dataSaveGoodsInLicenses.listLicensesPet);
}

void PanelShop::SaveDataGoodsProduct() {
    engine::PlayerPrefs::SetString(kSaveKey, engine::JsonUtility::ToJson(dataSaveGoodsInLicenses, true));
    engine::PlayerPrefs::Save();
}

GoodsType PanelShop::SelectGoodsType() const {
    if (listLicensesProduct.empty()) {
        engine::Log::Warning("PanelShop: no orderable product to pick");
        return GoodsType::Null;
    }
    // Shuffles a copy, so the saved order stays as it is; a type listed twice is in the draw
    // twice.
    std::vector<GoodsType> pick = listLicensesProduct;
    Utilities::Common::RandomExtension::Shuffle(pick);
    return pick.front();
}

// Walks all tabs so that the chosen one is shown and the rest are hidden in one pass. An id
// outside the list matches no tab and hides every page.
void PanelShop::OnClickBtnPage(int id) {
    for (int i = 0; i < int(listBtnPageInShops.size()); ++i) {
        BtnPageInShop* tab = listBtnPageInShops[std::size_t(i)].Get();
        engine::GameObject* page = i < int(listPageObj.size()) ? listPageObj[std::size_t(i)].Get() : nullptr;
        engine::Image* face = tab && tab->btn ? tab->btn->image() : nullptr;
        if (i == id) {
            // The open tab stops taking clicks, so it cannot be chosen again until another tab has
            // been opened.
            if (face) face->SetRaycastTarget(false);
            if (tab && tab->imgSelect) tab->imgSelect->gameObject()->SetActive(true);
            if (page) page->SetActive(true);
            Tutorial* tut = Tutorial::Current();
            if (id == 0 && tut) {
                if (tut->numberTut == 36) tut->SetTutorialLicenses();
                if (tut->numberTut == 15) tut->SetTutorial();
            }
            if (id == 1) {
                if (tut && tut->numberTut == 34) tut->SetTutorialLicenses();
                if (Licenses_Expansion_Store* tabLicenses = licenses.Get()) {
                    tabLicenses->CheckUnlock();
                    tabLicenses->OnClickBtnLicenses();
                }
            }
        } else {
            if (face) face->SetRaycastTarget(true);
            if (tab && tab->imgSelect) tab->imgSelect->gameObject()->SetActive(false);
            if (page) page->SetActive(false);
        }
    }
}

void PanelShop::EnableLicenses() {
    const int step = Tutorial::CurrentStep();
    // The licences tab stays closed during tutorial steps 1 to 30: step 15 disables it, while 0
    // and 31 enable it.
    if (listBtnPageInShops.size() > 1)
        if (BtnPageInShop* tab = listBtnPageInShops[1].Get(); tab && tab->btn) tab->btn->SetInteractable(step <= 0 || step > 30);
}

// Undoes what the open shop holds: the shop camera goes off, the game controls and shop button
// return, and isClickUI is cleared so the player can act again. Each part is tested by itself, so
// one missing object does not stop the rest.
void PanelShop::OnClickExit() {
    GameController* gc = GameController::ins;
    if (gc && gc->camShop) gc->camShop->SetActive(false);
    UIInGame* hud = UIInGame::ins;
    if (hud) hud->ActiveUIControll(true);
    if (Tutorial* tut = Tutorial::Current(); tut && (tut->numberTut == 28 || tut->numberTut == 18)) tut->SetTutorial();
    if (hud && hud->btnShop) hud->btnShop->gameObject()->SetActive(true);
    if (CharacterControl::ins) CharacterControl::ins->isClickUI = false;
    if (auto* window = objPanelShop.Get()) window->SetActive(false);
    GameController::HideBannerAd();
}

// Opens the tiles of the types in listGoodsTypesPet without adding them to the saved record.
void PanelShop::UnlockBtnPet() {
    Product_Pets_Furniture* p = product.Get();
    if (!p) return;
    for (auto& t : p->listSlotsItems) {
        SlotsItems* tile = t.Get();
        if (tile && std::find(listGoodsTypesPet.begin(), listGoodsTypesPet.end(), tile->goodsType) != listGoodsTypesPet.end())
            tile->UnlockBtn();
    }
}

} // namespace Tovanix
