#include "game/ui/PopupPanel.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/world/MobileInput/CharacterControl.h"

namespace Tovanix {

void PopupPanel::Awake() {
    if (engine::Button* b = btnExit.Get()) b->onClick().AddListener([this] { OnClickExit(); });
}

void PopupPanel::OpenPanel() {
    openCount += 1;
    gameObject()->SetActive(true);
    TakeInput();
    PopIn();
}

void PopupPanel::OnClickExit() { gameObject()->SetActive(false); }

void PopupPanel::OnDisable() { GiveInputBack(); }

void PopupPanel::PopIn() {
    engine::Image* body = img.Get();
    if (!body) return;
    engine::Transform* t = body->transform();
    engine::Tweens::KillTweensOf(t);
    t->SetLocalScale(engine::Vector3(0.0f));
    engine::Tweens::Scale(t, 1.0f, kPopSeconds).SetEase(engine::Ease::OutBack);
}

void PopupPanel::TakeInput() {
    CharacterControl* player = CharacterControl::ins;
    if (holdsInput_ || !player) return;
    // A popup over another window (the catalogue) hands back what that window had set.
    inputBefore_ = player->isClickUI;
    player->isClickUI = true;
    holdsInput_ = true;
}

void PopupPanel::GiveInputBack() {
    if (!holdsInput_) return;
    holdsInput_ = false;
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = inputBefore_;
}

} // namespace Tovanix
