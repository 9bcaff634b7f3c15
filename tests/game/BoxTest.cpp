// Delivery boxes: filling, carrying and throwing under physics, emptying onto racks under the
// family rule, the saves, and a half-emptied box across a restart.
#include "tests/game/BoxTestSupport.h"

#include "engine/physics/Rigidbody.h"
#include "game/ui/PanelChangePrice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace boxtest {
namespace {

class BoxTest : public ::testing::Test, public BoxStore {};

// Moves every unit it can, the way the held place button does: one call, then 0.15 s.
int HoldPlace(BoxStore& s, Box* box, Rack* rack, int presses) {
    int moved = 0;
    for (int i = 0; i < presses; ++i) {
        if (box->Place(rack)) ++moved;
        s.h.Seconds(0.15);
    }
    return moved;
}

// --- filling --------------------------------------------------------------------------------

TEST_F(BoxTest, DeliveredBoxHoldsOneUnitPerSlotPointClosedAndRecorded) {
    LoadAndStart();
    Box* box = Spawn(GoodsType::Bone);
    ASSERT_NE(box, nullptr);

    ASSERT_EQ(box->listPoint.size(), 6u);
    EXPECT_EQ(box->dataBox->quantityMax, 6);
    EXPECT_EQ(box->dataBox->quantityCurrent, 0);
    EXPECT_EQ(box->dataBox->statusBox, StatusBox::Close);
    EXPECT_EQ(box->dataBox->index, 1);
    ASSERT_EQ(box->listGoodsObj.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        engine::GameObject* unit = box->listGoodsObj[i].Get();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(box->listSlotGoods[i], GoodsType::Bone);
        EXPECT_EQ(unit->transform()->parent(), box->listPoint[i]->transform()) << "slot " << i;
        EXPECT_FALSE(unit->GetComponent<engine::Collider>()->enabled()) << "units ride without physics";
        EXPECT_FALSE(ModelShown(unit)) << "a closed box shows nothing";
    }
    // Every unit is its own pooled object.
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = i + 1; j < 6; ++j) EXPECT_NE(box->listGoodsObj[i].Get(), box->listGoodsObj[j].Get());
    ASSERT_NE(StoredBox(1), nullptr) << "the delivery is saved at once";
    EXPECT_EQ(StoredBox(1)->goodsType, GoodsType::Bone);

    box->OpenBox();
    EXPECT_EQ(box->dataBox->statusBox, StatusBox::Open);
    for (auto& unit : box->listGoodsObj) EXPECT_TRUE(ModelShown(unit.Get()));
}

TEST_F(BoxTest, PetBoxArrivesOpenAndBoxesGetFreshConsecutiveIndexes) {
    LoadAndStart();
    Box* pet = Spawn(GoodsType::Capybara);
    Box* bone = Spawn(GoodsType::Bone);
    ASSERT_TRUE(pet && bone);
    EXPECT_EQ(pet->dataBox->statusBox, StatusBox::Open);
    EXPECT_EQ(bone->dataBox->statusBox, StatusBox::Close);
    EXPECT_EQ(pet->dataBox->index, 1);
    EXPECT_EQ(bone->dataBox->index, 2);
    EXPECT_NE(pet->dataBox.get(), bone->dataBox.get());
    EXPECT_EQ(data().dataControllerBox.dataBoxes.size(), 2u);
    EXPECT_FALSE(pet->listGoodsObj[0]->GetComponent<NPC_Pet>()->isStart) << "a pet in a box has no needs yet";
}

TEST_F(BoxTest, BoxesFallIntoTheirAreaAndComeToRestOnTheFloor) {
    LoadAndStart();
    struct Case { int idRw; float minX, maxX, minZ, maxZ; };
    const Case cases[] = {{0, -10.0f, -8.0f, -2.0f, 2.0f}, {1, -8.8f, -7.8f, -6.0f, -3.0f}};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            Box* box = Spawn(GoodsType::Fish, c.idRw);
            ASSERT_NE(box, nullptr);
            engine::Vector3 p = box->transform()->position();
            EXPECT_FLOAT_EQ(p.y, 2.5f);
            EXPECT_GE(p.x, c.minX);
            EXPECT_LE(p.x, c.maxX);
            EXPECT_GE(p.z, c.minZ);
            EXPECT_LE(p.z, c.maxZ);
            EXPECT_EQ(box->dataBox->indexBoxRW, c.idRw);
            EXPECT_EQ(box->vfxBox->activeSelf(), c.idRw != 0) << "only an ad box shows its badge";
        }
    }
    h.Seconds(3.0);
    for (auto& ref : gc().listBox) {
        float y = ref->transform()->position().y;
        EXPECT_LT(y, 0.6f) << "fell";
        EXPECT_GT(y, -0.1f) << "and stays on the floor";
    }
}

