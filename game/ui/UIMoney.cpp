/*
 * Shows one signed money change as a coloured label, then lets tweens lift and fade it while a
 * delayed destroy ends the object.
 */
#include "game/ui/UIMoney.h"

#include "engine/GameObject.h"
#include "engine/TextFormat.h"
#include "engine/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/world/GameController.h"

#include <cmath>

namespace Tovanix {

// The sign comes from the comparison and the digits from the absolute value: -3.5 is not whole, so
// it gives "-$3.50", while 0 counts as a gain.
std::string UIMoney::Label(float amount) {
    const float v = std::fabs(amount);
    std::string number = std::trunc(v) == v ? engine::FormatWhole(v) : engine::FormatFixed(v, 2);
    return (amount >= 0.0f ? "+$" : "-$") + number;
}

void UIMoney::SetMoney(float amount) {
    money = amount;
    if (engine::Text* text = txtMoney.Get()) {
        if (const GameController* gc = GameController::ins)
            text->SetColor(amount >= 0.0f ? gc->colorOutlineBlue : gc->colorOutlineRed);
        text->SetText(Label(amount));
    }
    if (engine::RectTransform* rect = engine::RectTransform::Of(gameObject())) {
        engine::Vector2 end(rect->anchoredPosition().x, kRiseToY);
        engine::Tweens::AnchorPos(rect, end, kRiseSeconds).SetEase(engine::Ease::Linear);
    }
    // The fade would reach 0 at 2 s; the label is gone before, a third of the way short.
    if (auto* group = GetComponent<engine::CanvasGroup>())
        engine::Tweens::Fade(group, 0.0f, kRiseSeconds).SetDelay(kFadeDelay);
    // Timed to the rise, so the label goes just as it reaches kRiseToY.
    engine::Destroy(gameObject(), kRiseSeconds);
}

} // namespace Tovanix
