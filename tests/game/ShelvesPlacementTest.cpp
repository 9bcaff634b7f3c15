// The placement test of a carried fixture: it may be put down where it touches the store floor
// and nothing else. Small scenes with a floor, a standing fixture and the carried one.
#include "ShelvesTestSupport.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/ui/UIInGame.h"
#include "game/world/MobileInput/CharacterControl.h"

namespace shelves_test {
namespace {

const glm::vec4 kRed(1, 0, 0, 0.5f);
const glm::vec4 kGreen(0, 1, 0, 0.5f);

class ShelvesPlacement : public ShelvesWorld, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ShelvesWorld::SetUp();
        // The store floor: 10 x 10 around the origin, its top at y 0.
        auto* floorObject = engine::GameObject::Create("Floor");
        floorObject->SetTag(Shelves::kGroundTag);
        floorObject->transform()->SetPosition(engine::Vector3(0.0f, -0.05f, 0.0f));
        floor = floorObject->AddComponent<engine::BoxCollider>();
        floor->SetSize(engine::Vector3(10.0f, 0.1f, 10.0f));
        floor->SetIsTrigger(GetParam()); // the player walks through the store floor's trigger

        standing = MakeFixture("Standing", engine::Vector3(3.0f, -0.02f, 0.0f), {});

        auto* hud = engine::GameObject::Create("HUD");
        ui = hud->AddComponent<UIInGame>();
        auto* buttonObject = engine::GameObject::Create("BtnPlace", hud->transform());
        buttonObject->AddComponent<engine::Image>();
        ui->btnPlace = buttonObject->AddComponent<engine::Button>();
        buttonObject->SetActive(false);

        player = engine::GameObject::Create("Player")->AddComponent<CharacterControl>();

        held = MakeFixture("Held", engine::Vector3(-3.0f, -0.02f, 0.0f), {});
        Lift(held);
    }

    void Lift(Shelves* s) {
        player->shelvesHold = s;
        player->isShelvesHold = true;
        s->EnableBoxTrigger(true);
        s->EnableObstacle(false);
    }

    void MoveHeldTo(engine::Vector3 p) {
        held->transform()->SetPosition(p);
        h.Frames(3);
    }

    bool ButtonShown() const { return ui->btnPlace->gameObject()->activeSelf(); }
    glm::vec4 Colour() const { return held->listMeshRenderer[0]->material.color; }

    engine::BoxCollider* floor = nullptr;
    Shelves* standing = nullptr;
    Shelves* held = nullptr;
    UIInGame* ui = nullptr;
    CharacterControl* player = nullptr;
};

TEST_P(ShelvesPlacement, OnAFreeFloorSpotItCanBePutDown) {
    h.Frames(3);
    EXPECT_TRUE(held->collider()->isTrigger());
    EXPECT_TRUE(player->isCanShelvesPlace);
    EXPECT_EQ(Colour(), kGreen);
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(ui->btnPlace->targetGraphic()->color(), gc->colorOutlineBlue);
}

TEST_P(ShelvesPlacement, OverlappingAnotherFixtureItCannot) {
    MoveHeldTo(engine::Vector3(2.0f, -0.02f, 0.0f));
    EXPECT_FALSE(player->isCanShelvesPlace);
    EXPECT_EQ(Colour(), kRed);
    EXPECT_FALSE(ButtonShown());

    MoveHeldTo(engine::Vector3(-3.0f, -0.02f, 0.0f)); // and clear of it again
    EXPECT_TRUE(player->isCanShelvesPlace);
    EXPECT_EQ(Colour(), kGreen);
    EXPECT_TRUE(ButtonShown());
}

TEST_P(ShelvesPlacement, OutsideTheFloorItCannot) {
    h.Frames(3);
    ASSERT_TRUE(player->isCanShelvesPlace);
    MoveHeldTo(engine::Vector3(20.0f, -0.02f, 0.0f)); // touching nothing at all
    EXPECT_FALSE(player->isCanShelvesPlace);
    EXPECT_EQ(Colour(), kRed);
    EXPECT_FALSE(ButtonShown());
    h.Frames(10); // nothing touching decides it otherwise
    EXPECT_FALSE(player->isCanShelvesPlace);

    // Something outside that is not the store floor (the street) does not count as floor.
    auto* street = engine::GameObject::Create("Street");
    street->transform()->SetPosition(engine::Vector3(20.0f, -0.05f, 0.0f));
    street->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(10.0f, 0.1f, 10.0f));
    h.Frames(3);
    EXPECT_FALSE(player->isCanShelvesPlace);
    EXPECT_EQ(Colour(), kRed);
}

TEST_P(ShelvesPlacement, HalfOverTheEdgeOfTheFloorAndAgainstAWallItCannot) {
    auto* wall = engine::GameObject::Create("Wall");
    wall->transform()->SetPosition(engine::Vector3(0.0f, 1.0f, 5.0f));
    wall->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(10.0f, 2.0f, 0.2f));
    MoveHeldTo(engine::Vector3(-3.0f, -0.02f, 4.7f));
    EXPECT_FALSE(player->isCanShelvesPlace);
    EXPECT_EQ(Colour(), kRed);
    MoveHeldTo(engine::Vector3(-3.0f, -0.02f, 3.0f));
    EXPECT_TRUE(player->isCanShelvesPlace);
}

TEST_P(ShelvesPlacement, OnlyTheFixtureBeingCarriedIsTested) {
    h.Frames(3);
    // The standing fixture touches the floor too, but it is not carried: its colours stay.
    EXPECT_EQ(standing->listMeshRenderer[0]->material.color, glm::vec4(1.0f));
    // Put down: the player's flag and its colours are no longer its business.
    player->isShelvesHold = false;
    player->shelvesHold = nullptr;
    held->EnableBoxTrigger(false);
    player->isCanShelvesPlace = false;
    MoveHeldTo(engine::Vector3(2.0f, -0.02f, 0.0f));
    EXPECT_FALSE(player->isCanShelvesPlace);
    EXPECT_EQ(Colour(), kGreen);
}

TEST_P(ShelvesPlacement, ALiftStartsUndecidedWhateverTheLastOneEndedWith) {
    MoveHeldTo(engine::Vector3(2.0f, -0.02f, 0.0f)); // red against the standing one
    ASSERT_FALSE(player->isCanShelvesPlace);
    // Put down there anyway (cancel puts it back) and lifted again on a free spot.
    held->EnableBoxTrigger(false);
    player->isShelvesHold = false;
    held->transform()->SetPosition(engine::Vector3(-3.0f, -0.02f, 0.0f));
    h.Frames(3);
    Lift(held);
    EXPECT_FALSE(held->isHold_2);
    EXPECT_FALSE(player->isCanShelvesPlace); // until a touching step says so
    h.Frames(3);
    EXPECT_TRUE(player->isCanShelvesPlace);
    EXPECT_EQ(Colour(), kGreen);
}

INSTANTIATE_TEST_SUITE_P(FloorKinds, ShelvesPlacement, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TriggerFloor" : "SolidFloor"; });

} // namespace
} // namespace shelves_test
