// Racks: slot bookkeeping as boxes fill them and customers empty them, the price tag, the
// record a rack keeps, and rebuilding its units from a saved record.
#include "ShelvesTestSupport.h"

#include "engine/PlayerPrefs.h"

namespace shelves_test {
namespace {

class ShelvesRack : public ShelvesWorld {
protected:
    // One fixture with a rack of 3 fish slots or 5 bone slots.
    void SetUp() override {
        ShelvesWorld::SetUp();
        fixture = MakeFixture("Fixture", engine::Vector3(0.0f), {{{GoodsType::Fish, 3}, {GoodsType::Bone, 5}}});
        rack = fixture->listRack[0].Get();
        fixture->LoadDataShelves();
        fixture->AddDataRack();
    }

    std::vector<GoodsType> Slots() const { return rack->listSlotGoods; }
    int Objects() const {
        int n = 0;
        for (const auto& o : rack->listGoodsObj) n += o ? 1 : 0;
        return n;
    }

    Shelves* fixture = nullptr;
    Rack* rack = nullptr;
};

TEST_F(ShelvesRack, AnEmptyRackTakesTheFirstBoxTypeAndFillsUpToItsLayout) {
    ASSERT_TRUE(rack->IsEmpty());
    EXPECT_EQ(PutUnit(rack, GoodsType::Fish), 0);
    EXPECT_EQ(rack->dataRack->goodsType, GoodsType::Fish);
    EXPECT_EQ(rack->dataRack->indexGoods, 7);
    EXPECT_EQ(rack->dataRack->quantityMax, 3);
    EXPECT_EQ(PutUnit(rack, GoodsType::Fish), 1);
    // Another type never lands on a typed rack, room or not.
    EXPECT_EQ(PutUnit(rack, GoodsType::Bone), -1);
    EXPECT_EQ(PutUnit(rack, GoodsType::Fish), 2);
    EXPECT_EQ(rack->dataRack->quantityCurrent, 3);
    EXPECT_EQ(Slots(), (std::vector<GoodsType>{GoodsType::Fish, GoodsType::Fish, GoodsType::Fish}));
    EXPECT_EQ(Objects(), 3);

    // Full: refused, nothing changes.
    EXPECT_FALSE(rack->HasFreeSlot());
    engine::GameObject* extra = pool->GetGoods(0);
    EXPECT_EQ(rack->ReceiveGoods(GoodsType::Fish, extra), -1);
    EXPECT_EQ(rack->dataRack->quantityCurrent, 3);
    EXPECT_NE(rack->listGoodsObj[0].Get(), extra);
    EXPECT_EQ(rack->IdGoodsInRack(), 0); // none free: the caller must ask HasFreeSlot first
}

TEST_F(ShelvesRack, EachUnitSitsOnItsOwnSlotPoint) {
    for (int i = 0; i < 3; ++i) PutUnit(rack, GoodsType::Fish);
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* unit = rack->listGoodsObj[std::size_t(i)].Get();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->transform()->parent(), rack->SetPointGoods(i)->transform());
        EXPECT_EQ(unit->transform()->position(), rack->SetPosGoods(i));
    }
    EXPECT_NE(rack->SetPosGoods(0), rack->SetPosGoods(1));
}

// A customer reserves a unit (its slot reads Null) long before the unit leaves the rack. Until
// then the slot is not free: a unit put there would be carried off with the customer's.
TEST_F(ShelvesRack, AReservedSlotIsNotFreeUntilTheCustomerHasTheUnit) {
    for (int i = 0; i < 3; ++i) PutUnit(rack, GoodsType::Fish);
    engine::GameObject* reserved = Reserve(rack, 2);
    ASSERT_NE(reserved, nullptr);
    EXPECT_FALSE(rack->IsSlotFree(2));
    EXPECT_FALSE(rack->HasFreeSlot());
    EXPECT_EQ(PutUnit(rack, GoodsType::Fish), -1);
    EXPECT_EQ(rack->listGoodsObj[2].Get(), reserved);

    TakeIntoHand(rack, 2);
    EXPECT_EQ(rack->dataRack->quantityCurrent, 2);
    EXPECT_TRUE(rack->IsSlotFree(2));
    EXPECT_EQ(rack->IdGoodsInRack(), 2);
    EXPECT_EQ(PutUnit(rack, GoodsType::Fish), 2);
    EXPECT_NE(rack->listGoodsObj[2].Get(), reserved);
    EXPECT_EQ(reserved->transform()->parent(), nullptr); // the customer's unit stays in hand
}

