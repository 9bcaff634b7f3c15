/*
 * Runs a developer window that steps the store level, day, money and energy, hides the HUD, skips
 * the tutorial and buys every licence or expansion it can. Start wires the buttons and Update
 * listens for the toggle key, so this component must stay active while objPanel, the window
 * itself, is switched on and off. The handlers act on the live singletons and return early when
 * the one they need is absent. Level, day and tutorial changes are also written to PlayerPrefs, so
 * that the stored state matches the live one.
 */
#include "game/ui/PanelHackGame.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "engine/Transform.h"
#include "game/ui/PanelSetting.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/BtnExpansion.h"
#include "game/world/Btn_Licenses.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/Licenses_Expansion_Store.h"
#include "game/world/PanelShop.h"

#include <algorithm>

namespace Tovanix {

namespace {

// The listener keeps a bare panel pointer, so a wired button must not outlive the panel.
void Wire(const engine::Ref<engine::Button>& button, PanelHackGame* panel, void (PanelHackGame::*handler)()) {
    if (engine::Button* b = button.Get()) b->onClick().AddListener([panel, handler] { (panel->*handler)(); });
}

// The licences tab wakes with the catalogue window; a developer may press before ever opening
// it, so its objects are switched on for a moment (its rows take their numbers then).
Licenses_Expansion_Store* LicencesTab() {
    if (Licenses_Expansion_Store::ins) return Licenses_Expansion_Store::ins;
    Licenses_Expansion_Store* tab = PanelShop::ins ? PanelShop::ins->licenses.Get() : nullptr;
    if (!tab) return nullptr;
    // Collects the inactive objects from the tab up to the root, innermost first, so that exactly
    // these can be switched off again.
    std::vector<engine::GameObject*> woken;
    for (engine::Transform* t = tab->transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) woken.push_back(t->gameObject());
    // Switched on from the outside in, so the tab comes up under parents that are already active.
    // With both the tab and its window off, the order is window on, tab on, tab off, window off.
    for (auto it = woken.rbegin(); it != woken.rend(); ++it) (*it)->SetActive(true);
    for (engine::GameObject* go : woken) go->SetActive(false);
    // Read again, because waking the tab is what is expected to set it; the result can still be
    // null, and callers test for that.
    return Licenses_Expansion_Store::ins;
}

// The HUD's own reference wins; the singleton is the fallback when there is no HUD or its
// reference is empty.
PanelSetting* Settings(UIInGame* hud) {
    PanelSetting* settings = hud ? hud->panelSetting.Get() : nullptr;
    return settings ? settings : PanelSetting::ins;
}

} // namespace

void PanelHackGame::Start() {
    Wire(btnMinusStore, this, &PanelHackGame::OnClickbtnMinusStore);
    Wire(btnPlusStore, this, &PanelHackGame::OnClickBtnPlusStore);
    Wire(btnMinusDay, this, &PanelHackGame::OnClickBtnMinusDay);
    Wire(btnPlusDay, this, &PanelHackGame::OnClickBtnPlusDay);
    Wire(btnMinusMoney, this, &PanelHackGame::OnClickBtnMinusMoney);
    Wire(btnPlusMoney, this, &PanelHackGame::OnClickBtnPlusMoney);
    Wire(btnMinusEnergy, this, &PanelHackGame::OnClickBtnMinusEnergy);
    Wire(btnPlusEnergy, this, &PanelHackGame::OnClickBtnPlusEnergy);
    Wire(btnUnlockAllLicenes, this, &PanelHackGame::OnClickUnlockAllLicense);
    Wire(btnUnlockAllSection, this, &PanelHackGame::OnClickUnlockAllSection);
    Wire(btnTurnOffUI, this, &PanelHackGame::OnClickTurnOffUI);
    Wire(btnTurnOnUI, this, &PanelHackGame::OnClickTurnOnUI);
    Wire(btnSkipTut, this, &PanelHackGame::OnClickSkipTut);
    Wire(btnClose, this, &PanelHackGame::Toggle);
}

void PanelHackGame::Update() {
    if (engine::Input::GetKeyDown(kToggleKey)) Toggle();
}

void PanelHackGame::Toggle() {
    engine::GameObject* window = objPanel.Get();
    if (!window) return;
    const bool show = !window->activeSelf();
    if (show) transform()->SetAsLastSibling(); // over whatever the HUD shows
    window->SetActive(show);
}

void PanelHackGame::UpdateStore(int lv) {
    GameController* gc = GameController::ins;
    if (!gc) return;
    gc->exp = 0.0f;
    // The step may be negative; at kLowestLevel a step down leaves the level where it is, though
    // the experience is still cleared.
    gc->levelStore = std::max(kLowestLevel, gc->levelStore + lv);
    {
        // The braces end the flush scope before the HUD text is touched, so level and experience
        // are stored as a pair first.
        engine::PlayerPrefs::FlushScope flush;
        engine::PlayerPrefs::SetInt("SaveLevel", gc->levelStore);
        // The stored experience goes with the level it was earned toward.
        engine::PlayerPrefs::SetFloat("SaveExp", 0.0f);
        engine::PlayerPrefs::Save();
    }
    if (UIInGame* hud = UIInGame::ins)
        if (engine::Text* t = hud->txtLvCurrent.Get()) t->SetText("store lv" + std::to_string(gc->levelStore));
}

void PanelHackGame::UpdateNewDay(int d) {
    InforNewDay* day = InforNewDay::ins;
    if (!day) return;
    // Held at 0 or above: stepping back from index 0 stays at 0. The index is stored before
    // SetNewDay runs, so live and saved values agree by then.
    day->indexNewDay = std::max(0, day->indexNewDay + d);
    engine::PlayerPrefs::SetInt("SaveIndexNewDay", day->indexNewDay);
    day->SetNewDay();
}

// The money and energy buttons pass a signed step to GameController instead of writing the
// balances here, so its own update code stays the one path for such changes.
void PanelHackGame::OnClickBtnMinusMoney() {
    if (GameController* gc = GameController::ins) gc->UpdateMoney(-float(kMoneyStep));
}
void PanelHackGame::OnClickBtnPlusMoney() {
    if (GameController* gc = GameController::ins) gc->UpdateMoney(float(kMoneyStep));
}
void PanelHackGame::OnClickBtnMinusEnergy() {
    if (GameController* gc = GameController::ins) gc->UpdateEnergy(-kEnergyStep);
}
void PanelHackGame::OnClickBtnPlusEnergy() {
    if (GameController* gc = GameController::ins) gc->UpdateEnergy(kEnergyStep);
}

void PanelHackGame::OnClickTurnOffUI() {
    UIInGame* hud = UIInGame::ins;
    if (!hud) return;
    // Zero alpha hides the HUD but leaves its objects active. The settings panel is switched off
    // separately.
    if (auto* group = hud->canvasGroup.Get()) group->SetAlpha(0.0f);
    if (PanelSetting* settings = Settings(hud); settings && settings->gameObject()->activeSelf()) {
        settings->gameObject()->SetActive(false);
        // Set only when this press really hid the panel and not cleared otherwise, so pressing the
        // button twice does not lose the memory of it.
        settingsHidden_ = true;
    }
}

void PanelHackGame::OnClickTurnOnUI() {
    UIInGame* hud = UIInGame::ins;
    if (!hud) return;
    // Only what the switch hid comes back: a closed settings panel stays closed.
    if (PanelSetting* settings = Settings(hud); settings && settingsHidden_) settings->gameObject()->SetActive(true);
    // Cleared after use, or a later press would reopen a settings panel the player has closed
    // since.
    settingsHidden_ = false;
    if (auto* group = hud->canvasGroup.Get()) group->SetAlpha(1.0f);
}

void PanelHackGame::OnClickSkipTut() {
    Tutorial* tut = Tutorial::Current();
    if (tut) {
        for (auto& panel : tut->listPanelTut)
            if (engine::GameObject* go = panel.Get()) go->SetActive(false);
        // The finished state is set before EnableHandTut is called, so that call already sees step
        // 0 of a completed tutorial.
        tut->tutComplete = 1;
        tut->numberTut = 0;
        tut->EnableHandTut();
        tut->EnableTutOpenBox(false); // the one hand the call above leaves
        tut->HideArrow();
    }
    // Written even when there is no live Tutorial, with the same values as the fields above: 1 for
    // complete, 0 for the step.
    engine::PlayerPrefs::SetInt("Tutorials", 1);
    engine::PlayerPrefs::SetInt("SaveNumberTut", 0);
}

void PanelHackGame::OnClickUnlockAllLicense() {
    Licenses_Expansion_Store* tab = LicencesTab();
    if (!tab) {
        engine::Log::Warning("developer panel: no licences tab in this scene");
        return;
    }
    int bought = 0;
    // The tests run left to right, so Buy is reached only for a row that neither shows as unlocked
    // nor reports itself owned, and the count rises only when Buy succeeds.
    for (auto& ref : tab->listBtnlicenses)
        if (Btn_Licenses* row = ref.Get(); row && row->statusUnlock != 1 && !row->IsOwned() && row->Buy()) ++bought;
    engine::Log::Info(engine::Str("developer panel: ", bought, " licences unlocked"));
}

void PanelHackGame::OnClickUnlockAllSection() {
    Licenses_Expansion_Store* tab = LicencesTab();
    GameController* gc = GameController::ins;
    if (!tab || !gc) {
        engine::Log::Warning("developer panel: no expansions in this scene");
        return;
    }
    int bought = 0;
    // Expansions go strictly in order; each purchase makes the next one the one on offer. The
    // stored key says what is owned (a row out of sight has not read it), and a row past the
    // store's wall sets is never bought.
    const int wallSets = int(gc->listWall.size());
    for (auto& ref : tab->listBtnExpansions) {
        BtnExpansion* row = ref.Get();
        // An empty or already owned row is skipped and the walk goes on; the two tests below end
        // it instead, because no later expansion may be bought before this one.
        if (!row || engine::PlayerPrefs::GetInt(row->Key(), 0) == 1) continue;
        // With four wall sets, index 3 is the last that can be bought and index 4 stops the loop.
        if (!row->hasWallSet || row->index >= wallSets) break;
        if (!row->Buy()) break;
        ++bought;
    }
    engine::Log::Info(engine::Str("developer panel: ", bought, " expansions unlocked"));
}

} // namespace Tovanix
