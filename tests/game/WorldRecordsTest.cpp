// The saved world records: their JSON text with fields pinned in order, round trips, and the
// shared records a world object and its saved list have in common.
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "game/world/DataControlerShelves.h"
#include "game/world/DataControllerBox.h"
#include "game/world/DataControllerGarbage.h"
#include "game/world/DataPriceCurrent.h"
#include "game/world/ListDataBoxReward.h"
#include "game/world/ListDataProductPurchased.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tovanix;
using engine::JsonUtility;

namespace {

// Writing, reading back and writing again gives the same text.
template <class T>
void ExpectStableRoundTrip(const T& record, const std::string& expected) {
    // The text is compared twice: once against the literal, which pins names, order, number format
    // and indentation, and once after a read. A field that is written but not read back would
    // return as its default, so the second text would differ for any field given a non-default
    // value.
    std::string text = JsonUtility::ToJson(record);
    EXPECT_EQ(text, expected);
    auto back = JsonUtility::FromJson<T>(text);
    // A failed ASSERT leaves only this helper, not the calling test; here it guards the
    // dereference of the empty optional below.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(JsonUtility::ToJson(*back), expected);
}

// The entry is moved in as a shared pointer, not copied, so a caller that keeps its own pointer
// shares one entry with the rack. The last test in this file depends on that.
std::shared_ptr<DataRack> CapybaraRack(std::shared_ptr<DataPriceMarket> entry) {
    auto r = std::make_shared<DataRack>();
    r->indexGoods = 38;
    r->quantityMax = 1;
    r->quantityCurrent = 1;
    r->idPetHappiness = 90;
    r->quantityExcrement = 2;
    r->goodsType = GoodsType::Capybara;
    r->dataPriceMarket = std::move(entry);
    return r;
}

// Each call builds a separate entry, so two calls give equal values with nothing shared. The
// numbers are all non-zero, so a field lost in a round trip shows up as a changed value.
std::shared_ptr<DataPriceMarket> CapybaraEntry() {
    auto e = std::make_shared<DataPriceMarket>();
    e->typeShelves = TypeShelves::Cage;
    e->nameGoods = "Capybara";
    e->importPrice = 250;
    e->UnitPrice = 250;
    e->marketPrice = 380;
    e->priceCurrent = 399.5f;
    e->priceMin = 250;
    e->priceMax = 760;
    e->quantity = 1;
    e->deliveryTime = 50;
    e->energy = 10;
    // The name lives only in memory: the expected text has just an instanceID of 0 for the icon,
    // so equal texts say nothing about whether the name came back.
    e->spriteIcon.name = "Icon_Capybara";
    return e;
}

} // namespace

TEST(WorldRecords, BoxListText) {
    DataControllerBox list;
    list.sumIndexBox = 3;
    auto box = std::make_shared<DataBox>();
    box->index = 3;
    box->indexGoods = 12;
    box->indexBoxRW = 1;
    box->quantityMax = 8;
    box->quantityCurrent = 2;
    // Enums are stored as their numbers, here 10 for the goods type and 1 for the open status, so
    // renumbering an enum changes what an existing save means.
    box->goodsType = GoodsType::ChickeBreast;
    box->statusBox = StatusBox::Open;
    // -0.153 has no exact binary form, and printing the float widened to double would show a
    // longer tail of digits. The expected text therefore needs the short form that still reads
    // back to the same float, while whole values keep their ".0".
    box->pos = {1.5f, -0.153f, 4.5f};
    box->rot = {0.0f, 180.0f, 0.0f};
    list.dataBoxes.push_back(box);
    ExpectStableRoundTrip(list, R"({
    "sumIndexBox": 3,
    "dataBoxes": [
        {
            "index": 3,
            "indexGoods": 12,
            "indexBoxRW": 1,
            "quantityMax": 8,
            "quantityCurrent": 2,
            "goodsType": 10,
            "statusBox": 1,
            "pos": {
                "x": 1.5,
                "y": -0.153,
                "z": 4.5
            },
            "rot": {
                "x": 0.0,
                "y": 180.0,
                "z": 0.0
            }
        }
    ]
})");
}