// A box type whose goods have no template: the gap is logged, nothing else is borrowed.
TEST_F(BoxTest, GoodsTypeWithoutTemplateIsLoggedAndTheBoxStaysWithoutUnits) {
    LoadAndStart();
    Box* box = SpawnOpen(GoodsType::Tuna_Pate);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Logged(errors, "no goods template"));
    EXPECT_EQ(box->dataBox->quantityMax, 3);
    EXPECT_EQ(UnitsIn(box), 0) << "no unit of another type stands in";
    for (GoodsType slot : box->listSlotGoods) EXPECT_EQ(slot, GoodsType::Tuna_Pate);

    Shelves* dry = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    EXPECT_FALSE(box->Place(RackOf(dry, 0)));
    EXPECT_EQ(box->dataBox->quantityCurrent, 0);
}

// --- in the hand ----------------------------------------------------------------------------

TEST_F(BoxTest, PickedUpBoxRidesKinematicInTheHandAndShowsItsButtons) {
    LoadAndStart();
    Box* box = Spawn(GoodsType::Bone);
    h.Seconds(1.0);
    box->PickUp(&player());

    EXPECT_TRUE(box->transform()->IsChildOf(player().transform()));
    EXPECT_TRUE(box->m_Rg->isKinematic());
    EXPECT_FALSE(box->m_Coll->enabled());
    EXPECT_TRUE(hud().btnThrow->gameObject()->activeSelf());
    EXPECT_TRUE(hud().btnOpenBox->gameObject()->activeSelf());
    h.Seconds(0.4);
    EXPECT_NEAR(glm::length(box->transform()->localPosition()), 0.0f, 1e-3f) << "at the hold point after 0.35 s";

    // Carried around, it stays in the hand.
    player().transform()->SetPosition({0.0f, 1.0f, 0.0f});
    h.Seconds(0.5);
    EXPECT_NEAR(glm::length(box->transform()->position() - player().transform()->position()), 0.0f, 1e-3f);
}

TEST_F(BoxTest, AdBoxWithoutAVideoStaysWhereItLies) {
    LoadAndStart();
    Box* box = Spawn(GoodsType::Bone, 1);
    h.Seconds(1.0);
    engine::Vector3 at = box->transform()->position();
    box->PickUp(&player());
    h.Seconds(0.5);
    EXPECT_FALSE(box->transform()->IsChildOf(player().transform()));
    EXPECT_FALSE(box->m_Rg->isKinematic());
    EXPECT_TRUE(box->m_Coll->enabled());
    EXPECT_NEAR(glm::length(box->transform()->position() - at), 0.0f, 0.05f);
    EXPECT_EQ(box->dataBox->indexBoxRW, 1);
    EXPECT_TRUE(box->vfxBox->activeSelf());
}

TEST_F(BoxTest, ThrownBoxFliesForwardFallsAndTumbles) {
    LoadAndStart();
    Box* box = Spawn(GoodsType::Bone);
    h.Seconds(1.0);
    // Facing +X and looking a little down, as a player aiming at the floor ahead: the box
    // hangs tilted with the view and meets the floor on an edge.
    player().transform()->SetPosition({-6.0f, 1.2f, 0.0f});
    player().transform()->SetEulerAngles({20.0f, 90.0f, 0.0f});
    box->PickUp(&player());
    h.Seconds(0.4);
    engine::Quaternion before = box->transform()->rotation();

    box->Throw(&player());
    EXPECT_EQ(box->transform()->parent(), nullptr);
    EXPECT_FALSE(box->m_Rg->isKinematic());
    EXPECT_TRUE(box->m_Coll->enabled());
    // An impulse of 8 to 12 on a 2 kg box: 4 to 6 m/s along the view.
    engine::Vector3 v = box->m_Rg->velocity();
    float speed = glm::length(v);
    EXPECT_GE(speed, 4.0f - 0.05f);
    EXPECT_LE(speed, 6.0f + 0.05f);
    EXPECT_NEAR(glm::dot(v / speed, player().transform()->forward()), 1.0f, 1e-3f);

    h.Seconds(2.5);
    engine::Vector3 p = box->transform()->position();
    EXPECT_GT(p.x, -4.5f) << "it flew forward";
    EXPECT_LT(p.y, 0.6f) << "and fell to the floor";
    h.Seconds(1.0);
    EXPECT_NE(box->dataBox->pos, engine::Vector3(0.0f));
    float turned = std::abs(glm::dot(before, box->transform()->rotation()));
    EXPECT_LT(turned, 0.9999f) << "landing turned it";
}

