/*
 * Shows what the current store level unlocks and turns the glow every frame. OpenPanel marks the
 * player as busy with UI, restarts the pop-in and calls LevelUp to fill the labels and tiles from
 * dataSlotUnlock. OnClickExit clears that mark, opens the starter-pack offer at certain levels and
 * hides the popup, so an opening has to end there for the player to get control back.
 */
#include "game/ui/PanelLevelUp.h"

#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/ui/PanelStarterPack.h"
#include "game/ui/SlotUnlockedInLevelUp.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/CharacterControl.h"

#include <cmath>
#include <string>

namespace Tovanix {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (engine::GameObject* go = ref.Get()) go->SetActive(on);
}

} // namespace

void PanelLevelUp::Start() {
    for (auto* ref : {&btnExit, &btnContinue, &btnContinue_2})
        if (engine::Button* b = ref->Get()) b->onClick().AddListener([this] { OnClickExit(); });
}

void PanelLevelUp::OpenPanel() {
    openCount += 1;
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = true;
    if (engine::GameObject* body = img.Get()) {
        engine::Transform* t = body->transform();
        // A tween left from an earlier opening would fight the reset to zero, so it is stopped
        // before the scale is touched.
        engine::Tweens::KillTweensOf(t);
        t->SetLocalScale(engine::Vector3(0.0f));
        engine::Tweens::Scale(t, 1.0f, kOpenSeconds).SetEase(engine::Ease::OutBack);
    }
    LevelUp();
}

void PanelLevelUp::LevelUp() {
    // Without a GameController the popup falls back to level 1.
    const int level = GameController::ins ? GameController::ins->levelStore : 1;
    const std::string text = "Level " + std::to_string(level);
    if (auto* t = txtLv1.Get()) t->SetText(text);
    if (auto* t = txtLv2.Get()) t->SetText(text);
    // Tiles keep their state between openings: after a level with four unlocks, one with two would
    // still show two old tiles without this.
    for (auto& ref : slotUnlockeds)
        if (SlotUnlockedInLevelUp* tile = ref.Get()) tile->gameObject()->SetActive(false);
    bool matched = false;
    for (const ListDataSlotUnlock& list : dataSlotUnlock) {
        if (list.levelUnlock != level) continue;
        matched = true;
        const std::size_t n = list.dataSlotUnlocks.size();
        if (n > slotUnlockeds.size())
            engine::Log::Warning("level-up: level " + std::to_string(level) + " unlocks " + std::to_string(n) +
                                 " items but the popup has " + std::to_string(slotUnlockeds.size()) +
                                 " tiles; the rest are not shown");
        for (std::size_t i = 0; i < n && i < slotUnlockeds.size(); ++i)
            if (SlotUnlockedInLevelUp* tile = slotUnlockeds[i].Get()) {
                tile->gameObject()->SetActive(true);
                tile->AddData(list.dataSlotUnlocks[i]);
            }
    }
    // matched means a row exists for the level, even an empty one, and exactly one of the two
    // layouts is switched on.
    SetShown(panel_1, matched);
    SetShown(panel_2, !matched);
}

void PanelLevelUp::Update() {
    // Using the frame time keeps the speed independent of the frame rate, and the wrap keeps the
    // angle small: 350 plus 100 times 0.2 seconds is 370, stored as 10.
    rotZ = std::fmod(rotZ + kGlowDegreesPerSecond * engine::Time::deltaTime(), 360.0f);
    if (engine::Image* glow = imgGlow.Get()) glow->transform()->SetLocalEulerAngles({0.0f, 0.0f, rotZ});
}

void PanelLevelUp::OnClickExit() {
    // Cleared before the offer opens, so that nothing the offer's OpenPanel sets is undone here.
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = false;
    const int level = GameController::ins ? GameController::ins->levelStore : 1;
    if (level == 3 || level == 4 || level == 6) {
        UIInGame* hud = UIInGame::ins;
        if (PanelStarterPack* offer = hud ? hud->panelStarterPack.Get() : nullptr) {
            offer->gameObject()->SetActive(true);
            offer->OpenPanel();
        } else {
            engine::Log::Info("level-up: the starter-pack offer is due but not in the scene");
        }
    }
    gameObject()->SetActive(false);
}

} // namespace Tovanix
