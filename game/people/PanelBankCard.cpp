/*
 * Takes a typed card amount and settles the sale with it. strResult is the single source: SetText
 * displays it, and OK parses it into money and compares that with the bill held by CheckOut.
 * OnEnable empties it, so no amount carries over to the next opening.
 */
#include "game/people/PanelBankCard.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/people/CheckOut.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameExtension.h"

#include <charconv>
#include <cmath>

namespace Tovanix {

namespace {

// Distance below the resting place at which the slide begins.
constexpr float kSlideFrom = 1050.0f;
constexpr float kSlideSeconds = 0.35f;

} // namespace

float PanelBankCard::ParseAmount(const std::string& text) {
    float value = 0.0f;
    const char* first = text.data();
    const char* last = first + text.size();
    // Parsing stops at the first character that does not fit, so "12.50" gives 12.5, while
    // "12.5.3" stops at the second point, short of last, and gives 0. The fixed format takes no
    // exponent.
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != last || !std::isfinite(value)) {
        if (!text.empty()) engine::Log::Debug("card panel: \"" + text + "\" is no amount; read as 0");
        return 0.0f;
    }
    return value;
}

void PanelBankCard::Awake() {
    ins = this;
    if (engine::Button* b = btnOk.Get()) b->onClick().AddListener([this] { OnClickBtnOk(); });
    if (engine::Button* b = btnReset.Get()) b->onClick().AddListener([this] { OnClickReset(); });
}

void PanelBankCard::OnDestroy() {
    // Another panel may have taken ins over since, and its pointer must stay.
    if (ins == this) ins = nullptr;
}

void PanelBankCard::OnEnable() {
    strResult.clear();
    SetText();
    engine::Image* body = img.Get();
    engine::RectTransform* rt = body ? body->rectTransform() : nullptr;
    if (!rt) return;
    // Read only once: reopened in mid-slide, the body would give a point below its real place as
    // the rest, and sink further each time.
    if (!restKnown_) {
        startPos = engine::Vector3(rt->anchoredPosition(), 0.0f);
        restKnown_ = true;
    }
    engine::Tweens::KillTweensOf(rt);
    const engine::Vector2 rest(startPos);
    rt->SetAnchoredPosition(rest - engine::Vector2(0.0f, kSlideFrom));
    engine::Tweens::AnchorPos(rt, rest, kSlideSeconds).SetEase(engine::Ease::OutBack);
}

void PanelBankCard::SetText() {
    if (engine::Text* t = txtMoney.Get()) t->SetText(strResult);
}

void PanelBankCard::OnClickBtnOk() {
    UIInGame* hud = UIInGame::ins;
    CheckOut* checkOut = CheckOut::ins;
    money = ParseAmount(strResult);
    if (checkOut && GameExtension::PassMoney(checkOut->moneyTotal, money)) {
        // False means no payment was booked, so the buttons and the display stay untouched, yet
        // the panel still closes.
        if (checkOut->CompletePayment("Total: $0.00")) {
            if (hud) {
                if (engine::Button* leave = hud->btnLeaveCheckOut.Get()) leave->gameObject()->SetActive(true);
                hud->ActiveObjHireCashier();
            }
            if (engine::Text* display = checkOut->txtCardPayment.Get()) display->gameObject()->SetActive(false);
        }
        gameObject()->SetActive(false);
    } else if (checkOut) {
        // The panel stays open with its text, so the player can correct the amount.
        checkOut->RefusePayment();
    }
    if (hud) hud->ShowAdsInter();
}

void PanelBankCard::OnClickReset() {
    strResult.clear();
    SetText();
    if (UIInGame* hud = UIInGame::ins) hud->ShowAdsInter();
}

} // namespace Tovanix
