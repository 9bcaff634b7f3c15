// How the tutorial points: the cut-ins' timings on scaled time, the arrow turning to the player
// and never in the aim's way, hands over their buttons that take no tap, panels that leave the
// controls under them working, and the player's hooks on the trash can and the picked-up box.
#include "engine/CameraRig.h"
#include "engine/Time.h"
#include "engine/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTest.h"
#include "game/ui/Arrow_Tut.h"
#include "game/ui/TutorialHand.h"
#include "game/world/PanelShop.h"
#include "game/world/Product_Pets_Furniture.h"
#include "game/world/Box.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/FixedTouchField.h"
#include "game/world/MobileInput/FloatingJoystick.h"
#include "tests/game/AimSupport.h"
#include "tests/game/TutorialTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Tovanix;
using engine::GameObject;
using engine::UiTest;
using engine::RectTransform;
using engine::Vector3;

class TutorialPointers : public gametest::TutorialStoreTest {
protected:
    static float HudAlpha() { return hud().canvasGroup->alpha(); }
    static engine::CameraRig& rig() { return *tut().cameraBrain; }
    static bool Live(const engine::Ref<GameObject>& cam) {
        return engine::VirtualCamera::Live() == cam->GetComponent<engine::VirtualCamera>();
    }

    static std::string PathOf(const GameObject* go) {
        std::string path = go->name();
        for (auto* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
        return path;
    }

    static engine::Vector2 CentreOf(const GameObject* go) {
        auto c = engine::RectTransform::Of(go)->GetCanvasCorners();
        return (c[0] + c[2]) * 0.5f;
    }

    void LookAt(Vector3 feet, Vector3 target) { aimtest::StandAndLookAt(h, player(), feet, target); }
};

TEST_F(TutorialPointers, CutInsFadeTheHudAndBlockTheWorldForOnePointFiveScaledSeconds) {
    StartStore();
    // The shop's own view is up too: the cut-ins outrank it.
    gc().camShop->SetActive(true);
    engine::Time::SetTimeScale(2.0f);
    struct Case {
        int step;
        engine::Ref<GameObject> Tutorial::*cam;
        double start; // unscaled seconds from the step to the cut-in
    };
    const std::vector<Case> cases = {{11, &Tutorial::camTut_11, 0.0},
                                     {13, &Tutorial::camTut_13, 0.0},
                                     {19, &Tutorial::camTut_15, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        tut().numberTut = c.step;
        tut().SetTutorial();
        h.Seconds(c.start + 0.05);
        EXPECT_FLOAT_EQ(HudAlpha(), 0.0f);
        EXPECT_TRUE(player().isClickUI);
        EXPECT_TRUE((tut().*c.cam)->activeSelf());
        h.Frames(1);
        EXPECT_TRUE(Live(tut().*c.cam)) << "over the player's and the shop's views";
        EXPECT_FLOAT_EQ(rig().defaultBlendTime(), Tutorial::kBlendSeconds);
        h.Seconds(0.6); // 1.3 s scaled into it
        EXPECT_FLOAT_EQ(HudAlpha(), 0.0f);
        EXPECT_TRUE(player().isClickUI);
        h.Seconds(0.15); // past 1.5 s scaled
        EXPECT_FLOAT_EQ(HudAlpha(), 1.0f);
        EXPECT_FALSE(player().isClickUI);
        EXPECT_FALSE((tut().*c.cam)->activeSelf());
        h.Seconds(0.5);
    }
}

TEST_F(TutorialPointers, TheTrashCanCutInBlocksInputFiveSecondsAndSlowsTheBlendUntilStepSeven) {
    StartStore();
    engine::Time::SetTimeScale(2.0f);
    tut().numberTut = 6;
    tut().SetTutorial();
    struct Moment {
        double at; // scaled seconds since the step
        bool blocked, faded, camOn;
    };
    const std::vector<Moment> timeline = {
        {0.2, true, false, false}, {1.2, true, true, true},   {3.8, true, true, true},
        {4.2, true, true, false},  {4.9, true, true, false},  {5.2, false, false, false},
    };
    double now = 0.0;
    for (const Moment& m : timeline) {
        SCOPED_TRACE(m.at);
        h.Seconds((m.at - now) / 2.0);
        now = m.at;
        EXPECT_EQ(player().isClickUI, m.blocked);
        EXPECT_FLOAT_EQ(HudAlpha(), m.faded ? 0.0f : 1.0f);
        EXPECT_EQ(tut().camTut_TrashCan->activeSelf(), m.camOn);
        EXPECT_FLOAT_EQ(rig().defaultBlendTime(), Tutorial::kTrashCanBlendSeconds);
    }
    // The price-tag step puts the quick blend back.
    tut().SetTutorial();
    EXPECT_EQ(tut().numberTut, 8);
    EXPECT_FLOAT_EQ(rig().defaultBlendTime(), Tutorial::kBlendSeconds);
}

TEST_F(TutorialPointers, TheArrowTurnsToThePlayerFromEverySideAndTheAimPassesThroughIt) {
    StartStore();
    GameObject* arrow = tut().arrowTut.Get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->GetComponentsInChildren<engine::Collider>(true).empty()) << "nothing of it can be hit";
    const Vector3 at(2.0f, 1.5f, 2.0f);
    arrow->transform()->SetPosition(at);
    arrow->SetActive(true);
    for (Vector3 side : {Vector3(3, 0, 0), Vector3(-3, 0, 0), Vector3(0, 0, 3), Vector3(0, 0, -3)}) {
        SCOPED_TRACE(std::to_string(side.x) + "," + std::to_string(side.z));
        player().transform()->SetPosition({at.x + side.x, -0.15f, at.z + side.z});
        h.Frames(2);
        Vector3 front = arrow->transform()->forward();
        Vector3 toPlayer = glm::normalize(Vector3(side.x, 0.0f, side.z));
        EXPECT_NEAR(front.x, toPlayer.x, 1e-3f);
        EXPECT_NEAR(front.z, toPlayer.z, 1e-3f);
        EXPECT_NEAR(front.y, 0.0f, 1e-3f) << "no pitch";
        // Looking straight at it, the ray goes on to whatever stands behind.
        engine::RaycastHit hit;
        Vector3 eye = player().aimControl->transform()->position();
        if (engine::Physics::Raycast(eye, glm::normalize(at - eye), hit, 20.0f)) {
            EXPECT_NE(hit.collider->gameObject()->transform()->root(), arrow->transform());
        }
    }
    // The offset turns the model against the heading.
    EXPECT_NEAR(Arrow_Tut::YawToward({0, 0, 0}, {1, 0, 0}, 0.0f), 90.0f, 1e-3f);
    EXPECT_NEAR(Arrow_Tut::YawToward({0, 0, 0}, {0, 0, -1}, 15.0f), 195.0f, 1e-3f);
}

TEST_F(TutorialPointers, HandsSitOnTheirButtonsFollowThemAndTakeNoTaps) {
    StartStore();
    // The catalogue's exit under the hand of the close-the-catalogue steps.
    PanelShop::ins->objPanelShop->SetActive(true);
    GameObject* exit = PanelShop::ins->btnExit->gameObject();
    GameObject* hand = tut().handTut_8.Get();
    hand->SetActive(true);
    h.Frames(1);
    auto tip = [&] {
        auto c = engine::RectTransform::Of(hand)->GetCanvasCorners();
        // The fingertip is the pivot, near the top-left corner.
        return c[0] + (c[2] - c[0]) * engine::Vector2(0.1f, 0.9f);
    };
    EXPECT_TRUE(hand->GetComponent<engine::Image>()->enabled());
    EXPECT_LT(glm::distance(tip(), CentreOf(exit)), 30.0f);
    // The button moves: the hand goes with it.
    auto* r = engine::RectTransform::Of(exit);
    r->SetAnchoredPosition(r->anchoredPosition() + engine::Vector2(-300.0f, -120.0f));
    h.Frames(2);
    EXPECT_LT(glm::distance(tip(), CentreOf(exit)), 30.0f);
    // It never takes the tap meant for the button under it.
    ASSERT_TRUE(UiTest::Click(PathOf(exit))) << UiTest::lastRefusal();
    h.Frames(1);
    EXPECT_FALSE(PanelShop::ins->objPanelShop->activeSelf()) << "the exit closed the catalogue";
    // A hand whose button is not on screen is not drawn.
    EXPECT_FALSE(hand->GetComponent<engine::Image>()->enabled());
    // A tile made at run time: the pet tile's buy button.
    PanelShop::ins->objPanelShop->SetActive(true);
    Product_Pets_Furniture::Current()->OnClickBtnSelectGoodType(1);
    GameObject* petHand = tut().handTut_SelectItemsPet.Get();
    petHand->SetActive(true);
    h.Frames(2);
    RectTransform* buy = petHand->GetComponent<TutorialHand>()->Target();
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->gameObject()->transform()->parent()->gameObject()->name(), "Slot_Capybara");
}

