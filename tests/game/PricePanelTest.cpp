// The price panel of the store, opened from a rack's price tag through the aim and worked with
// its buttons and slider: what a price costs in energy, the bounds, a price the player cannot pay
// for, the racks that follow a new price, what Exit and a restart keep, a rack emptied while the
// panel is up, and the panel the first emptied box of a type opens.
#include "tests/game/PanelsSupport.h"

#include "engine/ui/Slider.h"
#include "game/ui/PanelChangePrice.h"
#include "game/ui/PanelEnergyPack.h"
#include "game/world/Box.h"

namespace panelstest {
namespace {

constexpr const char* kBody = "HUD/PanelChangePrice/Body/";

class PricePanel : public PanelStore {
protected:
    static PanelChangePrice& panel() { return *hud().panelChangePrice; }
    static bool Open() { return panel().gameObject()->activeSelf(); }
    void Press(const char* button, int times = 1) {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(UiTest::Click(std::string(kBody) + button)) << UiTest::lastRefusal();
        h.Frames(1);
    }
    // The capybara's entry with these bounds and price, then the panel opened from its tag.
    void OpenCapybara(float price, float market = 10.0f, float max = 20.0f, float min = 5.0f) {
        auto e = Entry(GoodsType::Capybara);
        e->marketPrice = market;
        e->priceMax = max;
        e->priceMin = min;
        e->priceCurrent = price;
        TapPriceTag(StarterRack(0, 0));
        ASSERT_TRUE(Open());
    }
};

TEST_F(PricePanel, EnergyIsCountedInWholeCentsOfTheBandAboveTheMarketPrice) {
    struct Case {
        float from, market, max;
        const char* press;
        const char* price;
        int energy;
    };
    const Case cases[] = {
        {10.00f, 10.0f, 20.0f, "BtnMinus", "$9.99", 0},  // below the market price
        {9.99f, 10.0f, 20.0f, "BtnPlus", "$10", 0},      // at it
        {10.00f, 10.0f, 20.0f, "BtnPlus", "$10.01", 1},  // a cent above: a tenth of the band started
        {11.01f, 10.0f, 20.0f, "BtnMinus", "$11", 1},    // exactly one tenth
        {12.49f, 10.0f, 20.0f, "BtnPlus", "$12.5", 3},
        {19.99f, 10.0f, 20.0f, "BtnPlus", "$20", 10},
        {9.99f, 10.0f, 10.0f, "BtnPlus", "$10", 0},      // no band above the market price
        {1.08f, 1.0f, 1.3f, "BtnPlus", "$1.09", 3},      // 9 cents of a 30-cent band, however floats round
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.press) + " from " + std::to_string(c.from));
        OpenCapybara(c.from, c.market, c.max, 0.5f);
        const int energy = gc().energyCurrent;
        Press(c.press);
        EXPECT_EQ(panel().txtPrice->text(), c.price);
        EXPECT_EQ(panel().txtEnergy->text(), std::to_string(c.energy));
        Tap(std::string(kBody) + "BtnSetPrice");
        EXPECT_FALSE(Open());
        EXPECT_FALSE(player().isClickUI) << "the world takes taps again";
        EXPECT_EQ(gc().energyCurrent, energy - c.energy);
        EXPECT_EQ(engine::FormatGeneral(Entry(GoodsType::Capybara)->priceCurrent), std::string(c.price).substr(1));
    }
}

TEST_F(PricePanel, ThePanelShowsTheGoodsAndTheProfitInItsColour) {
    Start();
    OpenCapybara(7.5f);
    auto e = Entry(GoodsType::Capybara);
    EXPECT_EQ(panel().txtNameItems->text(), e->nameGoods);
    EXPECT_EQ(panel().imgIcon->spriteName(), e->spriteIcon.name);
    EXPECT_EQ(panel().txtMarketPrice->text(), "$10");
    EXPECT_EQ(panel().txtCost->text(), "$" + engine::FormatGeneral(e->UnitPrice));
    EXPECT_FLOAT_EQ(panel().slider->value(), 7.5f);
    // The starter capybara costs more than 7.50 to buy: sold at a loss, shown in red.
    ASSERT_GT(e->UnitPrice, 7.5f);
    EXPECT_EQ(panel().txtProfit->text(), "-$" + engine::FormatGeneral(engine::RoundCents(e->UnitPrice - 7.5f)));
    EXPECT_EQ(panel().txtProfit->color(), panel().colorRed);
    Tap(std::string(kBody) + "BtnExit");
    OpenCapybara(e->UnitPrice + 1.0f, e->UnitPrice, e->UnitPrice * 2.0f, 1.0f);
    EXPECT_EQ(panel().txtProfit->text(), "$1");
    EXPECT_EQ(panel().txtProfit->color(), panel().colorGreen);
}