// --- onto racks -----------------------------------------------------------------------------

TEST_F(BoxTest, FamilyRuleDecidesWhichRacksABoxFits) {
    LoadAndStart();
    Shelves* dry = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    Shelves* fridge = PlaceFixture(kFridgeFixture, {4.0f, 0.0f, 2.0f});
    Shelves* cage = PlaceFixture(kCageFixture, {6.0f, 0.0f, 2.0f});
    Box* fish = SpawnOpen(GoodsType::Fish);
    ASSERT_EQ(fish->Place(RackOf(dry, 1)), true); // rack 1 of the dry rack now holds fish
    Box* bone = SpawnOpen(GoodsType::Bone);
    Box* milk = SpawnOpen(GoodsType::FreshMilk);
    Box* pet = Spawn(GoodsType::Capybara);
    Box* fixture = SpawnOpen(GoodsType::SingleDryRack);

    struct Case { Box* box; Rack* rack; bool fits; const char* what; };
    const Case cases[] = {
        {bone, RackOf(dry, 0), true, "goods on an empty rack of their family"},
        {bone, RackOf(dry, 1), false, "a rack of the family holding another type"},
        {fish, RackOf(dry, 1), true, "a rack holding the same type"},
        {bone, RackOf(fridge, 0), false, "dry goods in a fridge"},
        {milk, RackOf(fridge, 0), true, "fridge goods in a fridge"},
        {milk, RackOf(dry, 0), false, "fridge goods on a dry rack"},
        {pet, RackOf(cage, 0), true, "a pet in a cage"},
        {pet, RackOf(dry, 0), false, "a pet on a dry rack"},
        {bone, RackOf(cage, 0), false, "goods in a cage"},
        {fixture, RackOf(dry, 0), false, "a fixture box never goes onto a rack"},
        {bone, nullptr, false, "no rack"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.box->CheckPlace(c.rack), c.fits) << c.what;
        if (c.fits || !c.rack) continue;
        int before = c.rack->dataRack->quantityCurrent;
        EXPECT_FALSE(c.box->Place(c.rack)) << c.what;
        EXPECT_EQ(c.rack->dataRack->quantityCurrent, before) << c.what;
    }
}

TEST_F(BoxTest, WrongShelfToastNamesTheFamilyTheGoodsNeed) {
    struct Case { TypeShelves family; int toast; };
    const Case cases[] = {{TypeShelves::DryRack, 6}, {TypeShelves::Fridge, 7}, {TypeShelves::Cage, 8},
                          {TypeShelves::Freezer, -1}, {TypeShelves::Null, -1}};
    LoadAndStart();
    Box* box = Spawn(GoodsType::Bone);
    for (const Case& c : cases) {
        EXPECT_EQ(Box::TextInforId(c.family), c.toast);
        hud().lastToastId = -1;
        box->typeShelves = c.family;
        box->TextInforBox();
        EXPECT_EQ(hud().lastToastId, c.toast);
    }
}

TEST_F(BoxTest, ClosedBoxPutsNothingOnARack) {
    LoadAndStart();
    Rack* rack = RackOf(PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f}), 0);
    Box* box = Spawn(GoodsType::Bone);
    EXPECT_FALSE(box->Place(rack));
    EXPECT_TRUE(rack->IsEmpty());
}