TEST_F(TutorialPointers, PanelsLeaveTheLookFieldAndJoystickWorkingAndOnlyTheFirstTwoTakeTaps) {
    StartStore();
    ASSERT_EQ(ShownPanels(), std::vector<int>{0});
    ASSERT_TRUE(UiTest::Click(PathOf(tut().btnTut1->gameObject()))) << UiTest::lastRefusal();
    h.Frames(1);
    EXPECT_EQ(tut().numberTut, 2);
    ASSERT_TRUE(UiTest::Click(PathOf(tut().btnTut2->gameObject()))) << UiTest::lastRefusal();
    h.Frames(1);
    EXPECT_EQ(tut().numberTut, 3);
    EXPECT_EQ(ShownPanels(), std::vector<int>{2});
    // The look field under panel 2: its first press moves the tutorial on.
    auto look = hud().uiControll->GetComponentsInChildren<FixedTouchField>(true);
    auto stick = hud().uiControll->GetComponentsInChildren<FloatingJoystick>(true);
    ASSERT_FALSE(look.empty());
    ASSERT_FALSE(stick.empty());
    std::vector<GameObject*> panelParts;
    for (auto& panel : tut().listPanelTut)
        for (auto* g : panel->GetComponentsInChildren<engine::Graphic>(true))
            if (g->raycastTarget() && !g->GetComponent<engine::Button>() && !g->GetComponentInParent<engine::Button>())
                panelParts.push_back(g->gameObject());
    EXPECT_TRUE(panelParts.empty()) << PathOf(panelParts.front()) << " would take taps";
    const std::string lookPath = PathOf(look.front()->gameObject());
    const engine::Vector2 from = *UiTest::ScreenPointOf(lookPath);
    ASSERT_TRUE(UiTest::Drag(lookPath, from, from + engine::Vector2(40, 0))) << UiTest::lastRefusal();
    EXPECT_EQ(tut().numberTut, 4);
    h.Seconds(0.6);
    EXPECT_EQ(ShownPanels(), std::vector<int>{3});
    ASSERT_TRUE(UiTest::Press(PathOf(stick.front()->gameObject()))) << UiTest::lastRefusal();
    UiTest::Release();
    EXPECT_EQ(tut().numberTut, 5);
}

