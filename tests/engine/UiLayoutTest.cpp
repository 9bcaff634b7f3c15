// Rectangles, canvas scaling and layout groups of the UI toolkit.
#include "engine/ui/Ui.h"

#include "engine/GameObject.h"
#include "engine/Screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

::testing::AssertionResult Near(Vector2 a, Vector2 b, float eps = 1e-3f) {
    // Tests each axis on its own, so a diagonal miss may be slightly longer than eps. NaN fails,
    // since no comparison with it holds.
    if (glm::all(glm::lessThanEqual(glm::abs(a - b), Vector2(eps)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

// Screen corners as a min/max box, for unrotated elements.
Rect ScreenBox(RectTransform* rt) {
    // Corners 0 and 2 lie diagonally opposite, so their min and max give the box whichever of them
    // is lower. With a rotated element the two no longer bound the shape.
    std::array<Vector2, 4> c;
    EXPECT_TRUE(rt->GetScreenCorners(c));
    return Rect::MinMax(glm::min(c[0], c[2]), glm::max(c[0], c[2]));
}

// The screen size is global and one test changes it, so it is put back on both sides of each test.
// gtest builds the members before SetUp runs, which means the canvas exists before the size is set
// and has to pick it up afterwards.
class UiLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetSize(1920, 1080); }
    void TearDown() override { Screen::SetSize(1920, 1080); }

    // Must stay above canvas: members initialise in declaration order, and CreateCanvas needs a
    // live engine.
    Engine e;
    GameObject* canvas = Ui::CreateCanvas("Canvas");
};

// Screen size in pixels, the match weight (0 follows the width, 1 the height) and the scale factor
// expected from them.
struct ScaleCase {
    int w, h;
    float match;
    float scale;
};

TEST_F(UiLayoutTest, ScalerMatchesWidthHeightOrBetween) {
    // Ratios are taken against 1920x1080 and blended geometrically. 2400x1080 has ratios 1.25 and
    // 1, so match 0.5 gives sqrt(1.25) = 1.118034, not the average 1.125. For 1080x1920, 0.5625
    // and 1.7778 cancel to exactly 1.
    const ScaleCase cases[] = {
        {1920, 1080, 0.0f, 1.0f},      {3840, 2160, 0.0f, 2.0f},   {1280, 720, 0.5f, 2.0f / 3.0f},
        {2400, 1080, 0.0f, 1.25f},     {2400, 1080, 1.0f, 1.0f},   {2400, 1080, 0.5f, 1.118034f},
        {1080, 1920, 0.5f, 1.0f},      {960, 1080, 1.0f, 1.0f},    {960, 1080, 0.0f, 0.5f},
    };
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    auto* rt = canvas->GetComponent<RectTransform>();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        Screen::SetSize(c.w, c.h);
        scaler->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), c.scale, 1e-4f);
        // The canvas covers the screen in its own units.
        EXPECT_TRUE(Near(rt->rect().size(), Vector2(float(c.w), float(c.h)) / c.scale, 1e-2f));
        // Back in pixels the scale cancels out: 2400x1080 at match 0 is a 1920x864 canvas, and
        // times 1.25 it fills the screen again.
        EXPECT_TRUE(Near(ScreenBox(rt).max(), Vector2(float(c.w), float(c.h)), 1e-2f));
    }
    // The loop leaves a 960x1080 screen at match 0, where matching would give 0.5; constant mode
    // must ignore both.
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->SetConstantScaleFactor(1.5f);
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 1.5f);
}

struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect screen; // expected on a 1920x1080 screen at scale 1
};

TEST_F(UiLayoutTest, AnchorsAndPivotPlaceTheRectangle) {
    // Size is the anchor span plus sizeDelta, and anchoredPosition moves the pivot from its
    // reference point between the anchors, with y pointing up. For "stretched both ways" the size
    // is 1920-40 by 1080-60 = 1880x1020, the pivot sits at (950, 530), and the lower left corner
    // lands at (950-940, 530-510) = (10, 20).
    const RectCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {200, 100}, {960, 540, 200, 100}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {300, 100}, {20, 950, 300, 100}},
        {"bottom-right, pivot at its corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 40}, {1860, 10, 50, 40}},
        {"stretched both ways", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}, {10, 20, 1880, 1020}},
        {"stretched across, pivot at the bottom", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 10}, {-100, 80},
         {50, 550, 1820, 80}},
        {"anchors apart on x", {0.25f, 0.5f}, {0.75f, 0.5f}, {0, 0.5f}, {0, 0}, {0, 100}, {480, 490, 960, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rt = Ui::CreateElement(c.name, canvas->transform())->GetComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.anchoredPosition);
        rt->SetSizeDelta(c.sizeDelta);
        Rect box = ScreenBox(rt);
        EXPECT_TRUE(Near(box.min(), c.screen.min()));
        EXPECT_TRUE(Near(box.size(), c.screen.size()));
        EXPECT_TRUE(Near(rt->rect().size(), c.screen.size()));
        // Local space has its origin at the pivot.
        EXPECT_TRUE(Near(rt->rect().min(), -c.pivot * c.screen.size()));
    }
}

