#include "game/ui/UIInGame.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/people/PanelService.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelLevelUp.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/Tutorial.h"
#include "game/world/GameController.h"

#include <string>

namespace Tovanix {

UIInGame::UIInGame() = default;
UIInGame::UIInGame(const UIInGame& other) = default;
UIInGame::~UIInGame() = default;

void UIInGame::Awake() { ins = this; }

void UIInGame::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void UIInGame::SpawnTxtInforWrong(int id) {
    lastToastId = id;
    GameController* gc = GameController::ins;
    if (gc && id >= 0 && id < int(gc->listTxtInfor.size()))
        engine::Log::Info("toast: " + gc->listTxtInfor[std::size_t(id)]);
    else
        engine::Log::Info("toast id " + std::to_string(id));
}

void UIInGame::ActiveRemoveAds(int /*id*/) {}

void UIInGame::ActiveUIControll(bool isCheck) {
    if (auto* controls = uiControll.Get()) controls->SetActive(isCheck);
}

void UIInGame::ShowAdsInter() {}
void UIInGame::ShowAdsInterDay2() {}

void UIInGame::ActiveOutOfMoney() { engine::Log::Info("HUD: not enough money"); }
void UIInGame::ActiveOutOfEnergy() { engine::Log::Info("HUD: not enough energy"); }

void UIInGame::SetExp(int exp) {
    GameController* gc = GameController::ins;
    if (!gc) return;
    gc->exp += float(exp);
    engine::PlayerPrefs::SetFloat("SaveExp", gc->exp);
    engine::PlayerPrefs::Save();
    if (gc->levelStore < 1 || gc->levelStore >= int(listTotalExp.size()) - 1) {
        engine::Log::Debug("store level " + std::to_string(gc->levelStore) + " has no next threshold");
        return;
    }
    if (gc->exp >= listTotalExp[std::size_t(gc->levelStore - 1)]) gc->UpdateLevelStore();
    float need = listTotalExp[std::size_t(gc->levelStore - 1)];
    if (auto* bar = imgFillTotalExp.Get()) bar->SetFillAmount(need > 0.0f ? gc->exp / need : 1.0f);
}

} // namespace Tovanix
