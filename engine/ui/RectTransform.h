#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/UiTypes.h"

#include <array>

namespace engine {

class Canvas;
class GameObject;

// The rectangle of a UI element, next to its Transform. The element's place comes from its
// anchors, pivot, anchored position and size delta; its local scale (x, y) and rotation about
// Z come from the Transform. The Transform's local position is not read: move UI elements
// through anchoredPosition.
//
// Local space has its origin at the pivot; canvas space is the root canvas's local space, in
// canvas units (reference pixels for a scaled overlay canvas). Values are worked out on demand
// from the current fields, so they are never stale.
class RectTransform final : public Component {
    ENGINE_COMPONENT(RectTransform)
    bool ReceivesCallbacks() const override { return false; }

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 v) { pivot_ = v; }
    // The pivot's offset from the anchor reference point (the anchors' rectangle at the pivot).
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }
    // Size beyond the anchors' rectangle: the size itself when both anchors meet.
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }

    // Edges relative to the anchors, lower-left and upper-right.
    Vector2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    Vector2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vector2(1.0f) - pivot_); }
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Anchors on the parent's corners, no offsets: the element fills its parent.
    void Stretch();
    // axis 0 is horizontal, 1 vertical.
    void SetSizeWithCurrentAnchors(int axis, float size);

    Rect rect() const;
    // Corners in canvas space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> GetCanvasCorners() const;
    // Screen pixels (origin bottom-left, y up). False when the element cannot be seen (no
    // canvas, a world canvas without a view, or behind the view).
    bool GetScreenCorners(std::array<Vector2, 4>& out) const;
    // World space: screen pixels at z 0 on an overlay canvas, the canvas's world on a world canvas.
    void GetWorldCorners(Vector3 out[4]) const;

    bool ScreenPointToLocalPoint(Vector2 screen, Vector2* local) const;
    bool LocalPointToScreenPoint(Vector2 local, Vector2* screen) const;
    bool ContainsScreenPoint(Vector2 screen) const;

    // The nearest ancestor's rectangle; null at the root.
    RectTransform* parentRect() const;
    // The canvas on the root of this rectangle's tree, if any.
    Canvas* rootCanvas() const;
    static RectTransform* Of(const GameObject* go);

    struct Resolved {
        Rect rect;                     // local space
        glm::mat3 canvasFromLocal{1.0f};
    };
    Resolved Resolve() const;
    // Under a parent already resolved. A walk over the whole tree applies each layout group once
    // itself and passes applyParentLayout = false.
    Resolved ResolveUnder(const Resolved& parent, bool applyParentLayout = true) const;
    // A content-fitting layout group on this object sets the size it needs.
    void FitContent(Vector2 parentSize);

private:
    Resolved ResolveRoot() const;
    Resolved Place(const Resolved& parent) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0.0f};
    Vector2 sizeDelta_{100.0f, 100.0f};
};

// 2D affine helpers on 3x3 matrices.
inline Vector2 TransformPoint2(const glm::mat3& m, Vector2 p) {
    Vector3 r = m * Vector3(p, 1.0f);
    return {r.x, r.y};
}
// False when the matrix squashes the plane (a zero scale).
bool Invert2(const glm::mat3& m, glm::mat3* out);

} // namespace engine
