/*
 * Sells the rows of the services panel for energy. A row reads on creation whether it was bought,
 * picks the button to show each time it is enabled, and on a press checks the price, charges and
 * applies its effect. Row 0 can be bought again and again and is not recorded; rows 1 and 2 store
 * a flag under a key made from their index.
 */
#include "game/people/BtnService.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "game/people/PanelService.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/MusicController.h"

namespace Tovanix {

namespace {

constexpr int kToastNoEnergy = 16;
constexpr int kToastBoxesCleared = 19;

void Show(const engine::Ref<engine::Button>& b, bool on) {
    if (engine::Button* button = b.Get()) button->gameObject()->SetActive(on);
}

void Toast(int id) {
    if (UIInGame* hud = UIInGame::ins) hud->SpawnTxtInforWrong(id);
}

} // namespace

std::string BtnService::SaveKey(int i) { return "SaveBtnService" + std::to_string(i); }

void BtnService::Awake() {
    idSave = engine::PlayerPrefs::GetInt(SaveKey(index), 0);
    if (engine::Button* b = btnBuy.Get()) b->onClick().AddListener([this] { OnClickBtn(); });
}

void BtnService::OnEnable() { ActiveBtn(); }

// The three conditions exclude each other: bought wins, then the first day (or no day object)
// gives coming-soon, and what is left gives buy. Row 0 keeps its buttons as they are laid out.
void BtnService::ActiveBtn() {
    if (index == 0) return;
    const bool bought = idSave == 1;
    const InforNewDay* day = InforNewDay::ins;
    const bool firstDay = !day || day->indexNewDay <= 0;
    Show(btnOwned, bought);
    Show(btnCommingSoon, !bought && firstDay);
    Show(btnBuy, !bought && !firstDay);
}

void BtnService::OnClickBtn() {
    GameController* gc = GameController::ins;
    if (!gc) return;
    // Guards the price table of three entries: an index of 3 would read past its end.
    if (index < 0 || index > 2) {
        engine::Log::Warning(engine::Str("Services: no service ", index));
        return;
    }
    if (index != 0 && idSave == 1) return; // once
    const int price = kEnergyPrice[index];
    // Energy equal to the price is enough: 10 buys row 1 and leaves 0.
    if (gc->energyCurrent < price) {
        Toast(kToastNoEnergy);
        if (index != 0)
            if (UIInGame* hud = UIInGame::ins) hud->ActiveOutOfEnergy();
        return;
    }
    MusicController* hub = MusicController::ins;
    if (index == 0) {
        gc->UpdateEnergy(-price);
        gc->DestroyBox();
        if (hub) hub->SetSoundInGame(hub->confirmMoney);
        Toast(kToastBoxesCleared);
        return;
    }
    {
        // The purchase is written before the charge and both land in one flush: a kill never
        // takes the energy without the service.
        engine::PlayerPrefs::FlushScope flush;
        // Set along with the stored flag, because ActiveBtn and the check against a second
        // purchase read this member and not the store.
        idSave = 1;
        engine::PlayerPrefs::SetInt(SaveKey(index), 1);
        gc->UpdateEnergy(-price);
        engine::PlayerPrefs::Save();
    }
    if (hub) hub->SetSoundInGame(hub->confirmMoney);
    ActiveBtn();
    if (index == 1)
        if (PanelService* panel = gameObject()->GetComponentInParent<PanelService>()) panel->ActiveBtnStaff();
}

} // namespace Tovanix
