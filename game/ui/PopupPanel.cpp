/*
 * Gives the HUD's popups their opening, their hold on the world's input and their reward helpers.
 * OpenPanel orders the popup among its siblings, activates it, takes the input and starts the
 * animation. Closing only deactivates the object: OnDisable then returns the input, so every way
 * of hiding it ends in the same place. The pack helpers follow one rule, so a pack shown as "-"
 * also pays nothing.
 */
#include "game/ui/PopupPanel.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"

namespace Tovanix {

void PopupPanel::Awake() {
    if (engine::Button* b = btnExit.Get()) b->onClick().AddListener([this] { OnClickExit(); });
}

void PopupPanel::OpenPanel() {
    openCount += 1;
    // In front of whatever the HUD made after it, so nothing above it takes a tap meant for it;
    // the toasts stay in front of it (a shortage's message comes just before its offer).
    transform()->SetAsLastSibling();
    // Sibling order only counts under one parent, so the toasts are moved only when they share
    // this popup's parent.
    if (UIInGame* hud = UIInGame::ins)
        if (engine::Transform* toasts = hud->pointTxtInfor.Get(); toasts && toasts->parent() == transform()->parent())
            toasts->SetAsLastSibling();
    gameObject()->SetActive(true);
    TakeInput();
    PopIn();
}

void PopupPanel::OnClickExit() { Hide(); }

void PopupPanel::OnDisable() { GiveInputBack(); }

void PopupPanel::PopIn() {
    engine::Image* body = img.Get();
    if (!body) return;
    engine::Transform* t = body->transform();
    // Reopening within the 0.35 seconds would otherwise leave two tweens driving the same scale.
    // OutBack runs slightly past full size before it settles at 1.
    engine::Tweens::KillTweensOf(t);
    t->SetLocalScale(engine::Vector3(0.0f));
    engine::Tweens::Scale(t, 1.0f, kPopSeconds).SetEase(engine::Ease::OutBack);
}

void PopupPanel::TakeInput() {
    CharacterControl* player = CharacterControl::ins;
    // Opening a popup that already holds the input must not save again: inputBefore_ would become
    // the true set by this popup, and closing it would leave the world blocked.
    if (holdsInput_ || !player) return;
    // A popup over another window (the catalogue) hands back what that window had set.
    inputBefore_ = player->isClickUI;
    player->isClickUI = true;
    holdsInput_ = true;
}

void PopupPanel::GiveInputBack() {
    // Without a matching TakeInput there is nothing to restore, and writing inputBefore_ would
    // overwrite what another window had set.
    if (!holdsInput_) return;
    holdsInput_ = false;
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = inputBefore_;
}

void PopupPanel::SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

void PopupPanel::Grant(int money, int energy) {
    GameController* gc = GameController::ins;
    // The wallet is checked before anything else, so without a GameController there is neither a
    // payment nor a sound.
    if (!gc) {
        engine::Log::Warning("offer: no wallet in this scene; nothing granted");
        return;
    }
    if (money > 0) gc->UpdateMoney(float(money));
    if (energy > 0) gc->UpdateEnergy(energy);
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->confirmMoney);
}

void PopupPanel::FillPacks(const std::vector<int>& rates, const std::vector<engine::Ref<engine::Text>>& rateTexts,
                           const std::vector<int>& amounts, const std::vector<engine::Ref<engine::Text>>& amountTexts,
                           const std::string& prefix, const std::string& what) {
    if (rates.size() != rateTexts.size() || amounts.size() != amountTexts.size() || rates.size() != amounts.size())
        engine::Log::Error(engine::Str(what, ": ", rates.size(), " value badges for ", rateTexts.size(), " texts, ",
                                       amounts.size(), " amounts for ", amountTexts.size(),
                                       " texts; only the complete packs are offered"));
    // Badges and amounts are filled separately, so a short list in one does not hold back the
    // other. Badge texts beyond the rates keep what they showed.
    for (std::size_t i = 0; i < rates.size() && i < rateTexts.size(); ++i)
        SetText(rateTexts[i], std::to_string(rates[i]) + "% Value!");
    // With amounts {50, 0}, three texts and the prefix "$", the texts read "$50", "-" and "-".
    for (std::size_t i = 0; i < amountTexts.size(); ++i)
        SetText(amountTexts[i], i < amounts.size() && amounts[i] > 0 ? prefix + std::to_string(amounts[i]) : "-");
}

int PopupPanel::PackAmount(const std::vector<int>& amounts, const std::vector<engine::Ref<engine::Text>>& amountTexts,
                           int index, const std::string& what) {
    // The index counts from 0 but the log counts from 1: index 3 in a three-pack offer is reported
    // as pack 4. Callers get 0 for each refusal, which Grant skips.
    if (index < 0 || index >= int(amounts.size()) || index >= int(amountTexts.size())) {
        engine::Log::Error(engine::Str(what, ": pack ", index + 1, " has no amount or no text for it; nothing granted"));
        return 0;
    }
    const int amount = amounts[std::size_t(index)];
    if (amount < 1) {
        engine::Log::Error(engine::Str(what, ": pack ", index + 1, " holds ", amount, "; nothing granted"));
        return 0;
    }
    return amount;
}

} // namespace Tovanix