TEST_F(UiLayoutTest, OffsetsRoundTripAndNestedElementsFollowTheirParent) {
    auto* panel = Ui::CreateElement("Panel", canvas->transform(), {300, 0}, {400, 200})->GetComponent<RectTransform>();
    auto* child = Ui::CreateElement("Child", panel->transform())->GetComponent<RectTransform>();
    // Once stretched, the offsets are measured from the parent's lower left and upper right
    // corners, so a negative offsetMax insets the child. Both are read back only after both are
    // set, which shows that the second call leaves the first value alone.
    child->Stretch();
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-30, -40});
    EXPECT_TRUE(Near(child->offsetMin(), {10, 20}));
    EXPECT_TRUE(Near(child->offsetMax(), {-30, -40}));
    // The panel spans x 1060..1460, y 440..640 on screen.
    Rect box = ScreenBox(child);
    EXPECT_TRUE(Near(box.min(), {1070, 460}));
    EXPECT_TRUE(Near(box.max(), {1430, 600}));

    // Moving the parent moves the child at once: nothing is cached stale.
    panel->SetAnchoredPosition({0, 0});
    // The panel now spans x 760..1160, so the child's left edge is 760+10.
    EXPECT_TRUE(Near(ScreenBox(child).min(), {770, 460}));
    // A 2x scale on the parent doubles the child about the parent's pivot.
    panel->transform()->SetLocalScale({2, 2, 1});
    // Doubled about (960, 540), the panel starts at (560, 340), and the child's margins of 10 and
    // 20 double as well, giving (580, 380).
    EXPECT_TRUE(Near(ScreenBox(child).min(), {960 - 400 + 20, 540 - 200 + 40}));
}

TEST_F(UiLayoutTest, RotationAndScaleShapeTheHitArea) {
    auto* rt = Ui::CreateElement("Bar", canvas->transform(), {0, 0}, {100, 50})->GetComponent<RectTransform>();
    rt->transform()->SetLocalEulerAngles({0, 0, 90});
    rt->transform()->SetLocalScale({2, 2, 1});
    // Turned upright and doubled: 100 wide, 200 tall around the screen centre.
    EXPECT_TRUE(rt->ContainsScreenPoint({960, 630}));
    // The area is x 910..1010, y 440..640. This point lies near its lower right corner, while
    // (1040, 540) below would be a hit only if the rotation were ignored.
    EXPECT_TRUE(rt->ContainsScreenPoint({1000, 450}));
    EXPECT_FALSE(rt->ContainsScreenPoint({1040, 540}));
    EXPECT_FALSE(rt->ContainsScreenPoint({960, 650}));
    Vector2 local;
    // The point is 100 pixels above the centre; undoing the 2x scale leaves 50 local units, the
    // bar's right end before turning.
    ASSERT_TRUE(rt->ScreenPointToLocalPoint({960, 640}, &local));
    EXPECT_TRUE(Near(local, {50, 0})); // the local x axis points up the screen
    // A zero scale has no area to hit.
    rt->transform()->SetLocalScale({0, 0, 1});
    // Even the exact centre, where the whole bar has collapsed, must miss.
    EXPECT_FALSE(rt->ContainsScreenPoint({960, 540}));
}

// Children of a group centred on the canvas: their corners in canvas space are in the group's
// local space.
std::vector<Rect> ChildRects(GameObject* group) {
    std::vector<Rect> out;
    Transform* t = group->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* go = t->GetChild(i)->gameObject();
        // Skipped children leave no gap in the result, so its indices count active children and
        // can differ from GetChild indices.
        if (!go->activeSelf()) continue;
        auto c = go->GetComponent<RectTransform>()->GetCanvasCorners();
        // No min/max here: corner 0 must be the lower left and corner 2 the upper right, which
        // holds for unrotated children with positive scale.
        out.push_back(Rect::MinMax(c[0], c[2]));
    }
    return out;
}

GameObject* AddChildren(GameObject* parent, const std::vector<Vector2>& sizes) {
    // Each child starts at (333, -77), a place no expected rectangle uses, so one that the group
    // failed to move would show up.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        Ui::CreateElement("Item" + std::to_string(i), parent->transform(), {333, -77}, sizes[i]);
    return parent;
}

TEST_F(UiLayoutTest, VerticalGroupStacksActiveChildrenFromTheTop) {
    GameObject* go = Ui::CreateElement("List", canvas->transform(), {0, 0}, {400, 300});
    auto* group = go->AddComponent<VerticalLayoutGroup>();
    // The first two values pad the sides, the last two the top and bottom. The group spans y
    // -150..150, so the first item's top is 150-20 = 130 and its bottom 80; the next active one
    // starts 5 lower and ends at 75-60 = 15.
    group->SetPadding({10, 10, 20, 20});
    group->SetSpacing(5);
    AddChildren(go, {{100, 50}, {100, 40}, {200, 60}});
    go->transform()->GetChild(1)->gameObject()->SetActive(false); // takes no room

    auto rects = ChildRects(go);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], Rect(-190, 80, 100, 50));
    EXPECT_EQ(rects[1], Rect(-190, 15, 200, 60));

    // Re-activating it pushes the next one down at once.
    go->transform()->GetChild(1)->gameObject()->SetActive(true);
    rects = ChildRects(go);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[1], Rect(-190, 35, 100, 40));
    EXPECT_EQ(rects[2], Rect(-190, -30, 200, 60));
}