// A box of 6 over a rack with room for 4: four units, one per press, each to its own slot while
// the earlier ones are still in the air; then the rack-full toast at every press.
TEST_F(BoxTest, HeldPlaceFillsTheRackOneUnitAtATimeThenToastsRackFull) {
    LoadAndStart();
    Shelves* dry = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    Rack* rack = RackOf(dry, 0); // Bone: 4 slots
    Box* box = SpawnOpen(GoodsType::Bone);

    engine::GameObject* first = box->listGoodsObj[0].Get();
    ASSERT_TRUE(box->Place(rack));
    EXPECT_EQ(rack->dataRack->goodsType, GoodsType::Bone);
    EXPECT_EQ(rack->dataRack->quantityMax, 4);
    EXPECT_EQ(rack->dataRack->quantityCurrent, 1);
    EXPECT_EQ(rack->listGoodsObj[0].Get(), first) << "the slot is taken at once, before the unit lands";
    EXPECT_EQ(box->listSlotGoods[0], GoodsType::Null);
    EXPECT_EQ(box->listGoodsObj[0].Get(), nullptr) << "an emptied box slot holds no object";
    h.Seconds(0.15);

    // The next unit goes to slot 1 while the first is still flying to slot 0.
    engine::GameObject* second = box->listGoodsObj[1].Get();
    ASSERT_TRUE(box->Place(rack));
    EXPECT_EQ(rack->listGoodsObj[1].Get(), second);
    EXPECT_NE(first->transform()->parent(), rack->SetPointGoods(0)->transform()) << "still in the air";
    h.Seconds(0.15);

    EXPECT_EQ(HoldPlace(*this, box, rack, 2), 2);
    EXPECT_EQ(rack->dataRack->quantityCurrent, 4);
    EXPECT_EQ(box->dataBox->quantityCurrent, 4);
    for (int press = 0; press < 3; ++press) {
        hud().lastToastId = -1;
        EXPECT_FALSE(box->Place(rack));
        EXPECT_EQ(hud().lastToastId, 1) << "press " << press;
        h.Seconds(0.15);
    }
    EXPECT_EQ(box->dataBox->quantityCurrent, 4);
    EXPECT_EQ(UnitsIn(box), 2);

    // Once landed every unit sits on its own slot point, shown, with the shared catalogue entry.
    h.Seconds(1.0);
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* unit = rack->listGoodsObj[std::size_t(i)].Get();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->transform()->parent(), rack->SetPointGoods(i)->transform()) << "slot " << i;
        EXPECT_NEAR(glm::length(unit->transform()->localPosition()), 0.0f, 1e-4f);
        EXPECT_TRUE(ModelShown(unit));
        EXPECT_EQ(unit->GetComponent<Goods>()->dataPriceMarket, gc().dataPriceGoods->Find(GoodsType::Bone));
    }
}

// A slot a customer has reserved (type cleared, unit still there) is not free to the box: the
// unit goes to the truly free slot behind it.
TEST_F(BoxTest, ReservedRackSlotIsNotRefilled) {
    LoadAndStart();
    Rack* rack = RackOf(PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f}), 0); // Bone: 4 slots
    Box* first = SpawnOpen(GoodsType::Bone);
    EXPECT_EQ(HoldPlace(*this, first, rack, 3), 3);
    h.Seconds(1.0);
    engine::GameObject* reserved = rack->listGoodsObj[1].Get();
    rack->listSlotGoods[1] = GoodsType::Null; // a customer's claim

    engine::GameObject* next = first->listGoodsObj[3].Get();
    ASSERT_TRUE(first->Place(rack));
    EXPECT_EQ(rack->listGoodsObj[1].Get(), reserved) << "the claimed unit keeps its slot";
    EXPECT_EQ(rack->listSlotGoods[1], GoodsType::Null);
    EXPECT_EQ(rack->listGoodsObj[3].Get(), next);
    EXPECT_EQ(rack->listSlotGoods[3], GoodsType::Bone);

    // Every slot taken or claimed: the rack is full until the customer has the unit in hand.
    Box* second = SpawnOpen(GoodsType::Bone);
    hud().lastToastId = -1;
    EXPECT_FALSE(second->Place(rack));
    EXPECT_EQ(hud().lastToastId, 1);
    rack->listGoodsObj[1] = nullptr;
    reserved->transform()->SetParent(nullptr);
    rack->RemoveGoods();
    engine::GameObject* refill = second->listGoodsObj[0].Get();
    EXPECT_TRUE(second->Place(rack));
    EXPECT_EQ(rack->listGoodsObj[1].Get(), refill);
}

TEST_F(BoxTest, EveryUnitMovedSavesBoxAndFixtureAtOnce) {
    LoadAndStart();
    Shelves* dry = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    Box* box = SpawnOpen(GoodsType::Bone);
    ASSERT_TRUE(box->Place(RackOf(dry, 1)));
    ASSERT_TRUE(box->Place(RackOf(dry, 1)));

    auto stored = StoredBox(box->dataBox->index);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->quantityCurrent, 2);
    auto shelves = StoredShelves();
    ASSERT_EQ(shelves.dataShelves.size(), 1u);
    ASSERT_EQ(shelves.dataShelves[0]->dataRacks.size(), 2u);
    EXPECT_EQ(shelves.dataShelves[0]->dataRacks[1]->goodsType, GoodsType::Bone);
    EXPECT_EQ(shelves.dataShelves[0]->dataRacks[1]->quantityCurrent, 2);
}

