/*
 * Plays one toast from text to removal. SetTxtInfor fills it, raises the shared isCheckTxtInfor
 * flag and chains stretch, hold and fade; OnDestroy lowers the flag again.
 */
#include "game/ui/TxtInforWrong.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/world/GameController.h"

namespace Tovanix {

void TxtInforWrong::SetTxtInfor(int id) {
    GameController* gc = GameController::ins;
    engine::Text* text = txtInfor.Get();
    if (text) {
        // Colour follows the id asked for, not the text shown: an id past the list shows text 0
        // but stays unreddened.
        if (IsError(id)) text->SetColor(colorRed);
        if (gc && !gc->listTxtInfor.empty()) {
            const bool known = id >= 0 && id < int(gc->listTxtInfor.size());
            text->SetText(gc->listTxtInfor[known ? std::size_t(id) : 0]);
        }
    }
    if (gc) {
        gc->isCheckTxtInfor = true;
        // Remembered so that OnDestroy clears the flag only for a toast that raised it.
        holdsFlag_ = true;
    }

    engine::CanvasGroup* group = canvasGroup.Get();
    if (group) group->SetAlpha(1.0f);
    else if (text) text->SetAlpha(1.0f);
    engine::Transform* t = transform();
    engine::Vector3 scale = t->localScale();
    t->SetLocalScale({0.0f, scale.y, scale.z});

    // The callbacks look the toast up through a Ref, because it may be destroyed before a tween
    // completes.
    engine::Ref<TxtInforWrong> self(this);
    auto fadeOut = [self] {
        TxtInforWrong* toast = self.Get();
        if (!toast) return;
        auto gone = [self] {
            if (TxtInforWrong* t = self.Get()) engine::Destroy(t->gameObject());
        };
        engine::TweenHandle fade;
        if (engine::CanvasGroup* g = toast->canvasGroup.Get()) fade = engine::Tweens::Fade(g, 0.0f, kFadeSeconds);
        else if (engine::Text* x = toast->txtInfor.Get()) fade = engine::Tweens::Fade(x, 0.0f, kFadeSeconds);
        if (fade) fade.SetDelay(kHoldSeconds).OnComplete(gone);
    };
    // Stretch, hold and fade take 0.35 + 1.0 + 0.35 = 1.7 s, ahead of the timed destroy at 1.95 s.
    engine::Tweens::ScaleX(t, 1.0f, kStretchSeconds).SetEase(engine::Ease::OutBack).OnComplete(fadeOut);
    // Should its tweens be killed, the toast still goes and lets the next one through.
    engine::Destroy(gameObject(), kStretchSeconds + kHoldSeconds + kFadeSeconds + 0.25f);
}

void TxtInforWrong::OnDestroy() {
    if (!holdsFlag_) return;
    holdsFlag_ = false;
    if (GameController* gc = GameController::ins) gc->isCheckTxtInfor = false;
}

} // namespace Tovanix
