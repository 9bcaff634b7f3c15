#pragma once
#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class RectTransform;

// Scrolls its content inside the viewport (by default its own rectangle) by dragging and by
// the wheel, kept within bounds: the content never leaves a gap at an edge it can cover.
// Disabling the component freezes it. The content should be an unrotated child of the viewport.
class ScrollRect final : public Component,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
    ENGINE_COMPONENT(ScrollRect)

    RectTransform* content() const { return content_.Get(); }
    void SetContent(RectTransform* r) { content_ = r; }
    RectTransform* viewport() const;
    void SetViewport(RectTransform* r) { viewport_ = r; }
    bool horizontal() const { return horizontal_; }
    void SetHorizontal(bool v) { horizontal_ = v; }
    bool vertical() const { return vertical_; }
    void SetVertical(bool v) { vertical_ = v; }
    // Canvas units per wheel notch.
    float scrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float s) { scrollSensitivity_ = s; }

    // 0..1 per axis: 0 shows the left / bottom end, 1 the right / top end.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);
    bool isDragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void OnDisable() override;
    void Awake() override;

private:
    struct Bounds2 {
        Vector2 viewMin, viewMax, contentMin, contentMax;
    };
    // Both rectangles in the viewport's local space, the content's grown to the viewport's size
    // where it is smaller (so it has nowhere to go there).
    bool GetBounds(Bounds2* b) const;
    // Moves the content by a viewport-space offset on the enabled axes, then clamps.
    void MoveContent(Vector2 target);
    void ClampContent();
    void SetAxis(int axis, float value);

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    float scrollSensitivity_ = 40.0f;
    bool dragging_ = false;
    Vector2 pointerStart_{0.0f};
    Vector2 contentStart_{0.0f};
};

} // namespace engine
