/*
 * Runs one row of the expansion list, from its buttons to the purchase itself. The saved flag
 * under the row's key decides ownership and is read again on every enable. A purchase passes two
 * gates: OnClickPurchase checks offer, level and money, then Buy checks ownership, wall set and
 * order again before it changes anything. Expansions go strictly by index when a store tab is
 * present, each purchase moving the next index on by one.
 */
#include "game/world/BtnExpansion.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "engine/nav/NavMesh.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/Licenses_Expansion_Store.h"
#include "game/world/MusicController.h"

namespace Tovanix {

namespace {

constexpr int kNotEnoughMoney = 5;

// Switches the whole object that carries the component, so a button disappears together with its
// children; null is ignored.
void SetShown(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

} // namespace

// Just the exact value 1 counts as owned; a missing key or any other number reads as not owned.
void BtnExpansion::OnEnable() {
    statusUnlock = engine::PlayerPrefs::GetInt(Key(), 0) == 1 ? 1 : 0;
    ActiveBtn();
}

void BtnExpansion::Start() {
    engine::Ref<BtnExpansion> self(this);
    if (auto* b = btnUnlock.Get())
        b->onClick().AddListener([self] {
            if (BtnExpansion* s = self.Get()) s->OnClickUnlock();
        });
    if (auto* b = btnPurchase.Get())
        b->onClick().AddListener([self] {
            if (BtnExpansion* s = self.Get()) s->OnClickPurchase();
        });
    if (auto* t = txtPrice.Get()) t->SetText(std::string("$").append(std::to_string(price)));
}

// Ownership is tested first and so wins over statusBtn: an owned row shows btnOwned whatever its
// offer state.
void BtnExpansion::ActiveBtn() {
    if (statusUnlock == 1) {
        SetShown(btnOwned.Get(), true);
        SetShown(btnPurchase.Get(), false);
        SetShown(btnUnlock.Get(), false);
    } else if (statusBtn == 1) {
        SetShown(btnOwned.Get(), false);
        SetShown(btnUnlock.Get(), false);
        SetShown(btnPurchase.Get(), true);
        SetShown(txtPrice.Get(), false);
    } else {
        SetShown(btnOwned.Get(), false);
        SetShown(btnPurchase.Get(), false);
        SetShown(btnUnlock.Get(), true);
    }
}

void BtnExpansion::OnClickPurchase() {
    Licenses_Expansion_Store* tab = store.Get();
    GameController* gc = GameController::ins;
    // The button shows only on the row on offer; a tap that reaches another row buys nothing.
    if (statusUnlock == 1 || !hasWallSet || !tab || tab->NextExpansion() != index || !gc || gc->levelStore < lv) {
        engine::Log::Warning(engine::Str("BtnExpansion: expansion ", index, " is not on offer; nothing bought"));
        return;
    }
    // The expansion and its payment land together: a kill leaves both or neither.
    engine::PlayerPrefs::FlushScope flush;
    // Exact money is enough: 400 buys an expansion priced 400 and leaves 0. The charge follows a
    // true result from Buy, so a refused purchase costs nothing.
    if (gc->moneyCurrent >= float(price)) {
        if (Buy()) gc->UpdateMoney(-float(price));
    } else if (UIInGame* hud = UIInGame::ins) {
        hud->SpawnTxtInforWrong(kNotEnoughMoney);
        hud->ActiveOutOfMoney();
    }
}

// Returns true just when this call made the purchase; false means nothing was bought and the
// caller must not charge.
bool BtnExpansion::Buy() {
    Licenses_Expansion_Store* tab = store.Get();
    // The saved flag is checked besides the field, which may lag behind it; the field is then
    // brought into line.
    if (statusUnlock == 1 || engine::PlayerPrefs::GetInt(Key(), 0) == 1) {
        statusUnlock = 1;
        return false;
    }
    if (!hasWallSet) {
        engine::Log::Error(engine::Str("BtnExpansion: expansion ", index, " has no wall set; not bought"));
        return false;
    }
    // Out of order would show a wall set and then, with the next purchase, move the wall back in.
    if (tab && tab->NextExpansion() != index) {
        engine::Log::Warning(engine::Str("BtnExpansion: expansion ", index, " refused; expansion ", tab->NextExpansion(),
                                         " comes first"));
        return false;
    }
    {
        engine::PlayerPrefs::FlushScope flush;
        statusUnlock = 1;
        engine::PlayerPrefs::SetInt(Key(), 1);
        ActiveBtn();
        if (GameController* gc = GameController::ins) gc->SetExpansionStore(index);
        // Buying index 3 makes 4 the next on offer. Without a tab the same number goes straight to
        // the saved key, and the order check above has been skipped.
        if (tab)
            tab->SetNextExpansion(index + 1);
        else
            engine::PlayerPrefs::SetInt(Licenses_Expansion_Store::kNextKey, index + 1);
        engine::PlayerPrefs::Save();
    }
    // Customers walk onto the new floor at once.
    engine::NavMeshWorld& nav = engine::NavMeshWorld::Get();
    // Has to follow SetExpansionStore, because the bake must see the changed store. A failed bake
    // is logged and the purchase stands.
    if (nav.isBaked() && !nav.Bake()) engine::Log::Error("BtnExpansion: the store's navigation did not rebake");
    if (tab) tab->CheckUnlock();
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->confirmMoney);
    return true;
}

} // namespace Tovanix