TEST_F(UiLayoutTest, HorizontalGroupAlignsTheRowAndCanControlSizes) {
    GameObject* go = Ui::CreateElement("Row", canvas->transform(), {0, 0}, {400, 100});
    auto* group = go->AddComponent<HorizontalLayoutGroup>();
    group->SetSpacing(10);
    group->SetChildAlignment(TextAnchor::MiddleCenter);
    AddChildren(go, {{100, 50}, {100, 50}, {100, 50}});
    // The row is 3*100 + 2*10 = 320 wide, so centring starts it at -160 and each step adds 110.
    auto rects = ChildRects(go);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], Rect(-160, -25, 100, 50));
    EXPECT_EQ(rects[1], Rect(-50, -25, 100, 50));
    EXPECT_EQ(rects[2], Rect(60, -25, 100, 50));

    group->SetChildAlignment(TextAnchor::LowerRight);
    EXPECT_EQ(ChildRects(go)[2], Rect(100, -50, 100, 50));

    // Controlled: equal shares of the width, the full height.
    group->SetChildControlSize(true, true);
    // Two gaps of 10 leave 380 of the 400 units for three children, and their own 100x50 sizes no
    // longer count.
    rects = ChildRects(go);
    EXPECT_TRUE(Near(rects[0].min(), {-200, -50}));
    EXPECT_TRUE(Near(rects[0].size(), {380.0f / 3.0f, 100}));
    EXPECT_TRUE(Near({rects[2].xMax(), rects[2].yMax()}, {200, 50}));
}

TEST_F(UiLayoutTest, GridFillsRowsByConstraint) {
    GameObject* go = Ui::CreateElement("Grid", canvas->transform(), {0, 0}, {400, 400});
    auto* grid = go->AddComponent<GridLayoutGroup>();
    grid->SetPadding({5, 0, 5, 0});
    grid->SetSpacing({10, 10});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(2);
    AddChildren(go, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    // Two columns put the fifth item in the third row: 95 - 2*110 = -125. The items' 1x1 sizes are
    // ignored.
    auto rects = ChildRects(go);
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[0], Rect(-195, 95, 100, 100)); // cells take the cell size
    EXPECT_EQ(rects[1], Rect(-85, 95, 100, 100));
    EXPECT_EQ(rects[4], Rect(-195, -125, 100, 100));

    // Flexible: as many columns as the width takes (3 in 330 + padding).
    grid->SetConstraint(GridLayoutGroup::Constraint::Flexible);
    go->GetComponent<RectTransform>()->SetSizeDelta({335, 400});
    rects = ChildRects(go);
    // Three cells and two gaps need 320 of the 330 units, a fourth would need 430. Positions are
    // compared with the first cell because the resize moved the grid's left edge.
    EXPECT_FLOAT_EQ(rects[2].x, rects[0].x + 220);
    EXPECT_FLOAT_EQ(rects[3].x, rects[0].x);
    EXPECT_FLOAT_EQ(rects[3].y, rects[0].y - 110);

    // Column first.
    grid->SetStartAxis(GridLayoutGroup::Axis::Vertical);
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedRowCount);
    grid->SetConstraintCount(2);
    rects = ChildRects(go);
    // Two rows filled downwards put items 0 and 1 in the first column, and item 2 opens the next.
    EXPECT_FLOAT_EQ(rects[1].x, rects[0].x);
    EXPECT_FLOAT_EQ(rects[2].x, rects[0].x + 110);
}

TEST_F(UiLayoutTest, FittingGroupGrowsWithItsContent) {
    GameObject* go = Ui::CreateElement("Content", canvas->transform(), {0, 0}, {300, 10});
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    // With anchor and pivot both at the top, added height extends downwards and the top edge stays
    // put.
    rt->SetPivot({0.5f, 1});
    auto* group = go->AddComponent<VerticalLayoutGroup>();
    group->SetPadding({0, 0, 5, 5});
    group->SetSpacing(10);
    group->SetFitToContent(false, true);
    AddChildren(go, {{100, 50}, {100, 50}, {100, 50}});
    // 3*50 for the items, 2*10 for the gaps and 5+5 padding replace the initial height of 10.
    // Width is not fitted and stays 300.
    EXPECT_FLOAT_EQ(rt->rect().height, 180);
    EXPECT_FLOAT_EQ(rt->rect().width, 300);
    Ui::CreateElement("More", go->transform(), {}, {100, 30});
    EXPECT_FLOAT_EQ(rt->rect().height, 220);
    // Hangs from the canvas top.
    EXPECT_TRUE(Near(ScreenBox(rt).min(), {810, 1080 - 220}));
}

} // namespace