TEST(WorldRecords, ShelvesListTextCarriesACopyOfTheCatalogueEntry) {
    DataControlerShelves list;
    // The counter is a stored value of its own, not the list's length: 2 is written here although
    // the list holds a single fixture.
    list.sumIndexShelves = 2;
    auto shelves = std::make_shared<DataShelves>();
    shelves->index = 1;
    shelves->indexShelves = 5;
    shelves->pos = {5.285f, -0.153f, 4.5f};
    shelves->rot = {0.0f, 180.0f, 0.0f};
    shelves->dataRacks.push_back(CapybaraRack(CapybaraEntry()));
    // The null entry is still written as a full object of zeros and an empty name. A null and a
    // default entry thus give the same text, and the round trip can't tell which of them the rack
    // holds after reading.
    shelves->dataRacks.push_back(std::make_shared<DataRack>()); // an empty rack has no entry
    list.dataShelves.push_back(shelves);
    ExpectStableRoundTrip(list, R"({
    "sumIndexShelves": 2,
    "dataShelves": [
        {
            "index": 1,
            "indexShelves": 5,
            "pos": {
                "x": 5.285,
                "y": -0.153,
                "z": 4.5
            },
            "rot": {
                "x": 0.0,
                "y": 180.0,
                "z": 0.0
            },
            "dataRacks": [
                {
                    "indexGoods": 38,
                    "quantityMax": 1,
                    "quantityCurrent": 1,
                    "idPetHappiness": 90,
                    "quantityExcrement": 2,
                    "goodsType": 46,
                    "dataPriceMarket": {
                        "typeShelves": 3,
                        "nameGoods": "Capybara",
                        "importPrice": 250.0,
                        "UnitPrice": 250.0,
                        "marketPrice": 380.0,
                        "priceCurrent": 399.5,
                        "priceMin": 250.0,
                        "priceMax": 760.0,
                        "quantity": 1,
                        "deliveryTime": 50.0,
                        "energy": 10,
                        "spriteIcon": {
                            "instanceID": 0
                        }
                    }
                },
                {
                    "indexGoods": 0,
                    "quantityMax": 0,
                    "quantityCurrent": 0,
                    "idPetHappiness": 0,
                    "quantityExcrement": 0,
                    "goodsType": 0,
                    "dataPriceMarket": {
                        "typeShelves": 0,
                        "nameGoods": "",
                        "importPrice": 0.0,
                        "UnitPrice": 0.0,
                        "marketPrice": 0.0,
                        "priceCurrent": 0.0,
                        "priceMin": 0.0,
                        "priceMax": 0.0,
                        "quantity": 0,
                        "deliveryTime": 0.0,
                        "energy": 0,
                        "spriteIcon": {
                            "instanceID": 0
                        }
                    }
                }
            ]
        }
    ]
})");
}

TEST(WorldRecords, GarbageListText) {
    DataControllerGarbage list;
    auto pile = std::make_shared<DataGarbage>();
    pile->idGarbage = 2;
    // The x, y and z values differ from one another, so swapped axes would change the text.
    pile->pos = {-3.25f, 0.0f, 7.0f};
    pile->rot = {0.0f, 45.0f, 0.0f};
    list.dataGarbages.push_back(pile);
    ExpectStableRoundTrip(list, R"({
    "dataGarbages": [
        {
            "idGarbage": 2,
            "pos": {
                "x": -3.25,
                "y": 0.0,
                "z": 7.0
            },
            "rot": {
                "x": 0.0,
                "y": 45.0,
                "z": 0.0
            }
        }
    ]
})");
}

TEST(WorldRecords, UnpaidItemsText) {
    ListDataProductPurchased list;
    // These records are held by value and filled by position, goods type first and then price, so
    // the order of the struct's fields matters here as well as in the text.
    list.dataProducts = {{GoodsType::Bone, 2.5f}, {GoodsType::Capybara, 399.99f}};
    ExpectStableRoundTrip(list, R"({
    "dataProducts": [
        {
            "goodsType": 21,
            "price": 2.5
        },
        {
            "goodsType": 46,
            "price": 399.99
        }
    ]
})");
}

TEST(WorldRecords, SellingPricesText) {
    DataPriceCurrent list;
    // The key for the amount is "priceCurrent" here but "price" in the unpaid items, so the two
    // lists' elements are not interchangeable even though both pair a goods type with a float.
    list.priceCurrents = {{GoodsType::Tennis_Ball, 1.79f}};
    ExpectStableRoundTrip(list, R"({
    "priceCurrents": [
        {
            "goodsType": 23,
            "priceCurrent": 1.79
        }
    ]
})");
}

TEST(WorldRecords, RewardCratesText) {
    ListDataBoxReward list;
    // The braces fill the fields in declaration order: id, idADS, then the position as a nested
    // vector.
    list.dataBoxRewards = {{1, 1, {-9.75f, -0.2f, -5.5f}}};
    ExpectStableRoundTrip(list, R"({
    "dataBoxRewards": [
        {
            "id": 1,
            "idADS": 1,
            "pos": {
                "x": -9.75,
                "y": -0.2,
                "z": -5.5
            }
        }
    ]
})");
}

