/*
 * Measures and places the children of a UI object as a row, a column or a grid. Apply and
 * PreferredSize both begin with Children(), which re-anchors the children and reads their sizes.
 * Apply then lets the subclass's Arrange work out the slots and writes sizes and positions back,
 * while PreferredSize asks ContentSize for the extent and positions nothing. Both hand the
 * subclass the inner size, with the padding taken off.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

#include <algorithm>
#include <cmath>

namespace engine {

LayoutGroup* LayoutGroup::On(const GameObject* go) {
    return FirstOfKind<LayoutGroup>(go, kUiLayoutGroup, true);
}

void LayoutGroup::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

std::vector<LayoutGroup::Child> LayoutGroup::Children() {
    std::vector<Child> out;
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* go = t->GetChild(i)->gameObject();
        // A child without a RectTransform is skipped too, so an index into the result need not
        // match the child index.
        RectTransform* rt = go->activeSelf() ? RectTransform::Of(go) : nullptr;
        if (!rt) continue;
        rt->SetAnchors(Vector2(0, 1), Vector2(0, 1));
        rt->FitContent(Vector2(0.0f)); // anchors meet now, so the parent's size plays no part
        out.push_back({rt, rt->sizeDelta()});
    }
    return out;
}

void LayoutGroup::Apply(const Rect& ownRect) {
    std::vector<Child> kids = Children();
    if (kids.empty()) return;
    Vector2 inner(ownRect.width - padding_.left - padding_.right, ownRect.height - padding_.top - padding_.bottom);
    std::vector<Vector2> slots;
    // Arrange may rewrite kids[i].size as well (controlled sizes, grid cells), so sizes are read
    // only after it. It must push exactly one slot per child, since the loop indexes both lists
    // together.
    Arrange(kids, inner, slots);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        RectTransform* rt = kids[i].rect;
        Vector2 size = kids[i].size, pivot = rt->pivot();
        // From the group's top-left corner (the children's anchor) to the child's pivot.
        float left = padding_.left + slots[i].x, top = padding_.top + slots[i].y;
        rt->SetSizeDelta(size);
        // Slots grow downward but anchored positions grow upward, hence the minus signs. With left
        // 10, top 5, size 100 x 40 and a centred pivot, the position is (60, -25).
        rt->SetAnchoredPosition(Vector2(left + pivot.x * size.x, -top - (1.0f - pivot.y) * size.y));
    }
}

Vector2 LayoutGroup::PreferredSize(Vector2 current) {
    std::vector<Child> kids = Children();
    Vector2 pad(padding_.left + padding_.right, padding_.top + padding_.bottom);
    // With 10 of padding on each side, a width of 200 is measured as 180, and the 20 is added back
    // to the result.
    return ContentSize(kids, current - pad) + pad;
}

// Overwrites only the sizes the group controls. Three children in an inner width of 320 with
// spacing 10 get (320 - 20) / 3 = 100 each; the clamp stops large spacing from making sizes
// negative. Both paths here return early on an empty list, so n is at least 1.
void HorizontalOrVerticalLayoutGroup::SizeChildren(std::vector<Child>& children, Vector2 inner) const {
    const int main = axis_, cross = 1 - axis_;
    const bool controlMain = main == 0 ? controlWidth_ : controlHeight_;
    const bool controlCross = cross == 0 ? controlWidth_ : controlHeight_;
    const float n = float(children.size());
    for (auto& c : children) {
        if (controlMain) c.size[main] = std::max(0.0f, (inner[main] - spacing_ * (n - 1.0f)) / n);
        if (controlCross) c.size[cross] = std::max(0.0f, inner[cross]);
    }
}

void HorizontalOrVerticalLayoutGroup::Arrange(std::vector<Child>& children, Vector2 inner,
                                              std::vector<Vector2>& slots) {
    SizeChildren(children, inner);
    const int main = axis_, cross = 1 - axis_;
    float total = spacing_ * float(children.size() - 1);
    for (auto& c : children) total += c.size[main];
    float alignX = AnchorX(childAlignment_), alignY = AnchorFromTop(childAlignment_);
    float alignMain = main == 0 ? alignX : alignY, alignCross = main == 0 ? alignY : alignX;
    // The alignment factor decides how much of the free space goes before the first child: inner
    // 300, total 200 and factor 0.5 start at 50. Content larger than the inner area makes the free
    // space negative, so with the same factor it sticks out evenly at both ends.
    float cursor = (inner[main] - total) * alignMain;
    for (auto& c : children) {
        Vector2 slot;
        slot[main] = cursor;
        slot[cross] = (inner[cross] - c.size[cross]) * alignCross;
        slots.push_back(slot);
        cursor += c.size[main] + spacing_;
    }
}

// Adds sizes along the main axis and takes the largest across it. Where the main size is
// controlled, the equal shares add up to the inner size again unless they were clamped to 0, so
// fitting along that axis keeps the current size.
Vector2 HorizontalOrVerticalLayoutGroup::ContentSize(std::vector<Child>& children, Vector2 inner) {
    if (children.empty()) return Vector2(0.0f);
    SizeChildren(children, inner);
    const int main = axis_, cross = 1 - axis_;
    Vector2 size(0.0f);
    size[main] = spacing_ * float(children.size() - 1);
    for (auto& c : children) {
        size[main] += c.size[main];
        size[cross] = std::max(size[cross], c.size[cross]);
    }
    return size;
}

void GridLayoutGroup::Grid(int n, Vector2 inner, int* columns, int* rows) const {
    auto fit = [](float space, float cell, float gap) {
        float step = cell + gap;
        // n cells need n * cell + (n - 1) * gap, so n is at most (space + gap) / (cell + gap): 320
        // with cells of 100 and gaps of 10 gives 3. The 0.001 keeps rounding from dropping a cell
        // that fits exactly, and a step of 0 or less falls back to 1.
        return step > 0.0f ? std::max(1, int(std::floor((space + gap + 0.001f) / step))) : 1;
    };
    // Rounds up so a partly filled line counts: 7 cells in lines of 3 need 3 lines. The divisor is
    // never 0, because SetConstraintCount and the max calls keep it at 1 or more.
    auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };
    switch (constraint_) {
    case Constraint::FixedColumnCount:
        *columns = constraintCount_;
        *rows = ceilDiv(n, *columns);
        break;
    case Constraint::FixedRowCount:
        *rows = constraintCount_;
        *columns = ceilDiv(n, *rows);
        break;
    case Constraint::Flexible:
        // Five children with fitWidth_ on give 3 columns, the square root 2.24 rounded up, and 2
        // rows.
        if (startAxis_ == Axis::Horizontal) {
            // A width that follows the content has no width to fill: keep it roughly square.
            *columns = fitWidth_ ? std::max(1, int(std::ceil(std::sqrt(float(n))))) : fit(inner.x, cellSize_.x, spacing_.x);
            *rows = ceilDiv(n, *columns);
        } else {
            *rows = fitHeight_ ? std::max(1, int(std::ceil(std::sqrt(float(n))))) : fit(inner.y, cellSize_.y, spacing_.y);
            *columns = ceilDiv(n, *rows);
        }
        break;
    }
}

void GridLayoutGroup::Arrange(std::vector<Child>& children, Vector2 inner, std::vector<Vector2>& slots) {
    const int n = int(children.size());
    int columns = 1, rows = 1;
    Grid(n, inner, &columns, &rows);
    // The start axis alone decides the filling order, even when the constraint fixes the other
    // count.
    const int perLine = startAxis_ == Axis::Horizontal ? columns : rows;
    std::vector<Vector2> cells;
    Vector2 used(0.0f);
    for (int i = 0; i < n; ++i) {
        int a = i % perLine, b = i / perLine;
        Vector2 cell = startAxis_ == Axis::Horizontal ? Vector2(float(a), float(b)) : Vector2(float(b), float(a));
        cells.push_back(cell);
        // Tracks the cells really occupied, so two children in a line of five are aligned as a
        // block of two columns.
        used = glm::max(used, cell + Vector2(1.0f));
        children[std::size_t(i)].size = cellSize_;
    }
    Vector2 block = used * cellSize_ + glm::max(used - Vector2(1.0f), Vector2(0.0f)) * spacing_;
    Vector2 offset((inner.x - block.x) * AnchorX(childAlignment_), (inner.y - block.y) * AnchorFromTop(childAlignment_));
    for (auto& cell : cells) slots.push_back(offset + cell * (cellSize_ + spacing_));
}

Vector2 GridLayoutGroup::ContentSize(std::vector<Child>& children, Vector2 inner) {
    const int n = int(children.size());
    if (n == 0) return Vector2(0.0f);
    int columns = 1, rows = 1;
    Grid(n, inner, &columns, &rows);
    Vector2 count{float(columns), float(rows)};
    // Counts every column and row of the grid, filled or not: two children under four fixed
    // columns of 100 with spacing 10 still need a width of 430.
    return count * cellSize_ + (count - Vector2(1.0f)) * spacing_;
}

} // namespace engine