TEST_F(BoxTest, PositionIsSavedEveryThreeSeconds) {
    LoadAndStart();
    Box* box = Spawn(GoodsType::Bone);
    h.Seconds(1.0); // lying still now
    box->PickUp(&player());
    player().transform()->SetPosition({3.0f, 1.0f, 3.0f});
    // The box's own clock started when it was spawned; it is 1 s into its first 3 s.
    h.Seconds(1.5);
    engine::Vector3 stored = StoredBox(1)->pos;
    EXPECT_GT(glm::length(stored - player().transform()->position()), 1.0f) << "not yet";
    h.Seconds(0.6);
    EXPECT_NEAR(glm::length(StoredBox(1)->pos - player().transform()->position()), 0.0f, 1e-3f) << "at 3 s";

    player().transform()->SetPosition({1.0f, 1.0f, 3.0f});
    h.Seconds(2.8);
    EXPECT_GT(glm::length(StoredBox(1)->pos - player().transform()->position()), 1.0f);
    h.Seconds(0.3);
    EXPECT_NEAR(glm::length(StoredBox(1)->pos - player().transform()->position()), 0.0f, 1e-3f);
}

// On its way out (off the registry and the saved list, not yet hidden) a box's timer must not
// write it back.
TEST_F(BoxTest, BoxTakenOffTheRegistryIsNotSavedBack) {
    LoadAndStart();
    Box* box = Spawn(GoodsType::Bone);
    std::erase(gc().listBox, engine::Ref<Box>(box));
    data().dataControllerBox.dataBoxes.clear();
    data().SaveDataBox();
    h.Seconds(3.5);
    EXPECT_TRUE(StoredBoxes().dataBoxes.empty());
}

TEST_F(BoxTest, HalfEmptiedBoxComesBackClosedWithItsRemainingUnits) {
    LoadAndStart();
    Shelves* dry = PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f});
    Box* box = SpawnOpen(GoodsType::Bone);
    EXPECT_EQ(HoldPlace(*this, box, RackOf(dry, 1), 4), 4);
    h.Seconds(1.0);

    Restart();
    ASSERT_EQ(gc().listBox.size(), 1u);
    Box* back = gc().listBox[0].Get();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->dataBox->goodsType, GoodsType::Bone);
    EXPECT_EQ(back->dataBox->statusBox, StatusBox::Close);
    EXPECT_EQ(back->dataBox->quantityCurrent, 4);
    EXPECT_EQ(back->dataBox->quantityMax, 6);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back->listSlotGoods[i], GoodsType::Null);
        EXPECT_EQ(back->listGoodsObj[i].Get(), nullptr) << "slot " << i << " holds no object";
    }
    for (std::size_t i = 4; i < 6; ++i) {
        EXPECT_EQ(back->listSlotGoods[i], GoodsType::Bone);
        ASSERT_NE(back->listGoodsObj[i].Get(), nullptr);
        EXPECT_FALSE(ModelShown(back->listGoodsObj[i].Get()));
    }

    // The rack came back with its four units, so the rest of the box goes on to a new rack.
    ASSERT_EQ(gc().listRack.size(), 2u);
    Rack* rack = gc().listRack[1].Get();
    EXPECT_EQ(rack->dataRack->quantityCurrent, 4);
    back->OpenBox();
    EXPECT_TRUE(back->Place(rack));
    EXPECT_EQ(rack->dataRack->quantityCurrent, 5);
    EXPECT_EQ(back->dataBox->quantityCurrent, 5);
    EXPECT_EQ(back->listGoodsObj[4].Get(), nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The pool hands out what a box gave back: a box's units must never be shared with another's.
TEST_F(BoxTest, ResetBoxGivesEveryUnitBackAndKeepsNoneOfThem) {
    LoadAndStart();
    Box* box = SpawnOpen(GoodsType::Fish);
    ASSERT_NE(box, nullptr);
    std::vector<engine::GameObject*> units;
    for (auto& u : box->listGoodsObj) units.push_back(u.Get());
    // Removed the way the trash can does it: out of the registry, hidden, reset.
    std::erase(gc().listBox, engine::Ref<Box>(box));
    box->gameObject()->SetActive(false);
    box->ResetData();
    EXPECT_TRUE(box->listGoodsObj.empty());
    EXPECT_TRUE(box->listSlotGoods.empty());
    EXPECT_EQ(box->dataBox->index, 0);
    EXPECT_EQ(box->dataBox->quantityMax, 0);
    EXPECT_EQ(box->dataBox->goodsType, GoodsType::Fish) << "the template's type stays";
    for (auto* u : units) EXPECT_FALSE(u->activeSelf()) << "back in the pool";

    // The next box of the type is served those very units, each on its own slot.
    Box* next = SpawnOpen(GoodsType::Fish);
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(UnitsIn(next), 4);
    for (std::size_t i = 0; i < 4; ++i) {
        engine::GameObject* u = next->listGoodsObj[i].Get();
        EXPECT_NE(std::find(units.begin(), units.end(), u), units.end());
        EXPECT_TRUE(u->activeSelf());
        EXPECT_EQ(u->transform()->parent(), next->listPoint[i]->transform());
    }
}

// --- the last unit --------------------------------------------------------------------------

TEST_F(BoxTest, FirstBoxOfATypeEmptiedAfterTheTutorialMarksTheTypeOnce) {
    LoadAndStart();
    // The type is marked only once its price panel has really been shown: without one in the
    // scene, the next box of the type still offers it.
    for (bool panelInScene : {false, true}) {
        SCOPED_TRACE(panelInScene ? "with a price panel" : "without a price panel");
        Rack* rack = RackOf(PlaceFixture(kDryFixture, {panelInScene ? 4.0f : 2.0f, 0.0f, 2.0f}), 1);
        engine::GameObject* panelGo = nullptr;
        if (panelInScene) {
            panelGo = engine::GameObject::Create("PanelChangePrice", hud().transform());
            panelGo->SetActive(false);
            hud().panelChangePrice = panelGo->AddComponent<PanelChangePrice>();
        }
        Box* box = SpawnOpen(GoodsType::Fish);
        EXPECT_EQ(HoldPlace(*this, box, rack, 3), 3);
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("SaveFish")) << "not before the last unit";
        EXPECT_TRUE(box->Place(rack));
        EXPECT_EQ(engine::PlayerPrefs::GetString("SaveFish", ""), panelInScene ? "Fish" : "");
        if (panelGo) {
            EXPECT_TRUE(panelGo->activeSelf());
            EXPECT_EQ(hud().panelChangePrice->rackHit.Get(), rack);
        }
    }
}

