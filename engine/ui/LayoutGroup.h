#pragma once
#include "engine/Component.h"
#include "engine/ui/UiTypes.h"

#include <vector>

namespace engine {

class RectTransform;
class GameObject;

// Places the active children of its object (inactive ones take no room). The children it
// places are anchored to its top-left corner and keep their own size unless the group controls
// it. fitWidth / fitHeight make the group's own rectangle as large as its content (for the
// content of a scroll view).
class LayoutGroup : public Component {
public:
    const RectOffset& padding() const { return padding_; }
    void SetPadding(const RectOffset& p) { padding_ = p; }
    TextAnchor childAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor a) { childAlignment_ = a; }
    bool fitWidth() const { return fitWidth_; }
    bool fitHeight() const { return fitHeight_; }
    void SetFitToContent(bool width, bool height) {
        fitWidth_ = width;
        fitHeight_ = height;
    }

    // Positions the children inside `ownRect` (this object's rectangle, local space).
    void Apply(const Rect& ownRect);
    // The size the content needs, padding included; `current` is the rectangle's size now.
    Vector2 PreferredSize(Vector2 current);

    // The enabled group on an active object, if any.
    static LayoutGroup* On(const GameObject* go);

    void Awake() override;

protected:
    struct Child {
        RectTransform* rect;
        Vector2 size;
    };
    // Anchors every child to the top-left corner, lets nested fitting groups size themselves
    // and reads each size.
    std::vector<Child> Children();
    // Child slots: top-left corners measured from the inner area's top-left, x right, y down.
    virtual void Arrange(std::vector<Child>& children, Vector2 inner, std::vector<Vector2>& slots) = 0;
    virtual Vector2 ContentSize(std::vector<Child>& children, Vector2 inner) = 0;

    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    bool fitWidth_ = false;
    bool fitHeight_ = false;
};

// A row (horizontal) or a column (vertical) with spacing between children. A controlled size
// is the inner size across the row, and an equal share of it along the row.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return spacing_; }
    void SetSpacing(float s) { spacing_ = s; }
    bool childControlWidth() const { return controlWidth_; }
    bool childControlHeight() const { return controlHeight_; }
    void SetChildControlSize(bool width, bool height) {
        controlWidth_ = width;
        controlHeight_ = height;
    }

protected:
    explicit HorizontalOrVerticalLayoutGroup(int axis) : axis_(axis) {}
    void Arrange(std::vector<Child>& children, Vector2 inner, std::vector<Vector2>& slots) override;
    Vector2 ContentSize(std::vector<Child>& children, Vector2 inner) override;

private:
    void SizeChildren(std::vector<Child>& children, Vector2 inner) const;

    int axis_; // 0 a row, 1 a column
    float spacing_ = 0.0f;
    bool controlWidth_ = false;
    bool controlHeight_ = false;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(HorizontalLayoutGroup)
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(VerticalLayoutGroup)
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

// Cells of one size in rows (startAxis Horizontal) or columns, from the top-left. Flexible
// fits as many cells as the inner width (or height) takes; the fixed constraints set the
// column or row count.
class GridLayoutGroup final : public LayoutGroup {
    ENGINE_COMPONENT(GridLayoutGroup)

    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize() const { return cellSize_; }
    void SetCellSize(Vector2 s) { cellSize_ = s; }
    Vector2 spacing() const { return spacing_; }
    void SetSpacing(Vector2 s) { spacing_ = s; }
    Axis startAxis() const { return startAxis_; }
    void SetStartAxis(Axis a) { startAxis_ = a; }
    Constraint constraint() const { return constraint_; }
    void SetConstraint(Constraint c) { constraint_ = c; }
    int constraintCount() const { return constraintCount_; }
    void SetConstraintCount(int n) { constraintCount_ = n < 1 ? 1 : n; }

protected:
    void Arrange(std::vector<Child>& children, Vector2 inner, std::vector<Vector2>& slots) override;
    Vector2 ContentSize(std::vector<Child>& children, Vector2 inner) override;

private:
    // Columns and rows in use for n cells.
    void Grid(int n, Vector2 inner, int* columns, int* rows) const;

    Vector2 cellSize_{100.0f, 100.0f};
    Vector2 spacing_{0.0f};
    Axis startAxis_ = Axis::Horizontal;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

} // namespace engine
