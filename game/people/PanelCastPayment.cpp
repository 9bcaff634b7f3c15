#include "game/people/PanelCastPayment.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/people/CheckOut.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"

namespace Tovanix {

namespace {

// How far below its place the body starts its slide, in canvas units.
constexpr float kSlideFrom = 1050.0f;
constexpr float kSlideSeconds = 0.35f;

} // namespace

void PanelCastPayment::Awake() {
    ins = this;
    // Wired at the first opening, so a tap in the very frame the panel opens is not lost.
    if (engine::Button* b = btnOk.Get()) b->onClick().AddListener([this] { OnClickBtnOk(); });
    if (engine::Button* b = btnReset.Get()) b->onClick().AddListener([this] { OnClickBtnReset(); });
}

void PanelCastPayment::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void PanelCastPayment::OnEnable() {
    engine::Image* body = img.Get();
    engine::RectTransform* rt = body ? body->rectTransform() : nullptr;
    if (!rt) return;
    // The resting place is read once: reopened mid-slide, the body would otherwise rest lower
    // every time.
    if (!restKnown_) {
        startPos = engine::Vector3(rt->anchoredPosition(), 0.0f);
        restKnown_ = true;
    }
    engine::Tweens::KillTweensOf(rt);
    const engine::Vector2 rest(startPos);
    rt->SetAnchoredPosition(rest - engine::Vector2(0.0f, kSlideFrom));
    engine::Tweens::AnchorPos(rt, rest, kSlideSeconds).SetEase(engine::Ease::OutBack);
}

void PanelCastPayment::OnClickBtnOk() {
    UIInGame* hud = UIInGame::ins;
    if (hud) hud->ShowAdsInter();
    CheckOut* checkOut = CheckOut::ins;
    if (!checkOut) return;
    if (!GameExtension::PassMoney(checkOut->moneyGiving, checkOut->moneyChange)) {
        checkOut->RefusePayment();
        return;
    }
    if (!checkOut->CompletePayment("Total: $0")) {
        // Nothing left to pay for here (already booked, or the customer is gone): just close.
        gameObject()->SetActive(false);
        return;
    }
    if (engine::GameObject* board = checkOut->InforCashPayment.Get()) board->SetActive(false);
    if (hud) {
        if (engine::Button* leave = hud->btnLeaveCheckOut.Get()) leave->gameObject()->SetActive(true);
        hud->ActiveObjHireCashier();
    }
    gameObject()->SetActive(false);
}

void PanelCastPayment::OnClickBtnReset() {
    if (UIInGame* hud = UIInGame::ins) hud->ShowAdsInter();
    CheckOut* checkOut = CheckOut::ins;
    if (!checkOut) return;
    if (GameController* gc = GameController::ins) {
        engine::GameObject* start = checkOut->pointStartMoney.Get();
        engine::Vector3 p = start ? start->transform()->position() : checkOut->transform()->position();
        gc->ResetMoney(p.x, p.y, p.z);
    }
    checkOut->moneyGiving = 0.0f;
    checkOut->UpdateMoneyGiving(0.0f);
}

} // namespace Tovanix
