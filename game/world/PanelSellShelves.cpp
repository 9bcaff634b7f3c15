#include "game/world/PanelSellShelves.h"

#include "engine/Ease.h"
#include "engine/Transform.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/Shelves.h"

#include <cstdio>

namespace Tovanix {

void PanelSellShelves::Start() {
    if (auto* b = btnExit.Get()) b->onClick().AddListener([this] { OnClickExit(); });
    if (auto* b = btnSell.Get()) b->onClick().AddListener([this] { OnClickSell(); });
}

void PanelSellShelves::OnEnable() {
    engine::GameObject* go = objScale.Get();
    if (!go) return;
    go->transform()->SetLocalScale(engine::Vector3(kPulseLow));
    pulse_ = engine::Tweens::Scale(go->transform(), 1.0f, kPulseSeconds)
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(-1, engine::LoopType::Yoyo);
}

void PanelSellShelves::OnDisable() { pulse_.Kill(); }

void PanelSellShelves::OpenPanel(Shelves* s) {
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = true;
    shelves = s;
    priceSell = (s && s->dataPriceMarket) ? s->dataPriceMarket->importPrice * 0.5f : 0.0f;
    char text[32];
    std::snprintf(text, sizeof text, "$%.2f", double(priceSell));
    if (auto* t = txtPriceSell.Get()) t->SetText(text);
    if (engine::GameObject* body = img.Get()) {
        body->transform()->SetLocalScale(engine::Vector3(0.0f));
        engine::Tweens::Scale(body->transform(), 1.0f, kOpenSeconds).SetEase(engine::Ease::OutBack);
    }
}

void PanelSellShelves::OnClickExit() {
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = false;
    gameObject()->SetActive(false);
}

void PanelSellShelves::OnClickSell() {
    if (GameController* gc = GameController::ins) gc->UpdateMoney(priceSell);
    CharacterControl* player = CharacterControl::ins;
    // What is carried is sold, whatever the popup was opened with.
    if (Shelves* held = player ? player->shelvesHold.Get() : nullptr) held->ResetDataShelves();
    if (player) player->ResetPlace();
    OnClickExit();
}

} // namespace Tovanix
