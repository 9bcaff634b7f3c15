// The first loop of the game in the real store from a fresh save, played only through the
// on-screen controls and the aim ray: the tutorial first, as a new player meets it, then order a
// shelf and a box of goods at the terminal, wait for them, unpack and place the shelf, carry the
// goods box to it, fill a rack, then restart and find it all where it was.
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTest.h"
#include "game/ui/Tutorial.h"
#include "game/ui/TutorialAutoPlay.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/DataInGame.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "tests/game/AimSupport.h"
#include "tests/game/StoreSceneSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Tovanix;
using engine::UiTest;
using engine::Vector3;

constexpr GoodsType kGoods = GoodsType::Chicken_Pate; // a starter product for dry racks

class FirstLoop : public gametest::RealStoreTest {
protected:
    // A fresh save: the tutorial opens the store's features one by one. Played to its end, and
    // until what it had ordered has come.
    void PlayTheTutorial() {
        ASSERT_EQ(Tutorial::CurrentStep(), 0);
        auto* script = engine::GameObject::Create("TutorialAutoPlay")->AddComponent<TutorialAutoPlay>();
        for (int s = 0; s < 900 && !script->finished && !script->stuck; ++s) h.Seconds(1.0);
        ASSERT_TRUE(script->finished) << "the tutorial stopped at step " << script->lastStep;
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorials", 0), 1);
        for (int s = 0; s < 300 && !DeliveryTime::ins->itemsPurchased.itemsPurchaseds.empty(); ++s) h.Seconds(1.0);
        h.Seconds(3.0); // the last box lands
        engine::Destroy(script->gameObject());
        h.Frames(1);
        // The tutorial opened the store; closed at its sign, the shoppers finish and leave, so the
        // loop below counts only its own money.
        ASSERT_EQ(gc().statusStore, 1);
        Vector3 sign = gc().board->transform()->position();
        StandAndLookAt({sign.x - 1.6f, -0.2f, sign.z}, sign + Vector3(0.0f, 1.35f, 0.0f));
        ASSERT_TRUE(UiTest::Press(PathOf(hud().btnPickUp.Get()))) << UiTest::lastRefusal();
        UiTest::Release();
        h.Frames(2);
        ASSERT_EQ(gc().statusStore, 0);
    }

    // What the shoppers still in the store hold: a quit lets them carry it out, paid at the next start.
    static float CarriedOut() {
        float sum = 0.0f;
        for (const auto& p : DataInGame::ins->dataProductPurchased.dataProducts) sum += p.price;
        return sum;
    }

    static GameController& gc() { return *GameController::ins; }
    static UIInGame& hud() { return *UIInGame::ins; }
    static CharacterControl& player() { return *CharacterControl::ins; }

