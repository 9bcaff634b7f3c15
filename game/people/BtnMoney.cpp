/*
 * Passes a press on a cash button to the game controller, which spawns the cash, and to the
 * checkout, which counts its value; either is skipped when absent.
 */
#include "game/people/BtnMoney.h"

#include "engine/GameObject.h"
#include "game/people/CheckOut.h"
#include "game/world/GameController.h"

namespace Tovanix {

void BtnMoney::Awake() {
    if (!btn) btn = gameObject()->GetComponent<engine::Button>();
    if (engine::Button* b = btn.Get()) b->onClick().AddListener([this] { OnClick(); });
}

void BtnMoney::OnClick() {
    if (GameController* gc = GameController::ins) gc->SpawnMoney(indexBtn);
    if (CheckOut* checkOut = CheckOut::ins) checkOut->UpdateMoneyGiving(money);
}

} // namespace Tovanix
