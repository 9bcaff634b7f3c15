#pragma once
// The card panel: the player types the bill on the keypad and confirms it with OK. It slides up
// from below, emptied, each time it opens.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>

namespace Tovanix {

class PanelBankCard : public engine::Component {
    ENGINE_COMPONENT(PanelBankCard)

    // Set when the panel first opens, cleared when it is destroyed.
    static inline PanelBankCard* ins = nullptr;

    engine::Ref<engine::Image> img; // the body that slides in
    engine::Ref<engine::Button> btnOk;
    engine::Ref<engine::Button> btnReset;
    engine::Ref<engine::Text> txtMoney; // the typed amount
    std::string strResult;              // the typed characters
    float money = 0.0f;                 // strResult as read at the last OK
    engine::Vector3 startPos{0.0f};     // the body's resting anchored position

    // The typed amount matches the bill: the payment books and the panel closes. Otherwise
    // toast 0 and the customer's failed clip; the typed text stays.
    void OnClickBtnOk();
    void OnClickReset();
    // The display shows what is typed.
    void SetText();

    // The typed text as an amount: the whole text must be one decimal number with "." as its
    // point, whatever the machine's locale; anything else ("", ".", "12.5.3") is 0.
    static float ParseAmount(const std::string& text);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    bool restKnown_ = false;
};

} // namespace Tovanix
