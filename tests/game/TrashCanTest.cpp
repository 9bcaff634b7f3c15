// The trash can during the tutorial: the step that asks for a box in the can moves on once, when
// the box lands, not when it is thrown.
#include "PlayerTestSupport.h"

#include "engine/ui/UiTest.h"
#include "game/world/TrashCan.h"

namespace player_test {
namespace {

using engine::GameObject;
using engine::Vector3;

struct Bin {
    explicit Bin(PlayerWorld& w) {
        GameObject* go = w.Target("TrashCan", "TrashCan", w.Ahead(0.0f, 3.0f));
        can = go->AddComponent<TrashCan>();
        first = w.MakeBox(GoodsType::Fish, 3, Vector3(6.0f, 0.3f, 0.0f));
        second = w.MakeBox(GoodsType::Fish, 3, Vector3(8.0f, 0.3f, 0.0f));
        w.h.Frames(1);
    }
    TrashCan* can = nullptr;
    Box* first = nullptr;
    Box* second = nullptr;
};

TEST(TrashCan, TheBinningStepMovesOnOnceWhenTheBoxLands) {
    struct Case {
        const char* what;
        int step;
        int afterFirst;  // the step once the first box has landed
        int afterSecond; // and once a second one has
    } cases[] = {
        {"at the binning step", TrashCan::kTutorialStep, TrashCan::kTutorialStep + 1, TrashCan::kTutorialStep + 1},
        {"one step before it", TrashCan::kTutorialStep - 1, TrashCan::kTutorialStep - 1, TrashCan::kTutorialStep - 1},
        {"one step after it", TrashCan::kTutorialStep + 1, TrashCan::kTutorialStep + 1, TrashCan::kTutorialStep + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        o.tutorialComplete = false;
        o.tutorialStep = c.step;
        PlayerWorld w(o);
        Bin bin(w);
        w.h.Seconds(Tutorial::kResumeSeconds + 0.1); // a saved step resumes by running the one before it
        ASSERT_EQ(Tutorial::CurrentStep(), c.step);

        w.Carry(bin.first, false);
        w.h.Frames(1);
        w.hud->OnClickThrow();
        EXPECT_EQ(Tutorial::CurrentStep(), c.step) << "not while the box is in the air";
        w.h.Frames(6); // 0.1 s of the 0.2 s flight
        EXPECT_EQ(Tutorial::CurrentStep(), c.step);
        EXPECT_TRUE(bin.first->gameObject()->activeSelf());
        w.h.Seconds(0.15);
        EXPECT_EQ(Tutorial::CurrentStep(), c.afterFirst);
        EXPECT_FALSE(bin.first->gameObject()->activeSelf());

        w.Carry(bin.second, false);
        w.h.Frames(1);
        w.hud->OnClickThrow();
        w.h.Seconds(0.3);
        EXPECT_EQ(Tutorial::CurrentStep(), c.afterSecond);
        EXPECT_FALSE(bin.second->gameObject()->activeSelf());
        EXPECT_TRUE(w.data->dataControllerBox.dataBoxes.empty());
    }
}

} // namespace
} // namespace player_test
