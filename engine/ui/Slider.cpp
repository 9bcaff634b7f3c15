/*
 * Keeps a number within a range and mirrors it in the anchors of a fill and a handle. Changes from
 * code, from a drag or from a moved bound all end in Set, which clamps, stores, redraws and then
 * notifies. Pointer events reach it by turning a screen point into a fraction along the axis and
 * that fraction into a value. The direction plays a part only in that fraction and in the anchors.
 */
#include "engine/ui/Slider.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

float Slider::Clamp(float v) const {
    float c = Mathf::Clamp(v, minValue_, maxValue_);
    return wholeNumbers_ ? float(Mathf::RoundToInt(c)) : c;
}

float Slider::value() const { return wholeNumbers_ ? float(Mathf::RoundToInt(value_)) : value_; }

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) {
        Log::Warning(Str("Slider ", name(), ": value NaN refused"));
        return;
    }
    // Compared after clamping and rounding, so with whole numbers a move from 2.6 to 3.2 stays at
    // 3 and raises no event. Listeners run last and already find the new value and visuals in
    // place.
    float next = Clamp(v);
    if (next == value_) return;
    value_ = next;
    UpdateVisuals();
    if (notify) onValueChanged_.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    return minValue_ == maxValue_ ? 0.0f : Mathf::InverseLerp(minValue_, maxValue_, value());
}

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(minValue_, maxValue_, v)); }

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) {
        Log::Warning(Str("Slider ", name(), ": minimum ", v, " refused"));
        return;
    }
    if (v == minValue_) return;
    minValue_ = v;
    // Set returns early when the value still fits, yet its place in the range has moved: 5 in
    // 0..10 sits at 0.5, in -10..10 at 0.75. The UpdateVisuals after it covers that case.
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) {
        Log::Warning(Str("Slider ", name(), ": maximum ", v, " refused"));
        return;
    }
    if (v == maxValue_) return;
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    if (v == wholeNumbers_) return;
    wholeNumbers_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* r) {
    fillRect_ = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

int Slider::axis() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
}

bool Slider::reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

// Only the anchors along the axis follow the value; across it they stay at 0 and 1. At 0.25,
// RightToLeft gives a fill from 0.75 to 1 and a handle at 0.75.
void Slider::UpdateVisuals() {
    const int a = axis();
    const float nv = normalizedValue();
    if (RectTransform* fill = fillRect_.Get()) {
        Vector2 lo(0.0f), hi(1.0f);
        if (reversed()) lo[a] = 1.0f - nv;
        else hi[a] = nv;
        // The anchors alone size the fill: cutting its image by the value too would draw value².
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect_.Get()) {
        Vector2 lo(0.0f), hi(1.0f);
        lo[a] = hi[a] = reversed() ? 1.0f - nv : nv;
        handle->SetAnchors(lo, hi);
    }
}

bool Slider::MayDrag(const PointerEventData& e) const {
    return isActiveAndEnabled() && IsInteractable() && e.button == PointerButton::Left;
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!MayDrag(e)) return;
    Selectable::OnPointerDown(e);
    offset_ = Vector2(0.0f);
    // Grabbing the handle keeps it under the finger instead of jumping its centre there.
    RectTransform* handle = handleRect_.Get();
    Vector2 local;
    if (handle && handle->gameObject()->activeInHierarchy() && handle->ScreenPointToLocalPoint(e.position, &local) &&
        handle->rect().Contains(local)) {
        // Measured in the handle's own space and kept for the whole drag; a press elsewhere leaves
        // it at zero.
        offset_ = local;
        return;
    }
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    // Checked again on each event, so a slider disabled in mid-drag stops following.
    if (MayDrag(e)) UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect_.Get()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = fillRect_.Get()) area = f->parentRect();
    if (!area) area = GetComponent<RectTransform>();
    Vector2 local;
    if (!area || !area->ScreenPointToLocalPoint(e.position, &local)) return;
    const int a = axis();
    Rect r = area->rect();
    if (!(r.size()[a] > 0.0f)) return;
    // For an area 200 wide starting at -100, a point at 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed. Had the handle been grabbed 10 off its origin, it would be 0.7.
    float t = Mathf::Clamp01((local[a] - r.position()[a] - offset_[a]) / r.size()[a]);
    SetNormalizedValue(reversed() ? 1.0f - t : t);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

} // namespace engine
