/*
 * Offers a carried fixture for sale and carries out the sale. OpenPanel stores the fixture and its
 * price and blocks the player through isClickUI; both buttons end in OnClickExit, which lifts that
 * block and hides the panel. The price is worked out once on opening, and OnClickSell pays that
 * stored value after checking that the same fixture is still in the player's hand.
 */
#include "game/world/PanelSellShelves.h"

#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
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

// Runs at each showing, so the scale is put back to the low end first and the yoyo swings between
// 0.75 and 1.
void PanelSellShelves::OnEnable() {
    engine::GameObject* go = objScale.Get();
    if (!go) return;
    go->transform()->SetLocalScale(engine::Vector3(kPulseLow));
    pulse_ = engine::Tweens::Scale(go->transform(), 1.0f, kPulseSeconds)
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(-1, engine::LoopType::Yoyo);
}

// The pulse loops without end, so it has to be killed here; otherwise each reopening would add
// another tween on the same transform.
void PanelSellShelves::OnDisable() { pulse_.Kill(); }

void PanelSellShelves::OpenPanel(Shelves* s) {
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = true;
    shelves = s;
    // An import price of 75 gives 37.5, shown as "$37.50". Without a fixture or its market data
    // the price is 0.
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
    CharacterControl* player = CharacterControl::ins;
    Shelves* offered = shelves.Get();
    // Null when there is no player or nothing is carried, which the test below treats as a
    // mismatch.
    Shelves* held = player && player->isShelvesHold ? player->shelvesHold.Get() : nullptr;
    // The price is the offered fixture's: anything else in the hand is neither sold nor paid for.
    if (!offered || offered != held) {
        engine::Log::Warning("PanelSellShelves: the fixture offered is not the one carried; nothing sold");
        OnClickExit();
        return;
    }
    {
        // The payment and the fixture's removal reach the disk together.
        engine::PlayerPrefs::FlushScope flush;
        if (GameController* gc = GameController::ins) gc->UpdateMoney(priceSell);
        offered->ResetDataShelves();
    }
    // The player needs no null test here: a match with a non-null fixture could come only through
    // the player.
    player->ResetPlace();
    // Forgetting the fixture makes a further click end in the mismatch branch, so it is not paid
    // for twice.
    shelves = nullptr;
    OnClickExit();
}

} // namespace Tovanix
