/*
 * Shows progress by scaling a fill renderer that sits on or below a child of the background. Fill
 * access goes through Fill(), which keeps the renderer it finds, while background access uses
 * sprProgressBar directly. With the needed renderer missing, setters do nothing and getters return
 * null or zero.
 */
#include "game/Utilities/Common/CustomProgressBar.h"

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace Utilities::Common {

engine::GameObject* CustomProgressBar::gameObject() const {
    return sprProgressBar ? sprProgressBar->gameObject() : nullptr;
}

engine::Transform* CustomProgressBar::transform() const {
    return sprProgressBar ? sprProgressBar->transform() : nullptr;
}

engine::Renderer* CustomProgressBar::Fill() {
    if (sprProgressBarValue_) return sprProgressBarValue_.Get();
    engine::Transform* bar = transform();
    if (!bar) return nullptr;
    // Only children are searched, not the bar object itself, so the background's own renderer is
    // not taken for the fill. When none is found nothing is stored, and the next call searches
    // again.
    for (int i = 0; i < bar->childCount(); ++i) {
        if (auto* r = bar->GetChild(i)->gameObject()->GetComponentInChildren<engine::Renderer>(true)) {
            sprProgressBarValue_ = r;
            break;
        }
    }
    return sprProgressBarValue_.Get();
}

void CustomProgressBar::SetFillAmount(float value) {
    engine::Renderer* fill = Fill();
    if (!fill) return;
    // NaN is the only value unequal to itself, so it becomes 0 here and never reaches the
    // transform; 1.7 becomes 1.
    value = value == value ? engine::Mathf::Clamp01(value) : 0.0f;
    engine::Vector3 s = fill->transform()->localScale();
    s.x = value;
    fill->transform()->SetLocalScale(s);
}

float CustomProgressBar::fillAmount() {
    engine::Renderer* fill = Fill();
    // Read back from the transform, so it also shows scale changes made elsewhere.
    return fill ? fill->transform()->localScale().x : 0.0f;
}

glm::vec4 CustomProgressBar::bgColor() const { return sprProgressBar ? sprProgressBar->material.color : glm::vec4(0.0f); }

void CustomProgressBar::SetBgColor(const glm::vec4& c) {
    if (sprProgressBar) sprProgressBar->material.color = c;
}

glm::vec4 CustomProgressBar::valueColor() {
    engine::Renderer* fill = Fill();
    return fill ? fill->material.color : glm::vec4(0.0f);
}

void CustomProgressBar::SetValueColor(const glm::vec4& c) {
    if (engine::Renderer* fill = Fill()) fill->material.color = c;
}

void CustomProgressBar::SetActive(bool pValue) {
    if (engine::GameObject* go = gameObject()) go->SetActive(pValue);
}

} // namespace Utilities::Common
