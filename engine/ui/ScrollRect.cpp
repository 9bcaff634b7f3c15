/*
 * Scrolls by moving the content's anchored position; the normalized position is not stored but
 * worked out from the two rectangles. Drag and wheel go through MoveContent, which respects the
 * enabled axes and ends in ClampContent, while SetAxis places the content from a 0..1 value.
 * Bounds are measured in the viewport's local space, so offsets pass through ToContentUnits before
 * they reach the anchored position.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {
namespace {
// A vector in the viewport's local space, in the units of the content's parent (where the
// anchored position lives).
Vector2 ToContentUnits(const RectTransform& viewport, const RectTransform& content, Vector2 v) {
    RectTransform* parent = content.parentRect();
    if (!parent || parent == &viewport) return v;
    glm::mat3 inv;
    if (!Invert2(parent->Resolve().canvasFromLocal, &inv)) return v;
    // The z of 0 leaves out the translation, as v is an offset and not a point.
    Vector3 r = inv * (viewport.Resolve().canvasFromLocal * Vector3(v, 0.0f));
    return {r.x, r.y};
}
} // namespace

void ScrollRect::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.Get()) return v;
    return GetComponent<RectTransform>();
}

bool ScrollRect::GetBounds(Bounds2* b) const {
    RectTransform* vp = viewport();
    RectTransform* ct = content_.Get();
    if (!vp || !ct) return false;
    RectTransform::Resolved v = vp->Resolve(), c = ct->Resolve();
    glm::mat3 toView;
    if (!Invert2(v.canvasFromLocal, &toView)) return false;
    b->viewMin = v.rect.min();
    b->viewMax = v.rect.max();
    glm::mat3 m = toView * c.canvasFromLocal;
    // All four corners are needed, since a rotated content can have its extremes at any of them.
    Vector2 lo(INFINITY), hi(-INFINITY);
    for (Vector2 corner : {c.rect.min(), c.rect.max(), Vector2(c.rect.xMin(), c.rect.yMax()),
                           Vector2(c.rect.xMax(), c.rect.yMin())}) {
        Vector2 p = TransformPoint2(m, corner);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    Vector2 pivot = ct->pivot();
    for (int a = 0; a < 2; ++a) {
        // The padding follows the pivot: a content 60 high in a view of 100 with pivot y 1 grows
        // by 40 at the bottom only, so it rests at the top.
        float excess = (b->viewMax[a] - b->viewMin[a]) - (hi[a] - lo[a]);
        if (excess > 0.0f) {
            lo[a] -= excess * pivot[a];
            hi[a] += excess * (1.0f - pivot[a]);
        }
    }
    b->contentMin = lo;
    b->contentMax = hi;
    return true;
}

void ScrollRect::ClampContent() {
    Bounds2 b;
    RectTransform* ct = content_.Get();
    if (!ct || !GetBounds(&b)) return;
    Vector2 offset(0.0f);
    for (int a = 0; a < 2; ++a) {
        // A negative minOffset is a gap at the left or bottom, a positive maxOffset one at the
        // right or top. Both cannot occur together, because GetBounds makes the content at least
        // as large as the view.
        float minOffset = b.viewMin[a] - b.contentMin[a], maxOffset = b.viewMax[a] - b.contentMax[a];
        if (minOffset < -0.001f) offset[a] = minOffset;
        else if (maxOffset > 0.001f) offset[a] = maxOffset;
    }
    if (offset == Vector2(0.0f)) return;
    ct->SetAnchoredPosition(ct->anchoredPosition() + ToContentUnits(*viewport(), *ct, offset));
}

void ScrollRect::MoveContent(Vector2 target) {
    RectTransform* ct = content_.Get();
    if (!ct) return;
    // target is an anchored position, not an offset; a disabled axis keeps its current value.
    Vector2 pos = ct->anchoredPosition();
    if (horizontal_) pos.x = target.x;
    if (vertical_) pos.y = target.y;
    ct->SetAnchoredPosition(pos);
    ClampContent();
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds2 b;
    if (!GetBounds(&b)) return Vector2(0.0f);
    Vector2 out;
    for (int a = 0; a < 2; ++a) {
        float hidden = (b.contentMax[a] - b.contentMin[a]) - (b.viewMax[a] - b.viewMin[a]);
        // Nothing is hidden, so dividing would be meaningless; only the side the content lies on
        // is reported.
        if (hidden <= 0.001f) out[a] = b.viewMin[a] > b.contentMin[a] + 0.001f ? 1.0f : 0.0f;
        else out[a] = (b.viewMin[a] - b.contentMin[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetAxis(int axis, float value) {
    Bounds2 b;
    RectTransform* ct = content_.Get();
    if (!ct || !GetBounds(&b) || std::isnan(value)) return;
    float hidden = (b.contentMax[axis] - b.contentMin[axis]) - (b.viewMax[axis] - b.viewMin[axis]);
    Vector2 offset(0.0f);
    // The inverse of normalizedPosition: with a view of 0..100, a content 300 long and value 0.25,
    // 200 is hidden and the content's low edge goes to -50. The enabled axes are not consulted
    // here.
    offset[axis] = (b.viewMin[axis] - Mathf::Clamp01(value) * hidden) - b.contentMin[axis];
    ct->SetAnchoredPosition(ct->anchoredPosition() + ToContentUnits(*viewport(), *ct, offset));
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetAxis(0, p.x);
    SetAxis(1, p.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetAxis(0, v); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetAxis(1, v); }

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* vp = viewport();
    RectTransform* ct = content_.Get();
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !vp || !ct) return;
    if (!vp->ScreenPointToLocalPoint(e.position, &pointerStart_)) return;
    contentStart_ = ct->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* vp = viewport();
    RectTransform* ct = content_.Get();
    Vector2 local;
    if (!dragging_ || !isActiveAndEnabled() || !vp || !ct || !vp->ScreenPointToLocalPoint(e.position, &local)) return;
    // Measured from where the drag began, not from the last event, so clamping at an edge does not
    // shift the content against the pointer once it comes back.
    MoveContent(contentStart_ + ToContentUnits(*vp, *ct, local - pointerStart_));
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* ct = content_.Get();
    if (!isActiveAndEnabled() || !ct) return;
    Vector2 delta = e.scrollDelta;
    delta.y = -delta.y; // the wheel turned away from the user shows what lies above
    if (vertical_ && !horizontal_) {
        // With one axis enabled, the stronger wheel direction drives it, so a sideways wheel can
        // scroll a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal_ && !vertical_) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    MoveContent(ct->anchoredPosition() + ToContentUnits(*viewport(), *ct, delta * scrollSensitivity_));
}

// Re-enabling in mid-gesture does not resume the drag; a new OnBeginDrag is needed.
void ScrollRect::OnDisable() { dragging_ = false; }

} // namespace engine
