// Row alignment of a UI object's active children: positions, the width limit, the child cache
// and the slide.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/Utilities/Components/HorizontalAlignmentUI.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Utilities::Components;
using engine::Vector2;

namespace {

constexpr float kFrame = 1.0f / 16; // exact: a 0.25 s slide is four frames

// Shared setup for the row tests. kids records children in the order they were added, active or
// not, so an index into it names a child and not its current slot in the row. The two drift apart
// once a child is switched off or another is moved in front.
struct Row : ::testing::Test {
    // Only the step is set here. Alignment, vertical offset, width limit and slide time keep the
    // component's defaults, and several tests lean on these: left alignment, and a slide of 0.25
    // s.
    HorizontalAlignmentUI* MakeRow(int children, float step) {
        auto* go = engine::GameObject::Create("row");
        go->AddComponent<engine::RectTransform>();
        row = go->AddComponent<HorizontalAlignmentUI>();
        row->cellDistance = step;
        for (int i = 0; i < children; ++i) AddChild(true);
        return row;
    }
    // A child made without a rect still goes into kids but comes back as null. At() must not be
    // called with its index, since it dereferences the rect unchecked.
    engine::RectTransform* AddChild(bool withRect) {
        auto* child = engine::GameObject::Create("child", row->transform());
        kids.push_back(child);
        return withRect ? child->AddComponent<engine::RectTransform>() : nullptr;
    }
    Vector2 At(int i) const { return kids[std::size_t(i)]->GetComponent<engine::RectTransform>()->anchoredPosition(); }
    // Skips children that have no rect, so the result can be shorter than kids. Inactive children
    // are included with whatever position they last had.
    std::vector<Vector2> All() const {
        std::vector<Vector2> out;
        for (int i = 0; i < int(kids.size()); ++i)
            if (kids[std::size_t(i)]->GetComponent<engine::RectTransform>()) out.push_back(At(i));
        return out;
    }

    engine::Engine e;
    HorizontalAlignmentUI* row = nullptr;
    std::vector<engine::GameObject*> kids;
};

} // namespace

TEST_F(Row, PositionsForEachAlignment) {
    struct Case {
        Alignment type;
        float yOffset;
        std::vector<Vector2> want;
    } cases[] = {
        {Alignment::Left, 0, {{0, 0}, {100, 0}, {200, 0}}},
        {Alignment::Right, 0, {{-200, 0}, {-100, 0}, {0, 0}}},
        {Alignment::Center, 0, {{-100, 0}, {0, 0}, {100, 0}}},
        {Alignment::Left, 10, {{0, 0}, {100, 10}, {200, 20}}},
        {Alignment::Right, 10, {{-200, -20}, {-100, -10}, {0, 0}}},
        {Alignment::Center, 10, {{-100, 10}, {0, 20}, {100, 30}}},
    };
    MakeRow(3, 100);
    // The same row is used throughout, so each Align must overwrite what the case before left.
    // With three children and a step of 100, Center starts at -(3 - 1) * 100 / 2 = -100. Its y is
    // not centred but climbs 10, 20, 30, whereas Right counts back from the last child at zero.
    for (const auto& c : cases) {
        row->alignmentType = c.type;
        row->yOffset = c.yOffset;
        row->Align();
        EXPECT_EQ(All(), c.want) << int(c.type) << " y " << c.yOffset;
    }
    row->alignmentType = Alignment::Left;
    row->cellDistance = -30; // a negative step runs leftwards
    row->yOffset = 0;
    row->Align();
    EXPECT_EQ(All(), (std::vector<Vector2>{{0, 0}, {-30, 0}, {-60, 0}}));
}

// The limit is divided by the number of children, not by the gaps: 150 / 3 = 50. The result is
// written back into cellDistance, so the original 100 is lost.
TEST_F(Row, WidthLimitShrinksTheStepForGood) {
    MakeRow(3, 100);
    row->maxContainerWidth = 150;
    row->Align();
    EXPECT_FLOAT_EQ(row->cellDistance, 50.0f);
    EXPECT_EQ(All(), (std::vector<Vector2>{{0, 0}, {50, 0}, {100, 0}}));
    kids[2]->SetActive(false);
    row->Align(); // two children fit at 50: the step stays 50
    EXPECT_FLOAT_EQ(row->cellDistance, 50.0f);
    row->maxContainerWidth = 0; // no limit
    // The step has to be set by hand because the earlier shrink overwrote it. At 1000, two
    // children would go far past the old limit of 150, so an unchanged step proves that zero
    // switches the limit off.
    row->cellDistance = 1000;
    row->Align();
    EXPECT_FLOAT_EQ(row->cellDistance, 1000.0f);
}

