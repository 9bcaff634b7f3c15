/*
 * Shows a line of speech for a fixed time and keeps it turned to the listener. Talk fills and
 * opens the bubble, then starts HideLater, which closes it; meanwhile Update calls Face every
 * frame. The bubble's own active flag is the only record of whether a line is showing, so hiding
 * it from anywhere makes the box ready for the next Talk.
 */
#include "game/people/NpcChatBox.h"

#include "engine/Camera.h"
#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/people/CheckOut.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/CharacterControl.h"

#include <cmath>

namespace Tovanix {

void NpcChatBox::AddCamera() {
    if (GameController* gc = GameController::ins) worldCamera = gc->camMain;
}

bool NpcChatBox::isShowing() const {
    const engine::GameObject* b = bubble.Get();
    return b && b->activeSelf();
}

void NpcChatBox::Talk(int id) {
    engine::GameObject* b = bubble.Get();
    if (!b || isShowing()) return;
    if (listTalk.empty()) {
        engine::Log::Warning(engine::Str("NpcChatBox on '", name(), "': no lines to say; line ", id, " not shown"));
        return;
    }
    if (id < 0 || std::size_t(id) >= listTalk.size()) {
        engine::Log::Warning(engine::Str("NpcChatBox on '", name(), "': no line ", id, " of ", listTalk.size(),
                                         "; line 0 shown"));
        id = 0;
    }
    if (engine::Image* image = img.Get()) {
        engine::Transform* t = image->transform();
        // A pop still running from an earlier line would fight the new one over the scale.
        engine::Tweens::KillTweensOf(t);
        t->SetLocalScale(engine::Vector3(0.0f));
        engine::Tweens::Scale(t, 1.0f, kPopSeconds).SetEase(engine::Ease::OutBack).SetUpdate(true);
    }
    b->SetActive(true);
    if (engine::Text* text = txtTalk.Get()) text->SetText(listTalk[std::size_t(id)]);
    Face();
    // If the bubble was hidden early, its old timer may still be running and would cut this line
    // short.
    StopCoroutine(hide_);
    hide_ = StartCoroutine(HideLater());
}

engine::Routine NpcChatBox::HideLater() {
    co_await engine::WaitForSecondsRealtime{kShowSeconds};
    if (engine::GameObject* b = bubble.Get()) b->SetActive(false);
}

// In the checkout view without a cashier's point, the player is used instead. On false, out is
// left unset.
bool NpcChatBox::FacingTarget(engine::Vector3& out) {
    if (CheckOut* counter = CheckOut::ins; counter && counter->isCheckOut) {
        if (engine::GameObject* point = counter->pointNpcSalesperson.Get()) {
            out = point->transform()->position();
            return true;
        }
    }
    if (CharacterControl* player = CharacterControl::ins) {
        out = player->transform()->position();
        return true;
    }
    return false;
}

void NpcChatBox::Face() {
    engine::Vector3 target;
    if (!FacingTarget(target)) return;
    // With the canvas at z 0 and the listener at z 3, away points to z -3, so the front looks
    // toward the listener.
    engine::Transform* t = canvas ? canvas->transform() : transform();
    // Upright, its front (which faces away from its forward) to the listener.
    engine::Vector3 away = t->position() - target;
    away.y = 0.0f;
    // Straight above or below the target no direction is left once y is dropped, so the last
    // heading stays.
    if (away.x * away.x + away.z * away.z < 1e-8f) return;
    t->SetForward(away);
}

void NpcChatBox::Update() {
    if (isShowing()) Face();
}

void NpcChatBox::OnDisable() {
    // A pooled customer comes back with its bubble hidden.
    StopCoroutine(hide_);
    if (engine::GameObject* b = bubble.Get()) b->SetActive(false);
}

} // namespace Tovanix