TEST(WorldRecords, EmptyListsAndAbsentMembers) {
    // An empty list keeps its key and is written as [] on one line, without the line breaks that a
    // filled list gets.
    EXPECT_EQ(JsonUtility::ToJson(DataControllerBox{}), "{\n    \"sumIndexBox\": 0,\n    \"dataBoxes\": []\n}");
    EXPECT_EQ(JsonUtility::ToJson(DataControllerGarbage{}), "{\n    \"dataGarbages\": []\n}");

    // Onto a fresh record, members the text lacks read as 0.
    auto box = JsonUtility::FromJson<DataBox>(R"({"index": 4, "goodsType": 46})");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->index, 4);
    EXPECT_EQ(box->goodsType, GoodsType::Capybara);
    EXPECT_EQ(box->quantityMax, 0);
    // Close is what an absent status turns into, because its number is 0; giving that number to
    // another status would change how such a box loads.
    EXPECT_EQ(box->statusBox, StatusBox::Close);
    EXPECT_EQ(box->pos, engine::Vector3(0.0f));

    // The same rule holds below the top level. The counter stays 0 even though the fixture read
    // has index 7, so reading doesn't work the counter out from the records.
    auto shelves = JsonUtility::FromJson<DataControlerShelves>(R"({"dataShelves": [{"index": 7}]})");
    ASSERT_TRUE(shelves);
    EXPECT_EQ(shelves->sumIndexShelves, 0);
    ASSERT_EQ(shelves->dataShelves.size(), 1u);
    // List elements are shared pointers, so the pointer is checked before the two lines below go
    // through it.
    ASSERT_TRUE(shelves->dataShelves[0]);
    EXPECT_EQ(shelves->dataShelves[0]->index, 7);
    EXPECT_TRUE(shelves->dataShelves[0]->dataRacks.empty());

    // Unreadable text leaves what the caller had.
    engine::Log::SetStderrEnabled(false);
    DataControllerBox kept;
    // A non-zero value is needed here: with 0, a failed read that reset the record would look the
    // same as one that left it alone.
    kept.sumIndexBox = 9;
    EXPECT_FALSE(JsonUtility::FromJson("not json", kept));
    EXPECT_EQ(kept.sumIndexBox, 9);
    // The switch is global and would stay off for later tests. The checks above are EXPECTs, which
    // don't return on failure, so this line is still reached.
    engine::Log::SetStderrEnabled(true);
}

TEST(WorldRecords, AWorldObjectAndItsListEntryAreOneRecord) {
    DataControllerBox list;
    auto box = std::make_shared<DataBox>(); // what the box object holds
    box->index = 1;
    list.dataBoxes.push_back(box);
    // The change comes after the push on purpose: had the list taken a copy, the text would still
    // carry the old quantity.
    box->quantityCurrent = 5; // the box object changes its record...
    DataControllerBox saved;
    ASSERT_TRUE(JsonUtility::FromJson(JsonUtility::ToJson(list), saved));
    ASSERT_EQ(saved.dataBoxes.size(), 1u);
    EXPECT_EQ(saved.dataBoxes[0]->quantityCurrent, 5); // ...and the next save of the list has it

    // A list element nobody filled in is written as a default record, not dropped.
    list.dataBoxes.push_back(nullptr);
    DataControllerBox again;
    ASSERT_TRUE(JsonUtility::FromJson(JsonUtility::ToJson(list), again));
    // Keeping the null's place matters for position: if it were dropped, the elements after it
    // would move down by one.
    ASSERT_EQ(again.dataBoxes.size(), 2u);
    ASSERT_TRUE(again.dataBoxes[1]);
    EXPECT_EQ(again.dataBoxes[1]->index, 0);
}

TEST(WorldRecords, ReadingARackNeverWritesIntoTheSharedCatalogueEntry) {
    auto catalogueEntry = CapybaraEntry();
    auto rack = CapybaraRack(catalogueEntry);

    // A save made when the price was different.
    DataRack old = *rack;
    // Copying the rack copied only the pointer, so at this point the old rack still shares the
    // catalogue entry. It needs its own entry before the next line, or setting the price to 1
    // would change the catalogue itself.
    old.dataPriceMarket = CapybaraEntry();
    old.dataPriceMarket->priceCurrent = 1.0f;
    std::string text = JsonUtility::ToJson(old);

    // Rack and catalogue share one entry up to here. The read must give the rack a new entry
    // rather than fill in the shared one, where 399.5 would become 1 for every holder.
    ASSERT_TRUE(JsonUtility::FromJson(text, *rack));
    EXPECT_EQ(catalogueEntry->priceCurrent, 399.5f) << "the catalogue keeps its price";
    ASSERT_TRUE(rack->dataPriceMarket);
    EXPECT_NE(rack->dataPriceMarket, catalogueEntry) << "the rack reads into an entry of its own";
    EXPECT_EQ(rack->dataPriceMarket->priceCurrent, 1.0f);
    // The text has no icon name, so the new entry can only have got it from the entry the rack
    // held before the read.
    EXPECT_EQ(rack->dataPriceMarket->spriteIcon.name, "Icon_Capybara") << "the icon is never read back";

    // Loading a whole fixture list likewise leaves every shared rack record alone.
    DataShelves shelves;
    shelves.dataRacks.push_back(rack);
    auto loaded = JsonUtility::FromJson<DataShelves>(JsonUtility::ToJson(shelves));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->dataRacks.size(), 1u);
    // Different pointers show that the load made its own rack; the happiness of 90 below shows
    // that the values still came across.
    EXPECT_NE(loaded->dataRacks[0], rack);
    EXPECT_EQ(loaded->dataRacks[0]->idPetHappiness, 90);
}
