// The pet card follows the pet under the crosshair frame by frame; the splash bar fills for show.
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Scene.h"
#include "engine/ui/Ui.h"
#include "game/people/NPC_Pet.h"
#include "game/ui/PanelSplash.h"
#include "game/ui/ShowInforPet.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/Goods.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Tovanix;
using engine::GameObject;

constexpr const char* kScene = "CardsTestScene";

// Both tests share this scene. The card is handed its pet directly through goodsSelect, so nothing
// has to aim at the pet first.
void Build(engine::Scene&) {
    GameObject* canvas = engine::Ui::CreateCanvas("HUD");
    auto* card = engine::Ui::CreateElement("ShowInforPet", canvas->transform())->AddComponent<ShowInforPet>();
    auto image = [&](const char* name) { return engine::Ui::Create<engine::Image>(name, card->transform()); };
    auto text = [&](const char* name) { return engine::Ui::Create<engine::Text>(name, card->transform()); };
    card->imgFillHappy = image("Fill");
    card->imgIcon = image("Icon");
    card->imgHungry = image("Hungry");
    card->imgCleanUp = image("CleanUp");
    card->imgCaress = image("Caress");
    card->txtName = text("Name");
    card->txtStatHappy = text("Happy");

    GameObject* pet = GameObject::Create("Pet");
    auto* goods = pet->AddComponent<Goods>();
    auto entry = std::make_shared<DataPriceMarket>();
    entry->nameGoods = "Shiba Inu";
    goods->AddDataPrice(entry);
    pet->AddComponent<NPC_Pet>();
    card->goodsSelect = goods;

    auto* splash = engine::Ui::CreateElement("PanelSplash", canvas->transform())->AddComponent<PanelSplash>();
    splash->imgFill = engine::Ui::Create<engine::Image>("Fill", splash->transform());
    // Deliberately not 100: if the start left the field alone, the splash test's first check would
    // see 7.
    splash->maxFill = 7.0f; // set again when it starts
}

class Cards : public ::testing::Test {
protected:
    // The scene is registered once, but each test loads it anew. The single frame lets the
    // components start before a test reads them.
    Cards() {
        static bool registered = false;
        if (!registered) engine::SceneManager::Register(kScene, Build);
        registered = true;
        h.Load(kScene);
        h.Frames(1);
    }
    static ShowInforPet& card() { return *engine::FindObjectOfType<ShowInforPet>(); }
    static NPC_Pet& pet() { return *engine::FindObjectOfType<NPC_Pet>(); }
    static bool Shown(const engine::Ref<engine::Image>& i) { return i->gameObject()->activeSelf(); }

    engine::Harness h;
};

TEST_F(Cards, ThePetCardShowsHappinessAndExactlyTheNeedsThePetHasNow) {
    struct Case {
        int happiness;
        bool hungry, caress;
        int droppings;
        const char* text;
    } cases[] = {
        {70, true, false, 0, "70/100"},
        {100, false, true, 2, "100/100"},
        {0, false, false, 1, "0/100"},
        {35, true, true, 3, "35/100"},
    };
    // All cases run on the same pet one after another, so an icon must also go off again: the
    // hungry one is on, off, off, on. Happiness covers both ends, 0 and 100, and droppings are a
    // count of which anything above 0 shows the clean-up icon.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pet().idPetHappiness = c.happiness;
        pet().isHungry = c.hungry;
        pet().isCaress = c.caress;
        pet().quantityExcrement = c.droppings;
        // The fields are set directly on the pet, and one frame is enough for the card to pick
        // them up. A happiness of 70 becomes the text 70/100 and a fill of 0.7.
        h.Frames(1);
        EXPECT_EQ(card().txtName->text(), "Shiba Inu");
        EXPECT_EQ(card().txtStatHappy->text(), c.text);
        EXPECT_FLOAT_EQ(card().imgFillHappy->fillAmount(), float(c.happiness) / 100.0f);
        EXPECT_EQ(Shown(card().imgHungry), c.hungry);
        EXPECT_EQ(Shown(card().imgCaress), c.caress);
        EXPECT_EQ(Shown(card().imgCleanUp), c.droppings > 0);
    }
}

TEST_F(Cards, TheSplashBarFillsThirtyPointsASecondAndStandsFull) {
    PanelSplash& splash = *engine::FindObjectOfType<PanelSplash>();
    EXPECT_FLOAT_EQ(splash.maxFill, 100.0f);
    h.Seconds(1.0);
    // 30 points out of 100 are a fill of 0.3; the tolerance of 0.02 allows for 2 points of frame
    // timing.
    EXPECT_NEAR(splash.imgFill->fillAmount(), 0.3f, 0.02f);
    EXPECT_FALSE(splash.isLoading);
    // At 30 points a second the bar is near 96 here, so it must not yet count as full.
    h.Seconds(2.2); // 3.2 s
    EXPECT_FALSE(splash.isLoading);
    // After 3.4 s the sum would be about 102, but the fill stops at 100 and isLoading turns true.
    h.Seconds(0.2);
    EXPECT_TRUE(splash.isLoading);
    EXPECT_FLOAT_EQ(splash.fillCurrent, 100.0f);
    EXPECT_FLOAT_EQ(splash.imgFill->fillAmount(), 1.0f);
    // Another second must not push the fill past its maximum.
    h.Seconds(1.0);
    EXPECT_FLOAT_EQ(splash.fillCurrent, 100.0f);
}

} // namespace