TEST_F(ShelvesRack, AUnitStillFlyingInHoldsItsSlot) {
    PutUnit(rack, GoodsType::Fish);
    // Counted and typed at once, the object arrives later: the slot is taken all along.
    engine::GameObject* flying = pool->GetGoods(0);
    flying->SetActive(true);
    int slot = rack->ReceiveGoods(GoodsType::Fish, flying);
    EXPECT_EQ(slot, 1);
    EXPECT_FALSE(rack->IsSlotFree(1));
    EXPECT_EQ(rack->IdGoodsInRack(), 2);
    EXPECT_EQ(rack->dataRack->quantityCurrent, 2);
}

TEST_F(ShelvesRack, TakingTheLastUnitClearsTheRackForAnyTypeOfItsFamily) {
    PutUnit(rack, GoodsType::Fish);
    PutUnit(rack, GoodsType::Fish);
    rack->dataRack->idPetHappiness = 40; // whatever was there goes
    Reserve(rack, 0);
    TakeIntoHand(rack, 0);
    EXPECT_EQ(rack->dataRack->goodsType, GoodsType::Fish);
    EXPECT_EQ(rack->PriceText(), "2.5$");
    Reserve(rack, 1);
    TakeIntoHand(rack, 1);

    EXPECT_TRUE(rack->IsEmpty());
    EXPECT_EQ(rack->dataRack->quantityMax, 0);
    EXPECT_EQ(rack->dataRack->quantityCurrent, 0);
    EXPECT_EQ(rack->dataRack->indexGoods, 0);
    EXPECT_EQ(rack->dataRack->idPetHappiness, 0);
    EXPECT_EQ(rack->priceOnShelf->text(), "");
    EXPECT_EQ(rack->listSlotGoods.size(), 3u); // the lists keep their length

    // Refilled with a type of more slot points: the full new count, each unit in its own slot.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PutUnit(rack, GoodsType::Bone), i);
    EXPECT_EQ(PutUnit(rack, GoodsType::Bone), -1);
    EXPECT_EQ(rack->dataRack->quantityMax, 5);
    EXPECT_EQ(rack->listSlotGoods.size(), 5u);
    EXPECT_EQ(Objects(), 5);
    EXPECT_EQ(rack->PriceText(), "4$");
}

TEST_F(ShelvesRack, AfterATypeOfFewerSlotsOnlyItsOwnSlotsAreHandedOut) {
    for (int i = 0; i < 5; ++i) PutUnit(rack, GoodsType::Bone);
    for (int i = 0; i < 5; ++i) {
        Reserve(rack, i);
        TakeIntoHand(rack, i);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PutUnit(rack, GoodsType::Fish), i);
    EXPECT_FALSE(rack->HasFreeSlot()); // slots 3 and 4 have no fish point
    EXPECT_EQ(PutUnit(rack, GoodsType::Fish), -1);
}

TEST_F(ShelvesRack, EveryUnitTakenSavesTheFixtureList) {
    data->AddDataShelves(fixture->dataShelves);
    PutUnit(rack, GoodsType::Fish);
    PutUnit(rack, GoodsType::Fish);
    Reserve(rack, 1);
    TakeIntoHand(rack, 1);
    DataControlerShelves stored;
    ASSERT_TRUE(engine::JsonUtility::FromJson(engine::PlayerPrefs::GetString("SaveDataShelves"), stored));
    ASSERT_EQ(stored.dataShelves.size(), 1u);
    ASSERT_EQ(stored.dataShelves[0]->dataRacks.size(), 1u);
    EXPECT_EQ(stored.dataShelves[0]->dataRacks[0]->quantityCurrent, 1);
    EXPECT_EQ(stored.dataShelves[0]->dataRacks[0]->goodsType, GoodsType::Fish);
}

