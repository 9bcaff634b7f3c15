// Fixtures: rotation steps, customer stand points, the record kept in step with the racks (what
// the saved world writes), pooled copies, and clearing a sold fixture.
#include "ShelvesTestSupport.h"

#include "engine/PlayerPrefs.h"

#include <cmath>

namespace shelves_test {
namespace {

// Brings a yaw into one turn around 0, rounded to hundredths to hide float noise: 270 becomes -90
// and -270 becomes 90. The limits are shifted by 0.01 so that -180 comes out as 180 and a half
// turn does not flip its sign by accident.
float Yaw(const engine::Transform* t) {
    float y = std::fmod(t->eulerAngles().y, 360.0f);
    if (y > 180.0f + 0.01f) y -= 360.0f;
    if (y < -180.0f + 0.01f) y += 360.0f;
    return std::round(y * 100.0f) / 100.0f;
}

// Parses what is really in the preferences, so a test sees what the next launch would load and not
// the live records.
DataControlerShelves StoredShelves() {
    DataControlerShelves stored;
    EXPECT_TRUE(engine::JsonUtility::FromJson(engine::PlayerPrefs::GetString("SaveDataShelves"), stored));
    return stored;
}

class ShelvesFixture : public ShelvesWorld {};

TEST_F(ShelvesFixture, RotationStepsFromAFreshFixture) {
    struct Case {
        int step;
        std::vector<float> yaws;
    };
    // 180 and -180 are the same turn.
    const Case cases[] = {
        {-1, {90.0f, 180.0f, -90.0f, 0.0f, 90.0f}},
        {+1, {-90.0f, 180.0f, 90.0f, 0.0f, -90.0f}},
    };
    for (const Case& c : cases) {
        Shelves* fixture = MakeFixture("Fixture" + std::to_string(c.step), engine::Vector3(0.0f), {});
        // Whatever yaw it stands at, the first step lands on 90 or -90.
        fixture->transform()->SetEulerAngles(engine::Vector3(0.0f, 33.0f, 0.0f));
        for (float want : c.yaws) {
            fixture->RotateShelves(c.step);
            // A little longer than the 0.2 seconds a turn takes, so it is finished before the yaw
            // is read.
            h.Seconds(0.25);
            float got = Yaw(fixture->transform());
            if (std::fabs(want) == 180.0f) got = std::fabs(got);
            EXPECT_FLOAT_EQ(got, want) << "step " << c.step;
        }
    }
}

TEST_F(ShelvesFixture, ARotationTurnsInAFifthOfASecondAndANewStepReplacesARunningOne) {
    Shelves* fixture = MakeFixture("Fixture", engine::Vector3(0.0f), {});
    fixture->RotateShelves(-1);
    h.Seconds(0.1);
    float half = Yaw(fixture->transform());
    // Halfway through the turn an even motion would stand at 45. The wide window asks only that it
    // is under way, neither jumped nor finished.
    EXPECT_GT(half, 20.0f);
    EXPECT_LT(half, 70.0f);
    fixture->RotateShelves(-1); // on to 180 from wherever it is
    h.Seconds(0.25);
    // The target counts from the step and not from the angle reached: the first step aims at 90
    // and the second at 180, although the first was cut off on its way.
    EXPECT_FLOAT_EQ(std::fabs(Yaw(fixture->transform())), 180.0f);
    EXPECT_EQ(fixture->idRotate, 2);
}

TEST_F(ShelvesFixture, StandPointsAreHandedOutInOrderAndNeverTwice) {
    // The last argument is the number of stand points.
    Shelves* fixture = MakeFixture("Fixture", engine::Vector3(0.0f), {}, 2);
    NPC* a = MakeCustomer("A", fixture);
    NPC* b = MakeCustomer("B", fixture);
    NPC* c = MakeCustomer("C", fixture);
    EXPECT_FALSE(fixture->CheckFullSlot());
    EXPECT_EQ(fixture->IdSlot(a), 0);
    EXPECT_EQ(fixture->IdSlot(b), 1);
    EXPECT_TRUE(fixture->CheckFullSlot());
    // 0 is the answer both for a claim of the first point and for a full fixture, so a caller has
    // to ask CheckFullSlot before it trusts the index.
    EXPECT_EQ(fixture->IdSlot(c), 0); // nothing free: nothing claimed
    EXPECT_EQ(fixture->npcBuyGoods[0].Get(), a);
    EXPECT_EQ(fixture->npcBuyGoods[1].Get(), b);

    // A fixture without stand points is always full.
    Shelves* bare = MakeFixture("Bare", engine::Vector3(4, 0, 0), {}, 0);
    EXPECT_TRUE(bare->CheckFullSlot());
    // Gives 0 although there is no point 0 here, so the result must not be used as an index
    // without the check for a full fixture.
    EXPECT_EQ(bare->IdSlot(a), 0);
}

TEST_F(ShelvesFixture, StandPointsComeBackFromCustomersWhoLeftOrShopElsewhere) {
    Shelves* fixture = MakeFixture("Fixture", engine::Vector3(0.0f), {}, 4);
    Shelves* other = MakeFixture("Other", engine::Vector3(5, 0, 0), {}, 1);
    NPC* stays = MakeCustomer("Stays", fixture);
    NPC* goneHome = MakeCustomer("GoneHome", fixture);
    NPC* elsewhere = MakeCustomer("Elsewhere", fixture);
    NPC* doneShopping = MakeCustomer("Done", fixture);
    // Claims the points 0 to 3 in this order, which the checks after the sweep rely on.
    for (NPC* n : {stays, goneHome, elsewhere, doneShopping}) fixture->IdSlot(n);
    ASSERT_TRUE(fixture->CheckFullSlot());

    // Three ways to lose a claim: the customer is inactive, has picked another fixture, or has
    // none picked. The one who stays is active and still points at this fixture.
    goneHome->gameObject()->SetActive(false); // back in the pool
    elsewhere->shelvesSlect = other;
    doneShopping->shelvesSlect = nullptr;
    fixture->RemoveNPC();
    EXPECT_EQ(fixture->npcBuyGoods[0].Get(), stays);
    EXPECT_EQ(fixture->npcBuyGoods[1].Get(), nullptr);
    EXPECT_EQ(fixture->npcBuyGoods[2].Get(), nullptr);
    EXPECT_EQ(fixture->npcBuyGoods[3].Get(), nullptr);
    // The lowest point that came free is given out first, and the one still held at 0 is skipped.
    EXPECT_EQ(fixture->IdSlot(MakeCustomer("Next", fixture)), 1);
}

TEST_F(ShelvesFixture, AClaimOfACustomerWhoPickedAnotherFixtureLapsesWithinTwoSeconds) {
    Shelves* fixture = MakeFixture("Fixture", engine::Vector3(0.0f), {}, 1);
    Shelves* other = MakeFixture("Other", engine::Vector3(5, 0, 0), {}, 1);
    NPC* npc = MakeCustomer("A", fixture);
    fixture->IdSlot(npc);
    // The sweep runs every two seconds. The customer changes fixture at 0.5 s, the check at 1.5 s
    // still finds the claim, and the check at 2.5 s comes after the sweep at 2 s.
    h.Seconds(0.5);
    npc->shelvesSlect = other;
    h.Seconds(1.0);
    EXPECT_TRUE(fixture->CheckFullSlot()); // not yet swept
    h.Seconds(1.0);
    EXPECT_FALSE(fixture->CheckFullSlot());
}

TEST_F(ShelvesFixture, TargetSlotGivesTheClaimedPointAndPointZeroWhenFull) {
    Shelves* fixture = MakeFixture("Fixture", engine::Vector3(10, 0, 0), {}, 2);
    NPC* a = MakeCustomer("A", fixture);
    NPC* b = MakeCustomer("B", fixture);
    NPC* c = MakeCustomer("C", fixture);
    engine::Vector3 p0 = fixture->listPointNPCBuyGoods[0]->transform()->position();
    engine::Vector3 p1 = fixture->listPointNPCBuyGoods[1]->transform()->position();
    // No IdSlot call is needed before this, as TargetSlot makes the claim itself.
    EXPECT_EQ(fixture->TargetSlot(a), p0);
    EXPECT_EQ(fixture->TargetSlot(b), p1);
    EXPECT_EQ(fixture->TargetSlot(c), p0);
    // The third customer is sent to point 0 as well, but the claim on it stays with the first.
    EXPECT_EQ(fixture->npcBuyGoods[0].Get(), a);
}

TEST_F(ShelvesFixture, UnpackingRegistersEachRackRecordInTheFixtureRecord) {
    Shelves* fixture = MakeFixture("Fixture", engine::Vector3(1, 0, 2),
                                   {{{GoodsType::Fish, 3}}, {{GoodsType::Bone, 2}}, {{GoodsType::Fish, 1}}});
    // Links the fixture to its catalogue entry but leaves the list of rack records empty.
    // AddDataRack fills that list and enters the racks in the game's own list.
    fixture->LoadDataShelves();
    EXPECT_EQ(fixture->dataPriceMarket, catalogue->Find(GoodsType::SingleDryRack));
    ASSERT_TRUE(fixture->dataShelves->dataRacks.empty());
    fixture->AddDataRack();
    ASSERT_EQ(fixture->dataShelves->dataRacks.size(), 3u);
    ASSERT_EQ(gc->listRack.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Compares the pointers, not the contents: the fixture's record holds the very record the
        // rack works on, so no copying is needed before a save.
        EXPECT_EQ(fixture->dataShelves->dataRacks[i], fixture->listRack[i]->dataRack) << i;
        EXPECT_EQ(gc->listRack[i].Get(), fixture->listRack[i].Get()) << i;
    }
    EXPECT_FALSE(fixture->CheckProductsOnTheShelves());
    // Units change the very records that get saved.
    PutUnit(fixture->listRack[1].Get(), GoodsType::Bone);
    EXPECT_EQ(fixture->dataShelves->dataRacks[1]->goodsType, GoodsType::Bone);
    EXPECT_EQ(fixture->dataShelves->dataRacks[1]->quantityCurrent, 1);
    EXPECT_TRUE(fixture->CheckProductsOnTheShelves());
}

TEST_F(ShelvesFixture, EveryTwoSecondsTheFixtureStoresWhereItStandsAndWhatItsRacksHold) {
    Shelves* fixture = MakeFixture("Fixture", engine::Vector3(1, 0, 2), {{{GoodsType::Fish, 3}}, {}});
    // Recognisable values set by hand, as this fixture did not go through the usual unpacking that
    // numbers it.
    fixture->dataShelves->index = 4;
    fixture->dataShelves->indexShelves = 0;
    fixture->AddDataRack();
    PutUnit(fixture->listRack[0].Get(), GoodsType::Fish);
    PutUnit(fixture->listRack[0].Get(), GoodsType::Fish);
    h.Seconds(1.0);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SaveDataShelves"));
    // Now 2.1 seconds in, just past the first save at two seconds.
    h.Seconds(1.1);

    DataControlerShelves stored = StoredShelves();
    ASSERT_EQ(stored.dataShelves.size(), 1u);
    const DataShelves& s = *stored.dataShelves[0];
    EXPECT_EQ(s.index, 4);
    // The test never wrote a position into the record, so the save must have read it from the
    // transform.
    EXPECT_EQ(s.pos, engine::Vector3(1, 0, 2));
    ASSERT_EQ(s.dataRacks.size(), 2u);
    EXPECT_EQ(s.dataRacks[0]->goodsType, GoodsType::Fish);
    EXPECT_EQ(s.dataRacks[0]->quantityMax, 3);
    EXPECT_EQ(s.dataRacks[0]->quantityCurrent, 2);
    ASSERT_TRUE(s.dataRacks[0]->dataPriceMarket);
    EXPECT_FLOAT_EQ(s.dataRacks[0]->dataPriceMarket->priceCurrent, 2.5f);
    // A rack without goods is stored too, so that the stored records keep the same positions as
    // the racks.
    EXPECT_EQ(s.dataRacks[1]->goodsType, GoodsType::Null);

    // Carried elsewhere and turned: the next save has it, also while it is still held.
    fixture->transform()->SetPosition(engine::Vector3(-3, 0, 6));
    fixture->RotateShelves(-1);
    // Reaches 4.1 seconds and so includes the save at four. The turn of 0.2 seconds is long over
    // by then, which is why the stored yaw is the full 90.
    h.Seconds(2.0);
    stored = StoredShelves();
    ASSERT_EQ(stored.dataShelves.size(), 1u); // the same record, not a second one
    EXPECT_EQ(stored.dataShelves[0]->pos, engine::Vector3(-3, 0, 6));
    EXPECT_NEAR(stored.dataShelves[0]->rot.y, 90.0f, 0.01f);
}

TEST_F(ShelvesFixture, PooledCopiesOfOneTemplateNeverShareRecords) {
    // Copying a component copies its shared pointers as well. Unless every copy gets records of
    // its own, two fixtures would write into one record, and filling one would fill the other.
    Shelves* shape = MakeFixture("Shape", engine::Vector3(0.0f), {{{GoodsType::Fish, 2}}, {{GoodsType::Bone, 2}}});
    shape->gameObject()->SetActive(false); // serves as the template: copies start inactive

    pool->listShelves = {shape->gameObject()};
    pool->SetUpInit(shape->gameObject(), 2, pool->transform());
    engine::GameObject* first = pool->GetShelves(0);
    // Activated before the next request, so that it counts as taken and the pool hands out the
    // other copy.
    first->SetActive(true);
    engine::GameObject* second = pool->GetShelves(0);
    ASSERT_NE(first, second);
    second->SetActive(true);

    auto* s1 = first->GetComponent<Shelves>();
    auto* s2 = second->GetComponent<Shelves>();
    EXPECT_NE(s1->dataShelves, s2->dataShelves);
    EXPECT_NE(s1->dataShelves, shape->dataShelves);
    ASSERT_EQ(s1->listRack.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(s1->listRack[i]->dataRack, s2->listRack[i]->dataRack);
        // The rack's link back has to lead to its own copy and not to the template or the sister
        // copy.
        EXPECT_EQ(s1->listRack[i]->shelves.Get(), s1);
        EXPECT_TRUE(s1->listRack[i]->transform()->IsChildOf(s1->transform()));
    }
    s1->dataShelves->index = 1;
    s1->AddDataRack();
    s2->dataShelves->index = 2;
    s2->AddDataRack();
    // The practical test of the separation: a unit on the first copy leaves the second copy's rack
    // and its record at 0.
    PutUnit(s1->listRack[0].Get(), GoodsType::Fish);
    EXPECT_TRUE(s2->listRack[0]->IsEmpty());
    EXPECT_EQ(s2->dataShelves->dataRacks[0]->quantityCurrent, 0);
}

// Two stocked fixtures, both registered and in the saved list, so that a test can sell one and
// check that the other keeps its goods, racks and record. The cage also holds a pet and a
// customer's claim, which a sale has to undo.
class ShelvesSold : public ShelvesWorld {
protected:
    void SetUp() override {
        // Must come first, because the base set-up provides the world objects and registries used
        // below.
        ShelvesWorld::SetUp();
        fixture = MakeFixture("Fixture", engine::Vector3(3, 0.25f, 4), {{{GoodsType::Fish, 3}}});
        cage = MakeFixture("Cage", engine::Vector3(-3, 0, 4), {{{GoodsType::Capybara, 1}}}, 1, TypeShelves::Cage);
        for (Shelves* s : {fixture, cage}) {
            s->AddDataRack();
            gc->listShelves.emplace_back(s);
            data->dataControlerShelves.sumIndexShelves += 1;
            // The counter is raised before it is used, so the fixture gets 1 and the cage 2.
            s->dataShelves->index = data->dataControlerShelves.sumIndexShelves;
            data->AddDataShelves(s->dataShelves);
        }
        PutUnit(fixture->listRack[0].Get(), GoodsType::Fish);
        PutUnit(fixture->listRack[0].Get(), GoodsType::Fish);
        PutUnit(cage->listRack[0].Get(), GoodsType::Capybara);
        pet = cage->listRack[0]->listGoodsObj[0].Get();
        // Ties the pet to its rack, so that the sale has a link to take back.
        pet->GetComponent<NPC_Pet>()->LoadDataPet(cage->listRack[0].Get(), 50, 1);
        NPC* npc = MakeCustomer("A", cage);
        // Claims the cage's only stand point, so CheckFullSlot turning false after the sale proves
        // that the claim was released.
        cage->IdSlot(npc);
    }

