// The hand actions the HUD buttons drive: the long press that lifts a fixture, the held place
// button, throwing, unpacking a fixture box and the fixture panel's put down, cancel and sell.
#include "PlayerTestSupport.h"

#include "engine/ui/UiTest.h"
#include "game/world/PanelSellShelves.h"
#include "game/world/TrashCan.h"

namespace player_test {
namespace {

using engine::GameObject;
using engine::UiTest;
using engine::Vector3;

constexpr const char* kPickUp = "HUD/Controls/BtnPickUp";
constexpr const char* kPlace = "HUD/Controls/BtnPlace";

Shelves* FixtureAhead(PlayerWorld& w) {
    return w.MakeFixture("Fixture", Vector3(0.0f, 0.0f, 3.0f), TypeShelves::DryRack);
}

bool Listed(const PlayerWorld& w, const Shelves* s) {
    for (const auto& ref : w.gc->listShelves)
        if (ref.Get() == s) return true;
    return false;
}

TEST(PlayerHand, ALongPressLiftsAFixtureAfterOneAndAHalfSeconds) {
    PlayerWorld w;
    Shelves* fixture = FixtureAhead(w);
    w.h.Frames(1);
    ASSERT_TRUE(w.Shown(&UIInGame::btnPickUp));

    // Let go at 1.4 s: it stays where it stands.
    ASSERT_TRUE(UiTest::Press(kPickUp));
    w.h.Frames(84);
    EXPECT_TRUE(w.player->isShelvesDrag);
    EXPECT_TRUE(w.hud->imgLoadingChangePosShelves->gameObject()->activeSelf());
    EXPECT_NEAR(w.hud->imgLoadingChangePosShelves->fillAmount(), 1.4f / 1.5f, 0.02f);
    UiTest::Release();
    w.h.Frames(1);
    EXPECT_FALSE(w.player->isShelvesDrag);
    EXPECT_FALSE(w.player->isShelvesHold);
    EXPECT_FALSE(w.hud->imgLoadingChangePosShelves->gameObject()->activeSelf());
    w.h.Frames(30);
    EXPECT_FALSE(w.player->isShelvesHold) << "the finger is up: nothing keeps counting";

    // Held on: lifted at 1.5 s with the finger still down.
    ASSERT_TRUE(UiTest::Press(kPickUp));
    w.h.Frames(92);
    EXPECT_TRUE(w.player->isShelvesHold);
    EXPECT_FALSE(w.player->isShelvesDrag);
    EXPECT_EQ(w.player->shelvesHold.Get(), fixture);
    EXPECT_EQ(w.player->posStartShelves, Vector3(0.0f, 0.0f, 3.0f));
    EXPECT_TRUE(fixture->collider()->isTrigger());
    EXPECT_FALSE(Listed(w, fixture));
    EXPECT_TRUE(w.hud->inforDragShelves->activeSelf());
    EXPECT_FALSE(w.Shown(&UIInGame::btnPickUp));
    EXPECT_TRUE(w.Shown(&UIInGame::btnRotateRight));
    UiTest::Release();

    // Carried 5 m ahead of the view, on the player's own height.
    w.Look(20.0f, 90.0f);
    w.h.Frames(1);
    Vector3 p = fixture->transform()->position();
    EXPECT_NEAR(p.x, 5.0f * std::cos(20.0f * engine::Mathf::Deg2Rad), 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

TEST(PlayerHand, AimingAwayOrAnUnfinishedTutorialLeavesTheFixtureStanding) {
    {
        PlayerWorld w;
        FixtureAhead(w);
        w.h.Frames(1);
        ASSERT_TRUE(UiTest::Press(kPickUp));
        w.h.Frames(45);
        w.Look(0.0f, 180.0f);
        w.h.Frames(60);
        EXPECT_FALSE(w.player->isShelvesHold);
        EXPECT_FALSE(w.player->isShelvesDrag);
        UiTest::Release();
    }
    Options o;
    o.tutorialComplete = false;
    o.tutorialStep = 12;
    PlayerWorld w(o);
    FixtureAhead(w);
    w.h.Frames(1);
    ASSERT_TRUE(UiTest::Press(kPickUp));
    w.h.Frames(120);
    EXPECT_FALSE(w.player->isShelvesDrag);
    EXPECT_FALSE(w.player->isShelvesHold);
    UiTest::Release();
}

TEST(PlayerHand, HoldingPlaceMovesOneUnitAtOnceThenOneEveryFifteenHundredths) {
    PlayerWorld w;
    Shelves* fixture = w.MakeFixture("Fixture", Vector3(0.0f, 1.0f, 3.0f), TypeShelves::DryRack);
    Rack* rack = fixture->listRack[0].Get(); // 4 slots for fish
    Box* box = w.MakeBox(GoodsType::Fish, 6, Vector3(5.0f, 0.5f, 0.0f));
    w.Carry(box, true);
    w.h.Frames(1);
    ASSERT_TRUE(w.Shown(&UIInGame::btnPlace));
    auto onRack = [&] { return rack->dataRack->quantityCurrent; };

    ASSERT_TRUE(UiTest::Press(kPlace));
    EXPECT_EQ(onRack(), 0);
    w.h.Frames(1);
    EXPECT_EQ(onRack(), 1) << "the first unit in the first frame";
    w.h.Frames(7); // 0.12 s after it
    EXPECT_EQ(onRack(), 1);
    w.h.Frames(3); // 0.17 s
    EXPECT_EQ(onRack(), 2);

    // Let go: nothing more, though the rack has room.
    UiTest::Release();
    w.h.Frames(30);
    EXPECT_EQ(onRack(), 2);

    // Pressed again: at once again, then every 0.15 s until the rack is full.
    ASSERT_TRUE(UiTest::Press(kPlace));
    w.h.Frames(1);
    EXPECT_EQ(onRack(), 3);
    w.h.Frames(10);
    EXPECT_EQ(onRack(), 4);
    w.hud->lastToastId = -1;
    w.h.Frames(10);
    EXPECT_EQ(onRack(), 4);
    EXPECT_EQ(w.hud->lastToastId, 1) << "the rack is full";
    EXPECT_EQ(box->dataBox->quantityCurrent, 4);
    UiTest::Release();
}

TEST(PlayerHand, WrongRacksGiveTheirMessageAndTakeNothing) {
    struct Case {
        const char* name;
        GoodsType boxType;
        TypeShelves boxFamily;
        GoodsType onRack;
        int toast;
    };
    const Case cases[] = {
        {"cage box at a dry rack", GoodsType::Capybara, TypeShelves::Cage, GoodsType::Null, 8},
        {"other goods on the rack", GoodsType::Fish, TypeShelves::DryRack, GoodsType::Bone, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        Shelves* fixture = w.MakeFixture("Fixture", Vector3(0.0f, 1.0f, 3.0f), TypeShelves::DryRack);
        Rack* rack = fixture->listRack[0].Get();
        if (c.onRack != GoodsType::Null) {
            DataBox d;
            d.goodsType = c.onRack;
            rack->SelectGoodsType(d);
        }
        Box* box = w.MakeBox(c.boxType, 2, Vector3(5.0f, 0.5f, 0.0f), c.boxFamily);
        w.Carry(box, true);
        w.h.Frames(1);
        w.hud->lastToastId = -1;
        w.player->Place();
        EXPECT_EQ(w.hud->lastToastId, c.toast);
        EXPECT_EQ(box->dataBox->quantityCurrent, 0);
    }
}

TEST(PlayerHand, ThrowingAtTheTrashCanDisposesOfTheBoxElsewhereItDrops) {
    PlayerWorld w;
    GameObject* can = w.Target("TrashCan", "TrashCan", w.Ahead(0.0f, 3.0f));
    can->AddComponent<TrashCan>();
    Box* kept = w.MakeBox(GoodsType::Fish, 3, Vector3(6.0f, 0.3f, 0.0f));
    Box* binned = w.MakeBox(GoodsType::Fish, 3, Vector3(8.0f, 0.3f, 0.0f));
    w.h.Frames(1);

    w.Carry(binned, false);
    w.h.Frames(1);
    w.hud->OnClickThrow();
    EXPECT_FALSE(w.player->goodshold);
    EXPECT_FALSE(w.Shown(&UIInGame::btnThrow));
    w.h.Seconds(0.3);
    EXPECT_FALSE(binned->gameObject()->activeSelf());
    EXPECT_EQ(w.data->dataControllerBox.dataBoxes.size(), 1u);
    EXPECT_EQ(w.data->dataControllerBox.dataBoxes[0], kept->dataBox);

    w.Carry(kept, false);
    w.Look(0.0f, 180.0f);
    w.h.Frames(1);
    w.hud->OnClickThrow();
    w.h.Seconds(0.3);
    EXPECT_TRUE(kept->gameObject()->activeSelf());
    EXPECT_EQ(kept->transform()->parent(), nullptr);
    EXPECT_EQ(w.data->dataControllerBox.dataBoxes.size(), 1u);
}

// Lifts the fixture ahead and carries it off to the side.
void Lift(PlayerWorld& w) {
    w.h.Frames(1);
    ASSERT_TRUE(UiTest::Press(kPickUp));
    w.h.Frames(95);
    UiTest::Release();
    ASSERT_TRUE(w.player->isShelvesHold);
}

TEST(PlayerHand, CancelPutsALiftedFixtureBackWhereItStoodTurnedAsItWasTurned) {
    PlayerWorld w;
    Shelves* fixture = FixtureAhead(w);
    Lift(w);
    w.hud->OnClickRotateLeft();
    w.Look(0.0f, 90.0f);
    w.h.Seconds(0.3);
    ASSERT_GT(fixture->transform()->position().x, 4.0f);
    float yaw = fixture->transform()->eulerAngles().y;
    EXPECT_NEAR(yaw, 270.0f, 0.5f);

    w.hud->OnClickCancel();
    EXPECT_EQ(fixture->transform()->position(), Vector3(0.0f, 0.0f, 3.0f));
    EXPECT_NEAR(fixture->transform()->eulerAngles().y, yaw, 1e-3f);
    EXPECT_FALSE(w.player->isShelvesHold);
    EXPECT_TRUE(Listed(w, fixture));
    EXPECT_FALSE(fixture->collider()->isTrigger());
    EXPECT_FALSE(w.hud->inforDragShelves->activeSelf());
}

TEST(PlayerHand, AFixtureUnpackedFromABoxHasNoStalePlaceToCancelTo) {
    PlayerWorld w;
    Shelves* first = FixtureAhead(w);
    Lift(w); // remembers (0, 0, 3)
    w.Look(0.0f, 90.0f);
    w.h.Frames(2);
    w.player->isCanShelvesPlace = true;
    w.hud->OnCickPlaceShelves();
    ASSERT_FALSE(w.player->isShelvesHold);
    ASSERT_TRUE(Listed(w, first));

    Box* box = w.MakeBox(GoodsType::SingleDryRack, 1, Vector3(-6.0f, 0.3f, 0.0f));
    w.Carry(box, false);
    w.Look(0.0f, 0.0f);
    w.h.Frames(1);
    w.hud->OnClickOpenBox();
    Shelves* unpacked = w.player->shelvesHold.Get();
    ASSERT_NE(unpacked, nullptr);
    EXPECT_NE(unpacked, first);
    EXPECT_TRUE(w.player->isShelvesHold);
    EXPECT_FALSE(w.player->goodshold);
    EXPECT_FALSE(box->gameObject()->activeSelf());
    EXPECT_TRUE(w.data->dataControllerBox.dataBoxes.empty()) << "the box's record is gone";
    EXPECT_TRUE(w.hud->inforDragShelves->activeSelf());
    EXPECT_FALSE(w.Shown(&UIInGame::btnCanelShelves));

    w.h.Frames(1);
    Vector3 carried = unpacked->transform()->position();
    w.hud->OnClickCancel();
    EXPECT_TRUE(w.player->isShelvesHold) << "still in the hand, to be put down or sold";
    EXPECT_NE(unpacked->transform()->position(), Vector3(0.0f, 0.0f, 3.0f));
    EXPECT_EQ(unpacked->transform()->position(), carried);
    EXPECT_FALSE(Listed(w, unpacked));
}

TEST(PlayerHand, PutDownOnlyWhereTheFixtureMayStand) {
    PlayerWorld w;
    Shelves* fixture = FixtureAhead(w);
    Lift(w);
    w.player->isCanShelvesPlace = false;
    w.hud->OnCickPlaceShelves();
    EXPECT_TRUE(w.player->isShelvesHold);
    w.player->isCanShelvesPlace = true;
    w.hud->OnCickPlaceShelves();
    EXPECT_FALSE(w.player->isShelvesHold);
    EXPECT_TRUE(Listed(w, fixture));
    EXPECT_FALSE(fixture->collider()->isTrigger());
    EXPECT_EQ(fixture->listMeshRenderer[0]->material.color, glm::vec4(1));
}

TEST(PlayerHand, SellingTheCarriedFixturePaysHalfItsImportPrice) {
    PlayerWorld w;
    Shelves* fixture = FixtureAhead(w);
    fixture->LoadDataShelves(); // its catalogue entry: import price 85
    Lift(w);
    const float before = w.gc->moneyCurrent;
    w.hud->OnclickSellShelves();
    PanelSellShelves* panel = w.hud->panelSellShelves.Get();
    ASSERT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(w.player->isClickUI);
    EXPECT_EQ(panel->txtPriceSell->text(), "$42.50");
    panel->OnClickSell();
    EXPECT_FLOAT_EQ(w.gc->moneyCurrent, before + 42.5f);
    EXPECT_FALSE(fixture->gameObject()->activeSelf());
    EXPECT_FALSE(w.player->isShelvesHold);
    EXPECT_FALSE(w.player->isClickUI);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
}

} // namespace
} // namespace player_test
