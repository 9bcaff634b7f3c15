/*
 * Works out where a UI rectangle lies from its anchors, pivot, size delta and anchored position,
 * and converts points between screen, canvas and local space. Resolve climbs to the root rectangle
 * and comes back down; at each level below it the parent's layout group is applied, the rectangle
 * fits its own content and Place combines it with the parent's result. Resolve keeps no cache, so
 * reading rect() or a corner repeats the whole chain and, although const, can move or resize
 * rectangles under layout groups.
 */
#include "engine/ui/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiKinds.h"

#include <cmath>

namespace engine {

// Tests only the upper 2x2 part, which is the full determinant for the flat transforms built in
// Place. A scale of 0 on either axis is refused, and the negated comparison refuses NaN too. On
// failure `out` is left untouched.
bool Invert2(const glm::mat3& m, glm::mat3* out) {
    float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    if (!(std::fabs(det) > 1e-12f)) return false;
    *out = glm::inverse(m);
    return true;
}

RectTransform* RectTransform::Of(const GameObject* go) { return FirstOfKind<RectTransform>(go, kUiRect); }

void RectTransform::SetOffsetMin(Vector2 v) {
    // Moves the lower-left corner while the upper-right one stays. With a centred pivot, a shift
    // of 10 takes 10 off the size and moves the pivot by 5, so the far edge changes by 5 - 5 = 0.
    Vector2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (Vector2(1.0f) - pivot_);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    // The mirror case: the size grows by the offset and the pivot moves by its own share, which
    // keeps the lower-left corner in place.
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
}

void RectTransform::Stretch() {
    anchorMin_ = Vector2(0.0f);
    anchorMax_ = Vector2(1.0f);
    sizeDelta_ = Vector2(0.0f);
    anchoredPosition_ = Vector2(0.0f);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis != 0 && axis != 1) {
        Log::Warning(Str("SetSizeWithCurrentAnchors: axis ", axis, " is neither 0 nor 1"));
        return;
    }
    RectTransform* parent = parentRect();
    float parentSize = parent ? parent->rect().size()[axis] : 0.0f;
    // The anchors already span part of the parent, so only the difference is stored: a size of 300
    // with anchors 0 to 1 under a parent 800 wide gives -500.
    sizeDelta_[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
}

RectTransform* RectTransform::parentRect() const {
    // Ancestors without a RectTransform are stepped over, so the result need not be the direct
    // parent.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* r = Of(t->gameObject())) return r;
    return nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    const RectTransform* root = this;
    while (RectTransform* p = root->parentRect()) root = p;
    // Only the topmost rectangle's object is asked, so a canvas nested deeper is not returned, and
    // the result is null when the top has none.
    return FirstOfKind<Canvas>(root->gameObject(), kUiCanvas);
}

void RectTransform::FitContent(Vector2 parentSize) {
    LayoutGroup* group = LayoutGroup::On(gameObject());
    if (!group || (!group->fitWidth() && !group->fitHeight())) return;
    Vector2 span = (anchorMax_ - anchorMin_) * parentSize;
    // The group measures whole sizes while sizeDelta_ holds only what goes beyond the anchor span.
    // With a span of 200 and a preferred width of 350, the delta becomes 150. Nested groups are
    // fitted first, since PreferredSize calls FitContent on each child it measures.
    Vector2 preferred = group->PreferredSize(span + sizeDelta_);
    if (group->fitWidth()) sizeDelta_.x = preferred.x - span.x;
    if (group->fitHeight()) sizeDelta_.y = preferred.y - span.y;
}

RectTransform::Resolved RectTransform::ResolveRoot() const {
    Resolved r;
    Vector2 size = sizeDelta_;
    Canvas* canvas = FirstOfKind<Canvas>(gameObject(), kUiCanvas);
    if (canvas && canvas->renderMode() == RenderMode::ScreenSpaceOverlay) {
        // An overlay root ignores its own sizeDelta_ and covers the screen in canvas units: 1920
        // pixels at a scale factor of 2 are 960 units.
        size = Vector2(float(Screen::width()), float(Screen::height())) / canvas->scaleFactor();
    } else {
        const_cast<RectTransform*>(this)->FitContent(Vector2(0.0f));
        size = sizeDelta_;
    }
    r.rect = Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
    return r;
}

RectTransform::Resolved RectTransform::Resolve() const {
    RectTransform* parent = parentRect();
    if (!parent) return ResolveRoot();
    return ResolveUnder(parent->Resolve(), true);
}

RectTransform::Resolved RectTransform::ResolveUnder(const Resolved& parent, bool applyParentLayout) const {
    // Must come before the fitting and placing below, because Apply rewrites this rectangle's
    // anchors, size and position. It is given the parent's resolved rectangle and so has no need
    // to resolve the chain again.
    if (applyParentLayout) {
        if (RectTransform* p = parentRect())
            if (LayoutGroup* group = LayoutGroup::On(p->gameObject())) group->Apply(parent.rect);
    }
    // A content-fitting group drives this size: bringing it up to date is part of reading it.
    const_cast<RectTransform*>(this)->FitContent(parent.rect.size());
    return Place(parent);
}

RectTransform::Resolved RectTransform::Place(const Resolved& parent) const {
    const Rect& pr = parent.rect;
    // Under a parent 200 wide with a centred pivot, the minimum x is -100. Anchors 0 to 1 and a
    // size delta of -20 then give a width of 180, with a centred pivot at x = 0.
    Vector2 lo = pr.min() + anchorMin_ * pr.size();
    Vector2 hi = pr.min() + anchorMax_ * pr.size();
    Vector2 size = (hi - lo) + sizeDelta_;
    Vector2 pivotPos = lo + (hi - lo) * pivot_ + anchoredPosition_;

    Resolved r;
    r.rect = Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
    // Only the turn about Z counts on a flat canvas.
    Transform* t = transform();
    Quaternion q = t->localRotation();
    float c = 1.0f, s = 0.0f;
    // An unrotated rectangle skips the trigonometry and keeps exactly 1 and 0.
    if (q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) {
        Vector3 xAxis = q * Vector3(1, 0, 0);
        float angle = std::atan2(xAxis.y, xAxis.x);
        c = std::cos(angle);
        s = std::sin(angle);
    }
    Vector3 scale = t->localScale();
    glm::mat3 local(1.0f);
    // glm indexes by column first: columns 0 and 1 are the turned and scaled axes, column 2 is the
    // pivot's place in the parent. Local points are therefore measured from the pivot, as r.rect
    // is.
    local[0][0] = c * scale.x;
    local[0][1] = s * scale.x;
    local[1][0] = -s * scale.y;
    local[1][1] = c * scale.y;
    local[2][0] = pivotPos.x;
    local[2][1] = pivotPos.y;
    r.canvasFromLocal = parent.canvasFromLocal * local;
    return r;
}

Rect RectTransform::rect() const { return Resolve().rect; }

std::array<Vector2, 4> RectTransform::GetCanvasCorners() const {
    Resolved r = Resolve();
    const Rect& q = r.rect;
    // Clockwise from the lower left, before any rotation or mirroring; both corner methods below
    // keep this order.
    return {TransformPoint2(r.canvasFromLocal, {q.xMin(), q.yMin()}),
            TransformPoint2(r.canvasFromLocal, {q.xMin(), q.yMax()}),
            TransformPoint2(r.canvasFromLocal, {q.xMax(), q.yMax()}),
            TransformPoint2(r.canvasFromLocal, {q.xMax(), q.yMin()})};
}

bool RectTransform::GetScreenCorners(std::array<Vector2, 4>& out) const {
    Canvas* canvas = rootCanvas();
    if (!canvas) return false;
    auto corners = GetCanvasCorners();
    for (int i = 0; i < 4; ++i)
        if (!canvas->CanvasToScreenPoint(corners[i], &out[i])) return false;
    return true;
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    auto corners = GetCanvasCorners();
    Canvas* canvas = rootCanvas();
    for (int i = 0; i < 4; ++i) {
        if (canvas && canvas->renderMode() == RenderMode::WorldSpace) {
            out[i] = canvas->transform()->TransformPoint(Vector3(corners[i], 0.0f));
        } else {
            // Outside world space the corners are screen positions with z at 0; without a canvas
            // the canvas coordinates go out unchanged.
            Vector2 s = corners[i];
            if (canvas) canvas->CanvasToScreenPoint(corners[i], &s);
            out[i] = Vector3(s, 0.0f);
        }
    }
}

namespace {
bool ToLocal(const RectTransform& rt, const RectTransform::Resolved& r, Vector2 screen, Vector2* local) {
    Canvas* canvas = rt.rootCanvas();
    Vector2 p;
    glm::mat3 inv;
    // `local` is written only when the canvas, the conversion and the inverse are all there.
    if (!canvas || !canvas->ScreenToCanvasPoint(screen, &p) || !Invert2(r.canvasFromLocal, &inv)) return false;
    *local = TransformPoint2(inv, p);
    return true;
}
} // namespace

bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, Vector2* local) const {
    return ToLocal(*this, Resolve(), screen, local);
}

bool RectTransform::LocalPointToScreenPoint(Vector2 local, Vector2* screen) const {
    Canvas* canvas = rootCanvas();
    if (!canvas) return false;
    return canvas->CanvasToScreenPoint(TransformPoint2(Resolve().canvasFromLocal, local), screen);
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    // Resolved once, so the matrix and the rectangle it is tested against come from the same pass.
    Resolved r = Resolve();
    Vector2 local;
    return ToLocal(*this, r, screen, &local) && r.rect.Contains(local);
}

} // namespace engine