    Shelves* fixture = nullptr;
    Shelves* cage = nullptr;
    // Kept here because the rack drops its reference in the sale, and the test still needs to look
    // at the pet afterwards.
    engine::GameObject* pet = nullptr;
};

TEST_F(ShelvesSold, SellingClearsTheFixtureWithEverythingOnIt) {
    std::vector<engine::GameObject*> units;
    // The rack has room for three but holds two, so an unfilled place is skipped.
    for (const auto& u : fixture->listRack[0]->listGoodsObj)
        if (u) units.push_back(u.Get());
    ASSERT_EQ(units.size(), 2u);

    cage->ResetDataShelves();
    EXPECT_FALSE(cage->gameObject()->activeSelf());
    // Back at the origin, from where it stood at (-3, 0, 4).
    EXPECT_EQ(cage->transform()->position(), engine::Vector3(0.0f));
    EXPECT_FALSE(pet->activeSelf());
    EXPECT_EQ(pet->GetComponent<NPC_Pet>()->rack.Get(), nullptr);
    EXPECT_FALSE(pet->GetComponent<NPC_Pet>()->isStart);
    Rack* rack = cage->listRack[0].Get();
    EXPECT_TRUE(rack->IsEmpty());
    EXPECT_EQ(rack->dataRack->quantityCurrent, 0);
    // The sale empties the place but does not remove it: the rack still has its one slot, ready
    // for new goods.
    EXPECT_EQ(rack->listSlotGoods, std::vector<GoodsType>{GoodsType::Null});
    EXPECT_EQ(rack->listGoodsObj[0].Get(), nullptr);
    EXPECT_TRUE(cage->dataShelves->dataRacks.empty());
    EXPECT_FALSE(cage->CheckFullSlot());

    // Gone from the registries and from what is stored; the other fixture untouched.
    ASSERT_EQ(gc->listShelves.size(), 1u);
    EXPECT_EQ(gc->listShelves[0].Get(), fixture);
    ASSERT_EQ(gc->listRack.size(), 1u);
    EXPECT_EQ(gc->listRack[0].Get(), fixture->listRack[0].Get());
    // No time has passed since the sale, so the store comes from the sale itself and not from the
    // save every two seconds.
    DataControlerShelves stored = StoredShelves();
    ASSERT_EQ(stored.dataShelves.size(), 1u);
    EXPECT_EQ(stored.dataShelves[0]->index, 1);
    EXPECT_EQ(stored.dataShelves[0]->dataRacks[0]->quantityCurrent, 2);
    for (auto* u : units) EXPECT_TRUE(u->activeSelf());
}

TEST_F(ShelvesSold, ASoldFixtureUnpackedAgainStartsWithEmptyRacks) {
    // Sharing ownership keeps the old record alive, so it can still be read after the rack has let
    // it go.
    std::shared_ptr<DataRack> oldRecord = fixture->listRack[0]->dataRack;
    fixture->ResetDataShelves();
    // The rack gets a new record instead of having the old one set to 0, so whoever still holds
    // the old one sees the last stock.
    EXPECT_EQ(oldRecord->quantityCurrent, 2); // the old record is left alone, just dropped

    // Out of the pool again, as the unpacking does it.
    fixture->gameObject()->SetActive(true);
    fixture->LoadDataShelves();
    fixture->SavePos_Rot();
    fixture->dataShelves->index = data->dataControlerShelves.sumIndexShelves + 1;
    // The sale took the fixture out of the lists, so its racks and its record have to be
    // registered again. The index is set before the record joins the saved list.
    fixture->AddDataRack();
    data->AddDataShelves(fixture->dataShelves);

    ASSERT_EQ(fixture->dataShelves->dataRacks.size(), 1u);
    EXPECT_EQ(fixture->dataShelves->dataRacks[0], fixture->listRack[0]->dataRack);
    EXPECT_EQ(fixture->dataShelves->dataRacks[0]->goodsType, GoodsType::Null);
    // Exactly once: a rack that the sale had left in the list would now be there twice.
    EXPECT_EQ(std::count(gc->listRack.begin(), gc->listRack.end(), engine::Ref<Rack>(fixture->listRack[0].Get())), 1);
    EXPECT_EQ(fixture->listRack[0]->priceOnShelf->text(), "");
    EXPECT_EQ(PutUnit(fixture->listRack[0].Get(), GoodsType::Bone), -1); // no bone layout on this rack
    // Slot 0 is free again, although two fish stood on this rack before the sale.
    EXPECT_EQ(PutUnit(fixture->listRack[0].Get(), GoodsType::Fish), 0);

    DataControlerShelves stored = StoredShelves();
    ASSERT_EQ(stored.dataShelves.size(), 2u);
    // The cage's record moved to the front when the fixture was sold, and the unpacked fixture
    // joined at the end, so its record is at 1.
    EXPECT_EQ(stored.dataShelves[1]->dataRacks[0]->goodsType, GoodsType::Null);
}

} // namespace
} // namespace shelves_test