TEST_F(BoxTest, EmptiedBoxDuringTheTutorialAdvancesStepTwentyAndMarksNothing) {
    SetTutorial(false, 20);
    LoadAndStart();
    Rack* rack = RackOf(PlaceFixture(kDryFixture, {2.0f, 0.0f, 2.0f}), 1);
    Box* box = SpawnOpen(GoodsType::Fish);
    EXPECT_EQ(HoldPlace(*this, box, rack, 3), 3);
    EXPECT_EQ(tut().numberTut, 20);
    EXPECT_TRUE(box->Place(rack));
    EXPECT_EQ(tut().numberTut, 21);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SaveFish"));
}

struct PetCase { bool tutorialDone; int happiness; };

class PetIntoCage : public ::testing::TestWithParam<PetCase>, public BoxStore {};

TEST_P(PetIntoCage, StartsItsLifeWithTutorialOrNormalHappiness) {
    SetTutorial(GetParam().tutorialDone, 30);
    LoadAndStart();
    Rack* cage = RackOf(PlaceFixture(kCageFixture, {6.0f, 0.0f, 2.0f}), 0);
    Box* box = Spawn(GoodsType::Chihuahua);
    engine::GameObject* pet = box->listGoodsObj[0].Get();
    ASSERT_TRUE(box->Place(cage));
    auto* npcPet = pet->GetComponent<NPC_Pet>();
    EXPECT_FALSE(npcPet->isStart) << "not before it lands";
    h.Seconds(1.0);
    EXPECT_TRUE(npcPet->isStart);
    EXPECT_TRUE(npcPet->isHungry);
    EXPECT_EQ(npcPet->rack.Get(), cage);
    EXPECT_EQ(npcPet->idPetHappiness, GetParam().happiness);
    EXPECT_EQ(cage->dataRack->idPetHappiness, GetParam().happiness);
    EXPECT_TRUE(pet->GetComponent<engine::Collider>()->enabled()) << "a caged pet can be aimed at";
}

INSTANTIATE_TEST_SUITE_P(Box, PetIntoCage, ::testing::Values(PetCase{false, 90}, PetCase{true, 50}));

} // namespace
} // namespace boxtest