TEST_F(PricePanel, PlusAndMinusStopAtTheEntrysBounds) {
    Start();
    OpenCapybara(20.0f);
    Press("BtnPlus", 3);
    EXPECT_EQ(panel().txtPrice->text(), "$20");
    EXPECT_FLOAT_EQ(panel().slider->value(), 20.0f);
    Press("BtnMinus");
    EXPECT_EQ(panel().txtPrice->text(), "$19.99");
    EXPECT_FLOAT_EQ(panel().slider->value(), 19.99f);
    Tap(std::string(kBody) + "BtnExit");

    OpenCapybara(5.01f);
    Press("BtnMinus", 3);
    EXPECT_EQ(panel().txtPrice->text(), "$5");
    EXPECT_FLOAT_EQ(panel().slider->value(), 5.0f);
    Press("BtnPlus");
    EXPECT_EQ(panel().txtPrice->text(), "$5.01");
}

TEST_F(PricePanel, APriceThePlayerCannotPayForChangesNothing) {
    Start();
    gc().UpdateEnergy(2 - gc().energyCurrent);
    OpenCapybara(12.49f);
    Press("BtnPlus"); // 12.50 costs 3
    ASSERT_EQ(panel().energy, 3);
    Tap(std::string(kBody) + "BtnSetPrice");
    EXPECT_EQ(hud().lastToastId, 16) << "not enough energy";
    EXPECT_TRUE(Open()) << "the panel stays with the chosen price";
    EXPECT_EQ(panel().txtPrice->text(), "$12.5");
    EXPECT_TRUE(player().isClickUI);
    EXPECT_EQ(gc().energyCurrent, 2);
    EXPECT_FLOAT_EQ(Entry(GoodsType::Capybara)->priceCurrent, 12.49f);
    EXPECT_NE(SavedPrice(GoodsType::Capybara), 12.5f);
    // The run's first energy shortage offers the energy packs over the panel; they go first.
    ASSERT_TRUE(hud().panelEnergyPack->gameObject()->activeSelf());
    hud().panelEnergyPack->OnClickExit();
    // A price it can pay for goes through from the same panel.
    Press("BtnMinus", 100); // 11.50: 2
    Tap(std::string(kBody) + "BtnSetPrice");
    EXPECT_FALSE(Open());
    EXPECT_EQ(gc().energyCurrent, 0);
    EXPECT_FLOAT_EQ(SavedPrice(GoodsType::Capybara), 11.5f);
}

TEST_F(PricePanel, ANewPriceShowsOnEveryRackOfTheType) {
    Start();
    // A second cage of capybaras, and one of the chihuahua beside the first.
    StoreRack(1, 0, GoodsType::Capybara, 1);
    Restart();
    Rack* first = StarterRack(0, 0);
    Rack* second = StarterRack(1, 0);
    Rack* other = StarterRack(0, 1);
    ASSERT_EQ(second->dataRack->goodsType, GoodsType::Capybara);
    const std::string otherTag = other->priceOnShelf->text();
    OpenCapybara(10.0f);
    Press("BtnPlus", 5);
    Tap(std::string(kBody) + "BtnSetPrice");
    EXPECT_EQ(first->priceOnShelf->text(), "10.05$");
    EXPECT_EQ(second->priceOnShelf->text(), "10.05$");
    EXPECT_EQ(other->priceOnShelf->text(), otherTag);
    // And it is the price the next start sells at.
    Restart();
    EXPECT_FLOAT_EQ(Entry(GoodsType::Capybara)->priceCurrent, 10.05f);
    EXPECT_EQ(StarterRack(1, 0)->priceOnShelf->text(), "10.05$");
}

TEST_F(PricePanel, ExitAndARestartKeepTheOldPriceHoweverTheSliderMoved) {
    Start();
    const float before = Entry(GoodsType::Capybara)->priceCurrent;
    const int energy = gc().energyCurrent;
    TapPriceTag(StarterRack(0, 0));
    ASSERT_TRUE(Open());
    // Drag the handle most of the way up, then a cent more.
    auto from = UiTest::ScreenPointOf(std::string(kBody) + "Slider/Handle Area/Handle");
    auto to = UiTest::ScreenPointOf(std::string(kBody) + "Slider", {0.9f, 0.5f});
    ASSERT_TRUE(from && to);
    ASSERT_TRUE(UiTest::Drag(std::string(kBody) + "Slider", *from, *to)) << UiTest::lastRefusal();
    Press("BtnPlus");
    ASSERT_GT(panel().priceCurrent, before);
    ASSERT_GT(panel().energy, 0);
    Tap(std::string(kBody) + "BtnExit");
    EXPECT_FALSE(Open());
    EXPECT_FALSE(player().isClickUI);
    EXPECT_FLOAT_EQ(Entry(GoodsType::Capybara)->priceCurrent, before);
    EXPECT_EQ(gc().energyCurrent, energy);
    Restart();
    EXPECT_FLOAT_EQ(Entry(GoodsType::Capybara)->priceCurrent, before) << "no price is had for free";
    EXPECT_FLOAT_EQ(SavedPrice(GoodsType::Capybara), before);
}