// The tag: the general number format with "$" after it; nothing for an empty rack or a price
// of 0 or less.
TEST_F(ShelvesRack, PriceTagText) {
    struct Case {
        float price;
        const char* text;
    };
    const Case cases[] = {
        {2.5f, "2.5$"},  {4.0f, "4$"},         {0.1f, "0.1$"},      {19.99f, "19.99$"},
        {0.0f, ""},      {-3.0f, ""},          {1234567.0f, "1234567$"}, {12345678.0f, "1.234568E+07$"},
        {1.0f / 3.0f, "0.3333333$"},
    };
    EXPECT_EQ(rack->PriceText(), ""); // empty rack, whatever the catalogue says
    PutUnit(rack, GoodsType::Fish);
    std::shared_ptr<DataPriceMarket> entry = catalogue->Find(GoodsType::Fish);
    for (const Case& c : cases) {
        entry->priceCurrent = c.price;
        h.Frames(1);
        EXPECT_EQ(rack->priceOnShelf->text(), c.text) << c.price;
    }
}

TEST_F(ShelvesRack, APriceChangeShowsOnEveryTagOfTheTypeInTheSameFrame) {
    Shelves* other = MakeFixture("Other", engine::Vector3(5, 0, 0), {{{GoodsType::Fish, 2}}});
    other->AddDataRack();
    PutUnit(rack, GoodsType::Fish);
    PutUnit(other->listRack[0].Get(), GoodsType::Fish);
    h.Frames(1);
    catalogue->Find(GoodsType::Fish)->priceCurrent = 3.75f;
    h.Frames(1);
    EXPECT_EQ(rack->priceOnShelf->text(), "3.75$");
    EXPECT_EQ(other->listRack[0]->priceOnShelf->text(), "3.75$");
}

TEST_F(ShelvesRack, AddPriceBindsALoadedCopyToTheSharedEntry) {
    rack->dataRack->goodsType = GoodsType::Fish;
    rack->dataRack->dataPriceMarket = Entry(TypeShelves::DryRack, 99.0f); // a loaded, detached copy
    rack->AddPrice();
    EXPECT_EQ(rack->dataRack->dataPriceMarket, catalogue->Find(GoodsType::Fish));
    EXPECT_EQ(rack->priceOnShelf->text(), "2.5$");

    // A type without a catalogue row keeps what it had.
    auto detached = Entry(TypeShelves::DryRack, 7.0f);
    rack->dataRack->goodsType = GoodsType::Tennis_Ball;
    rack->dataRack->dataPriceMarket = detached;
    rack->AddPrice();
    EXPECT_EQ(rack->dataRack->dataPriceMarket, detached);
}

TEST_F(ShelvesRack, ATypeWithoutALayoutLeavesTheCapacityAlone) {
    DataBox box;
    box.goodsType = GoodsType::Fish;
    rack->SelectGoodsType(box);
    ASSERT_EQ(rack->dataRack->quantityMax, 3);
    rack->dataRack->goodsType = GoodsType::Tennis_Ball;
    rack->FindPoint();
    EXPECT_EQ(rack->dataRack->quantityMax, 3);
    EXPECT_EQ(rack->goodsLocation.goodsType, GoodsType::Fish);
}

TEST_F(ShelvesRack, SpawnGoodsRebuildsTheSavedUnitsInTheFirstSlots) {
    rack->dataRack->goodsType = GoodsType::Bone;
    rack->dataRack->quantityCurrent = 3;
    rack->dataRack->dataPriceMarket = Entry(TypeShelves::DryRack, 1.0f);
    rack->SpawnGoods(0, 0);

    EXPECT_EQ(rack->dataRack->quantityMax, 5);
    EXPECT_EQ(Slots(), (std::vector<GoodsType>{GoodsType::Bone, GoodsType::Bone, GoodsType::Bone, GoodsType::Null,
                                               GoodsType::Null}));
    ASSERT_EQ(rack->listGoodsObj.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* unit = rack->listGoodsObj[std::size_t(i)].Get();
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(unit->activeInHierarchy());
        EXPECT_EQ(unit->GetComponent<Goods>()->goodsType, GoodsType::Bone);
        EXPECT_EQ(unit->GetComponent<Goods>()->dataPriceMarket, catalogue->Find(GoodsType::Bone));
        EXPECT_TRUE(unit->transform()->GetChild(0)->gameObject()->activeSelf()); // the model shows
        EXPECT_FALSE(unit->GetComponent<engine::Collider>()->enabled()); // only pets can be aimed at
        EXPECT_EQ(unit->transform()->parent(), rack->SetPointGoods(i)->transform());
    }
    EXPECT_TRUE(rack->IsSlotFree(3));
    EXPECT_EQ(rack->dataRack->dataPriceMarket, catalogue->Find(GoodsType::Bone));
    EXPECT_EQ(rack->priceOnShelf->text(), "4$");
    // Taking them goes on from there as for any rack.
    EXPECT_EQ(PutUnit(rack, GoodsType::Bone), 3);
}