    static std::string PathOf(const engine::GameObject* go) {
        std::string path = go->name();
        for (auto* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
        return path;
    }
    static std::string PathOf(const engine::Component* c) { return PathOf(c->gameObject()); }

    void Click(const std::string& path) {
        ASSERT_TRUE(UiTest::Click(path)) << path << ": " << UiTest::lastRefusal();
        h.Frames(2);
    }

    void StandAndLookAt(Vector3 feet, Vector3 target) { aimtest::StandAndLookAt(h, player(), feet, target); }

    // The first box of `type` that was not there before the order.
    Box* BoxOf(GoodsType type) const {
        for (const auto& b : gc().listBox)
            if (b && b->dataBox->goodsType == type && !tutorialBoxes.count(b.Get())) return b.Get();
        return nullptr;
    }
    static int CountOf(GoodsType type) {
        int n = 0;
        for (const auto& b : gc().listBox) n += b && b->dataBox->goodsType == type;
        return n;
    }
    std::set<const Box*> tutorialBoxes; // what the tutorial's orders left lying

    // Walk up to a box lying outside and pick it up.
    void PickUpBox(Box* box) {
        Vector3 at = box->transform()->position();
        StandAndLookAt({at.x + 1.4f, -0.2f, at.z}, at);
        ASSERT_EQ(player().goodsPickUp.Get(), box->gameObject()) << "the aim ray is on the box";
        Click(PathOf(hud().btnPickUp.Get()));
        ASSERT_EQ(player().goodshold.Get(), box);
        EXPECT_FALSE(player().isInStore) << "out on the street the street's music plays";
    }
};

TEST_F(FirstLoop, OrderUnpackStockAndFindItAllAfterARestart) {
    Start();
    PlayTheTutorial();
    for (const auto& b : gc().listBox) tutorialBoxes.insert(b.Get());
    const int shelfBoxesBefore = CountOf(GoodsType::SingleDryRack);
    const float money = gc().moneyCurrent;
    const std::size_t boxesBefore = gc().listBox.size();
    const std::size_t fixturesBefore = gc().listShelves.size();
    const float shelfPrice = gc().dataPriceGoods->Find(GoodsType::SingleDryRack)->importPrice;
    const float goodsPrice = gc().dataPriceGoods->Find(kGoods)->importPrice;

    // Order at the terminal: one single dry rack and one box of goods.
    Click(PathOf(hud().btnShop.Get()));
    h.Seconds(0.5);
    const std::string page = "HUD/PanelShop/Window/PageShop/";
    Click(page + "Categories/BtnFurniture");
    Click(page + "PageFurniture/Content/Slot_SingleDryRack/BtnPrice");
    Click(page + "Categories/BtnProducts");
    Click(page + "PageProduct/Content/Slot_" + std::string(GoodsTypeName(kGoods)) + "/BtnPrice");
    Click(page + "Cart/BtnBuy");
    EXPECT_NEAR(gc().moneyCurrent, money - shelfPrice - goodsPrice, 0.01f);
    Click("HUD/PanelShop/Window/Tabs/BtnExit");
    EXPECT_FALSE(player().isClickUI);

    // Both arrive in the delivery area, one after the other.
    float wait = gc().dataPriceGoods->Find(GoodsType::SingleDryRack)->deliveryTime +
                 gc().dataPriceGoods->Find(kGoods)->deliveryTime;
    h.Seconds(double(wait) + 3.0);
    ASSERT_EQ(gc().listBox.size(), boxesBefore + 2);
    Box* shelfBox = BoxOf(GoodsType::SingleDryRack);
    Box* goodsBox = BoxOf(kGoods);
    ASSERT_NE(shelfBox, nullptr);
    ASSERT_NE(goodsBox, nullptr);
    for (Box* b : {shelfBox, goodsBox}) {
        Vector3 p = b->transform()->position();
        EXPECT_TRUE(p.x >= -10.5f && p.x <= -7.5f && p.z >= -2.5f && p.z <= 2.5f) << p.x << ", " << p.z;
    }

    // Unpack the shelf: it comes out in the hands and goes down by the back wall.
    PickUpBox(shelfBox);
    Click(PathOf(hud().btnOpenBox.Get()));
    ASSERT_TRUE(player().isShelvesHold);
    Shelves* shelf = player().shelvesHold.Get();
    ASSERT_NE(shelf, nullptr);
    StandAndLookAt({2.0f, -0.15f, 1.0f}, {2.0f, 1.45f, 6.0f});
    h.Frames(20); // the placement test runs on the physics steps
    ASSERT_TRUE(player().isCanShelvesPlace) << "the spot by the back wall is free floor";
    EXPECT_TRUE(player().isInStore);
    Click(PathOf(hud().btnPlaceShelves.Get()));
    EXPECT_FALSE(player().isShelvesHold);
    ASSERT_EQ(gc().listShelves.size(), fixturesBefore + 1);
    const Vector3 shelfAt = shelf->transform()->position();

    // Carry the goods to the new shelf, open the box and hold the place button over a rack.
    PickUpBox(goodsBox);
    Click(PathOf(hud().btnOpenBox.Get()));
    Rack* rack = shelf->listRack[1].Get();
    auto* rackCol = rack->GetComponent<engine::BoxCollider>();
    Vector3 rackCentre = rack->transform()->TransformPoint(rackCol->center());
    Vector3 front = shelf->transform()->rotation() * Vector3(0.0f, 0.0f, 1.0f);
    StandAndLookAt(Vector3(rackCentre.x, -0.15f, rackCentre.z) + front * 1.6f, rackCentre);
    ASSERT_EQ(player().rackHit.Get(), rack) << "the aim ray is on the rack";
    const int units = goodsBox->dataBox->quantityMax;
    ASSERT_TRUE(UiTest::PressAndHold(PathOf(hud().btnPlace.Get()), 60 * 5)) << UiTest::lastRefusal();
    h.Seconds(1.0); // the last units land
    EXPECT_EQ(rack->dataRack->goodsType, kGoods);
    EXPECT_EQ(rack->dataRack->quantityCurrent, units);
    EXPECT_EQ(goodsBox->dataBox->quantityCurrent, units);

    // A restart brings back the shelf where it stood with its goods, and the emptied box.
    const float carriedOut = CarriedOut();
    Restart();
    tutorialBoxes.clear(); // the restart made every box anew
    ASSERT_EQ(gc().listShelves.size(), fixturesBefore + 1);
    Shelves* again = gc().listShelves.back().Get();
    EXPECT_EQ(again->goodsType, GoodsType::SingleDryRack);
    EXPECT_LT(glm::distance(again->transform()->position(), shelfAt), 0.01f);
    Rack* rackAgain = again->listRack[1].Get();
    EXPECT_EQ(rackAgain->dataRack->goodsType, kGoods);
    EXPECT_EQ(rackAgain->dataRack->quantityCurrent, units);
    int shown = 0;
    for (const auto& obj : rackAgain->listGoodsObj)
        if (obj && obj->activeSelf()) ++shown;
    EXPECT_EQ(shown, units);
    Box* emptied = BoxOf(kGoods);
    ASSERT_NE(emptied, nullptr);
    EXPECT_EQ(emptied->dataBox->quantityCurrent, units);
    EXPECT_EQ(CountOf(GoodsType::SingleDryRack), shelfBoxesBefore) << "the unpacked shelf's box is gone";
    EXPECT_NEAR(gc().moneyCurrent, money - shelfPrice - goodsPrice + carriedOut, 0.01f);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(FirstLoop, TheTerminalInTheStoreOpensTheCatalogueUnderTheShopCamera) {
    Start();
    PlayTheTutorial();
    engine::GameObject* terminal = gc().shop.Get();
    Vector3 screen = terminal->transform()->position() + Vector3(0.1f, 1.35f, 0.0f);
    StandAndLookAt(screen + Vector3(1.8f, -1.5f, 0.0f), screen);
    ASSERT_EQ(player().goodsPickUp.Get(), terminal)
        << "aiming at " << (player().goodsPickUp ? player().goodsPickUp->name() : std::string("nothing")) << ", holding "
        << (player().goodshold ? "a box" : "nothing") << ", input " << (player().isClickUI ? "blocked" : "free");
    // The pick-up button acts on the press; the controls are gone by the release.
    ASSERT_TRUE(UiTest::Press(PathOf(hud().btnPickUp.Get()))) << UiTest::lastRefusal();
    UiTest::Release();
    h.Seconds(0.5);
    EXPECT_TRUE(player().isClickUI) << "the catalogue owns the input";
    EXPECT_TRUE(gc().camShop->activeSelf());
    EXPECT_TRUE(UiTest::FindAny("HUD/PanelShop/Window")->activeInHierarchy());
    EXPECT_FALSE(hud().uiControll->activeSelf());

    Click("HUD/PanelShop/Window/Tabs/BtnExit");
    EXPECT_FALSE(player().isClickUI);
    EXPECT_FALSE(gc().camShop->activeSelf());
    EXPECT_TRUE(hud().uiControll->activeSelf());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