TEST_F(PricePanel, OpeningForAnotherTypeShowsThatTypesOwnPrice) {
    Start();
    auto capybara = Entry(GoodsType::Capybara), chihuahua = Entry(GoodsType::Chihuahua);
    ASSERT_GT(capybara->priceMax, chihuahua->priceMax);
    const float price = chihuahua->priceCurrent;
    // The slider left near the top of the capybara's range, above the chihuahua's.
    OpenCapybara(capybara->priceMax, capybara->marketPrice, capybara->priceMax, capybara->priceMin);
    Tap(std::string(kBody) + "BtnExit");
    const int energy = gc().energyCurrent;
    TapPriceTag(StarterRack(0, 1));
    ASSERT_TRUE(Open());
    EXPECT_EQ(panel().txtPrice->text(), "$" + engine::FormatGeneral(price));
    EXPECT_EQ(panel().txtNameItems->text(), chihuahua->nameGoods);
    Tap(std::string(kBody) + "BtnSetPrice");
    EXPECT_FLOAT_EQ(chihuahua->priceCurrent, price);
    EXPECT_EQ(gc().energyCurrent, energy) << "its own price, at the market price, is free";
}

TEST_F(PricePanel, ARackEmptiedWhileThePanelIsUpStillPricesItsGoods) {
    Start();
    Rack* rack = StarterRack(0, 0);
    OpenCapybara(10.0f);
    // A customer takes the last capybara meanwhile: the rack has no goods type any more.
    rack->listSlotGoods[0] = GoodsType::Null;
    rack->listGoodsObj[0]->SetActive(false);
    rack->listGoodsObj[0] = nullptr;
    rack->RemoveGoods();
    ASSERT_TRUE(rack->IsEmpty());
    Press("BtnPlus", 2);
    Tap(std::string(kBody) + "BtnSetPrice");
    EXPECT_FALSE(Open());
    EXPECT_FLOAT_EQ(Entry(GoodsType::Capybara)->priceCurrent, 10.02f);
    EXPECT_FLOAT_EQ(SavedPrice(GoodsType::Capybara), 10.02f);
    EXPECT_TRUE(std::isnan(SavedPrice(GoodsType::Null))) << "no price saved for no goods";
    EXPECT_EQ(rack->priceOnShelf->text(), "");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PricePanel, OnlyARackHoldingGoodsOpensThePanel) {
    Start();
    // One unit on a dry rack with room for many counts as holding goods.
    StoreFixture(0, {3.0f, -0.153f, 4.5f}, GoodsType::Chicken_Pate, 1);
    Restart();
    ASSERT_EQ(gc().listShelves.size(), 3u);
    ASSERT_EQ(StarterRack(2, 0)->dataRack->quantityCurrent, 1);
    ASSERT_GT(StarterRack(2, 0)->dataRack->quantityMax, 1);
    struct Case {
        int fixture, rack;
        bool opens;
    };
    for (Case c : {Case{1, 0, false}, Case{2, 0, true}, Case{0, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.fixture) + "/" + std::to_string(c.rack));
        Rack* rack = StarterRack(c.fixture, c.rack);
        TapPriceTag(rack);
        EXPECT_EQ(Open(), c.opens);
        EXPECT_EQ(player().isClickUI, c.opens);
        if (c.opens) {
            EXPECT_EQ(panel().goodsType, rack->dataRack->goodsType);
            Tap(std::string(kBody) + "BtnExit");
        }
    }
}

TEST_F(PricePanel, TheFirstEmptiedBoxOfATypeOpensThePanelOnceItIsReallyShown) {
    Start();
    Box* box = gc().listBox[0].Get(); // the starter capybara
    ASSERT_EQ(box->dataBox->goodsType, GoodsType::Capybara);
    const std::string key = "SaveCapybara";
    ASSERT_FALSE(PlayerPrefs::HasKey(key));
    Vector3 at = box->transform()->position();
    StandAndLookAt({at.x + 1.4f, -0.2f, at.z}, at);
    ASSERT_EQ(player().goodsPickUp.Get(), box->gameObject());
    Tap(PathOf(hud().btnPickUp.Get()));
    ASSERT_EQ(player().goodshold.Get(), box);

    // Onto the empty cage.
    Rack* rack = StarterRack(1, 0);
    auto* col = rack->GetComponent<engine::BoxCollider>();
    Vector3 centre = rack->transform()->TransformPoint(col->center());
    Vector3 front = rack->shelves->transform()->rotation() * Vector3(0.0f, 0.0f, 1.0f);
    StandAndLookAt(Vector3(centre.x, -0.15f, centre.z) + front * 1.6f, centre);
    ASSERT_EQ(player().rackHit.Get(), rack);
    ASSERT_TRUE(UiTest::PressAndHold(PathOf(hud().btnPlace.Get()), 60)) << UiTest::lastRefusal();
    h.Seconds(1.0);
    ASSERT_EQ(rack->dataRack->goodsType, GoodsType::Capybara);
    EXPECT_TRUE(Open());
    EXPECT_EQ(panel().rackHit.Get(), rack);
    EXPECT_TRUE(PlayerPrefs::HasKey(key));
    Tap(std::string(kBody) + "BtnExit");
    EXPECT_FALSE(player().isClickUI);
}

} // namespace
} // namespace panelstest
