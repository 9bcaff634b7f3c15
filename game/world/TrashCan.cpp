/*
 * Flies a box to the can with a short tween, and only in the tween's completion callback takes it
 * out of the controller's list and the saved records, hides it and saves.
 */
#include "game/world/TrashCan.h"

#include "engine/Ease.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/MusicController.h"

#include <algorithm>

namespace Tovanix {

void TrashCan::Awake() { ins = this; }

void TrashCan::OnDestroy() {
    // Another can may have claimed ins since, and its pointer must survive this one.
    if (ins == this) ins = nullptr;
}

void TrashCan::DestroyGameObj(Box* box) {
    if (!box) return;
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->throwBox);
    engine::Transform* t = box->transform();
    t->SetParent(nullptr, true);
    // The callback holds a Ref, not the raw pointer, and gives up if the box is gone by landing.
    engine::Ref<Box> ref(box);
    engine::Tweens::Move(t, transform()->position(), kFlySeconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([ref] {
            Box* b = ref.Get();
            if (!b) return;
            // Once, on arrival: the step moves on before another box can land.
            if (Tutorial::CurrentStep() == kTutorialStep)
                if (Tutorial* tut = Tutorial::Current()) tut->SetTutorial();
            if (GameController* gc = GameController::ins)
                std::erase_if(gc->listBox, [b](const auto& r) { return !r || r.Get() == b; });
            DataInGame* data = DataInGame::ins;
            // The record is found through b->dataBox, so this comes before ResetData, and the save
            // follows both.
            if (data) std::erase(data->dataControllerBox.dataBoxes, b->dataBox);
            b->gameObject()->SetActive(false);
            b->ResetData();
            if (data) data->SaveDataBox();
        });
}

} // namespace Tovanix