TEST_F(TutorialPointers, TheThrowHandShowsWhileTheCanIsAimedAtAndThePickUpTakesTheArrowAtStepTwenty) {
    StartStore();
    GameObject* can = GameObject::FindWithTag("TrashCan");
    ASSERT_NE(can, nullptr);
    const Vector3 canAt = can->transform()->position();
    for (int step : {6, 7}) {
        SCOPED_TRACE(step);
        tut().numberTut = step;
        player().isClickUI = false;
        LookAt({canAt.x + 1.8f, -0.15f, canAt.z + 0.5f}, canAt);
        EXPECT_EQ(tut().handTut_2->activeSelf(), step == 7) << "only at the throw step";
        // Aiming away hides it.
        LookAt({canAt.x + 1.8f, -0.15f, canAt.z + 0.5f}, canAt + Vector3(0.0f, 6.0f, 0.0f));
        EXPECT_FALSE(tut().handTut_2->activeSelf());
    }
    // Step 20: picking up the box takes the arrow away; the step waits for the unpacking.
    tut().numberTut = 20;
    Box* box = gc().listBox.front().Get();
    tut().ShowArrow(box->gameObject(), Tutorial::kOverBox, "box");
    const Vector3 boxAt = box->transform()->position();
    LookAt({boxAt.x + 1.4f, -0.15f, boxAt.z}, boxAt);
    ASSERT_EQ(player().goodsPickUp.Get(), box->gameObject());
    ASSERT_TRUE(UiTest::Press(PathOf(hud().btnPickUp->gameObject()))) << UiTest::lastRefusal();
    UiTest::Release();
    h.Frames(2);
    EXPECT_EQ(player().goodshold.Get(), box);
    EXPECT_FALSE(ArrowShown());
    EXPECT_EQ(tut().numberTut, 20);
}

} // namespace