TEST_F(Row, InactiveChildrenTakeNoPlaceAndTheCacheFollowsChanges) {
    MakeRow(3, 100);
    // With the middle child off, the third moves up into the second slot, at 100 instead of 200.
    kids[1]->SetActive(false);
    row->Align();
    EXPECT_EQ(At(0), Vector2(0, 0));
    EXPECT_EQ(At(2), Vector2(100, 0));
    EXPECT_EQ(row->children().size(), 2u);

    kids[1]->SetActive(true);
    row->Align();
    EXPECT_EQ(At(1), Vector2(100, 0));
    EXPECT_EQ(At(2), Vector2(200, 0));

    // A child replaced at the same place is picked up by identity, not by count.
    kids[0]->SetActive(false);
    auto* fresh = engine::GameObject::Create("fresh", row->transform());
    fresh->AddComponent<engine::RectTransform>();
    // Moved to the front, the new child takes the slot of the one just switched off. There are
    // three active children before and after, in the same slots, so a cache compared by size alone
    // would go on placing the old one.
    fresh->transform()->SetAsFirstSibling();
    row->Align();
    EXPECT_EQ(fresh->GetComponent<engine::RectTransform>()->anchoredPosition(), Vector2(0, 0));
    EXPECT_EQ(At(1), Vector2(100, 0));
    EXPECT_EQ(At(2), Vector2(200, 0));
}

// The middle child is cached as a null entry that still uses up slot 1, which puts the third child
// at 2 * 100 = 200.
TEST_F(Row, AChildWithoutARectKeepsItsPlaceButIsNotMoved) {
    MakeRow(1, 100);
    AddChild(false);
    AddChild(true);
    row->Align();
    EXPECT_EQ(At(0), Vector2(0, 0));
    EXPECT_EQ(At(2), Vector2(200, 0));
    EXPECT_EQ(row->children()[1], nullptr);
}

TEST_F(Row, EmptyRowsAndZeroTweenTimeNeitherCrashNorHang) {
    // Zero children with both Center and a width limit covers the arithmetic that depends on the
    // child count.
    MakeRow(0, 100);
    row->alignmentType = Alignment::Center;
    row->maxContainerWidth = 50;
    row->Align();
    int finished = 0;
    row->tweenTime = 0;
    row->AlignByTweener([&] { ++finished; });
    e.RunFrames(3, kFrame);
    EXPECT_EQ(finished, 1);

    AddChild(true);
    AddChild(true);
    // Starting far from the target shows that a zero slide time still places the child and does
    // not merely report that it finished.
    kids[0]->GetComponent<engine::RectTransform>()->SetAnchoredPosition({500, 500});
    // The limit of 50 is still in force. Two children at 20 stay under it, so the step is kept and
    // centring gives -10 and 10.
    row->cellDistance = 20;
    for (float bad : {0.0f, -1.0f}) {
        row->tweenTime = bad;
        row->AlignByTweener([&] { ++finished; });
        e.RunFrames(2, kFrame);
        EXPECT_EQ(All(), (std::vector<Vector2>{{-10, 0}, {10, 0}}));
    }
    EXPECT_EQ(finished, 3);
}

TEST_F(Row, SlideMovesLinearlyAfterOneStillFrameThenFinishes) {
    MakeRow(2, 100);
    int finished = 0;
    // The x of -1 is outside the slide's path from 0 to 100, so a callback that never ran cannot
    // pass for a correct one.
    Vector2 atFinish{-1};
    e.Tick(kFrame);
    row->AlignByTweener([&] {
        ++finished;
        atFinish = At(1);
    });
    EXPECT_EQ(At(1), Vector2(0, 0)); // nothing moves in the frame it starts
    e.Tick(kFrame);
    EXPECT_EQ(At(1), Vector2(25, 0));
    e.Tick(kFrame);
    EXPECT_EQ(At(1), Vector2(50, 0));
    e.RunFrames(2, kFrame);
    EXPECT_EQ(At(1), Vector2(100, 0));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(atFinish, Vector2(100, 0)); // the callback sees the children in place
}

// Two frames of 25 bring the second child to 50. The new slide starts there and takes its own full
// four frames, 50 / 4 = 12.5 each. The first slide must stop writing positions, or it would pull
// the child back towards 100.
TEST_F(Row, ASecondSlideTakesOverFromWhereTheChildrenAre) {
    MakeRow(2, 100);
    e.Tick(kFrame);
    int finished = 0;
    row->AlignByTweener([&] { ++finished; });
    e.RunFrames(2, kFrame);
    ASSERT_EQ(At(1), Vector2(50, 0));
    row->alignmentType = Alignment::Right; // targets (-100, 0) and (0, 0)
    row->AlignByTweener([&] { ++finished; });
    e.Tick(kFrame);
    EXPECT_EQ(At(1), Vector2(37.5f, 0)); // from 50 towards 0, a quarter of the way
    e.RunFrames(3, kFrame);
    EXPECT_EQ(All(), (std::vector<Vector2>{{-100, 0}, {0, 0}}));
    EXPECT_EQ(finished, 2); // the first slide's own wait still ends and reports
}

TEST_F(Row, AlignsWhenItStartsIfAsked) {
    MakeRow(2, 40);
    // Must be set before the first tick, because that is when the component starts and reads it.
    row->autoWhenStart = true;
    kids[1]->GetComponent<engine::RectTransform>()->SetAnchoredPosition({7, 7});
    e.Tick(kFrame);
    EXPECT_EQ(At(1), Vector2(40, 0));
}

// No frame is run, so both the placement and the callback have to happen inside the call itself.
TEST_F(Row, AnInactiveRowPlacesAtOnce) {
    MakeRow(2, 10);
    row->gameObject()->SetActive(false);
    bool finished = false;
    row->AlignByTweener([&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(At(1), Vector2(10, 0));
}