// A saved rack takes pooled objects only for the units it holds: its empty slots hold none, so
// the pool keeps its free copies for the units that arrive later.
TEST_F(ShelvesRack, SpawnGoodsTakesNoObjectForAnEmptySlot) {
    rack->dataRack->goodsType = GoodsType::Bone;
    rack->dataRack->quantityCurrent = 2;
    rack->dataRack->dataPriceMarket = Entry(TypeShelves::DryRack, 1.0f);
    rack->SpawnGoods(0, 0);

    ASSERT_EQ(rack->listGoodsObj.size(), 5u);
    for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(rack->listGoodsObj[i].Get(), nullptr) << "slot " << i;
    EXPECT_EQ(rack->gameObject()->GetComponentsInChildren<Goods>(true).size(), 2u)
        << "a pooled copy was parked on an empty slot";
    // Loaded again (a reused rack) with fewer units: the unit it no longer holds goes back.
    engine::GameObject* second = rack->listGoodsObj[1].Get();
    rack->dataRack->quantityCurrent = 1;
    rack->SpawnGoods(0, 0);
    EXPECT_FALSE(second->activeInHierarchy()) << "the unit no longer held went back to the pool";
    EXPECT_EQ(rack->listGoodsObj[1].Get(), nullptr);
    EXPECT_EQ(Slots(), (std::vector<GoodsType>{GoodsType::Bone, GoodsType::Null, GoodsType::Null, GoodsType::Null,
                                               GoodsType::Null}));
    EXPECT_EQ(PutUnit(rack, GoodsType::Bone), 1);
    EXPECT_EQ(rack->dataRack->quantityCurrent, 2);
}

TEST_F(ShelvesRack, ALoadedPetComesBackToItsCageWithItsState) {
    Shelves* cage = MakeFixture("Cage", engine::Vector3(4, 0, 0), {{{GoodsType::Capybara, 1}}}, 1, TypeShelves::Cage);
    Rack* cageRack = cage->listRack[0].Get();
    cageRack->dataRack->goodsType = GoodsType::Capybara;
    cageRack->dataRack->quantityCurrent = 1;
    cageRack->dataRack->idPetHappiness = 90;
    cageRack->dataRack->quantityExcrement = 2;
    cageRack->SpawnGoods(90, 2);

    engine::GameObject* unit = cageRack->listGoodsObj[0].Get();
    ASSERT_NE(unit, nullptr);
    auto* pet = unit->GetComponent<NPC_Pet>();
    EXPECT_EQ(pet->rack.Get(), cageRack);
    EXPECT_TRUE(pet->isStart);
    EXPECT_EQ(pet->idPetHappiness, 90);
    EXPECT_EQ(pet->quantityExcrement, 2);
    EXPECT_TRUE(unit->GetComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(unit->transform()->GetChild(0)->gameObject()->activeSelf()); // a pet shows itself
}

TEST_F(ShelvesRack, AnEmptySavedRackGetsNoSlots) {
    rack->SpawnGoods(0, 0);
    EXPECT_TRUE(rack->listSlotGoods.empty());
    EXPECT_TRUE(rack->listGoodsObj.empty());
    EXPECT_EQ(rack->priceOnShelf->text(), "");
}

TEST_F(ShelvesRack, TheFoodBowlShowsForTenSecondsAfterTheLastFeeding) {
    auto* bowl = engine::GameObject::Create("Bowl", rack->transform());
    bowl->SetActive(false);
    rack->foods = bowl;
    rack->ActiveFoods();
    EXPECT_TRUE(bowl->activeSelf());
    h.Seconds(6.0);
    rack->ActiveFoods(); // fed again: the 10 s start over
    h.Seconds(6.0);
    EXPECT_TRUE(bowl->activeSelf());
    h.Seconds(4.5);
    EXPECT_FALSE(bowl->activeSelf());
    EXPECT_FALSE(rack->isFoods);
}

} // namespace
} // namespace shelves_test
