#pragma once
// A tiny store for the catalogue and delivery tests: the hub with a small catalogue, a HUD canvas
// with the tutorial, a pool with one box template per ordered type, the saved world, and the
// catalogue window and delivery widget as the game scene builds them (with a small licence table).
// An optional services object gives rewarded videos that succeed or fail as scripted.
#include "AdsTestSupport.h"

#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/WallClock.h"
#include "engine/ui/Ui.h"
#include "game/services/AdsController.h"
#include "game/services/Config.h"
#include "game/services/MainThreadDispatcher.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "engine/TextFormat.h"
#include "game/world/BtnPageInShop.h"
#include "game/world/BtnWaitingBuyGoods.h"
#include "game/world/Btn_Licenses.h"
#include "game/world/DataInGame.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GameController.h"
#include "game/world/Licenses_Expansion_Store.h"
#include "game/world/PanelShop.h"
#include "game/world/PoolingObj.h"
#include "game/world/Product_Pets_Furniture.h"
#include "game/world/SlotsItems.h"
#include "scenes/ShopBuilder.h"
#include "sdk/MediationAds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shoptest {

using namespace Tovanix;

inline constexpr const char* kShopStore = "ShopStore";

// One box template per type, in this order (the box id of a type is its position).
inline const std::vector<GoodsType>& BoxTypes() {
    static const std::vector<GoodsType> types = {GoodsType::Fish,     GoodsType::Bone,          GoodsType::Tennis_Ball,
                                                 GoodsType::Capybara, GoodsType::Rabbit,        GoodsType::SingleDryRack,
                                                 GoodsType::DoubleDryRack, GoodsType::Chicken_Pate};
    return types;
}

inline std::shared_ptr<DataPriceMarket> Row(const std::string& name, TypeShelves family, float importPrice,
                                            float unitPrice, int pack, float delivery, int energy) {
    auto e = std::make_shared<DataPriceMarket>();
    e->nameGoods = name;
    e->typeShelves = family;
    e->importPrice = importPrice;
    e->UnitPrice = unitPrice;
    e->marketPrice = e->priceCurrent = unitPrice * 1.3f;
    e->quantity = pack;
    e->deliveryTime = delivery;
    e->energy = energy;
    e->spriteIcon.name = "Icon_" + name;
    return e;
}

// Panda is listed by a licence but has no row: its tile must be left out.
inline std::shared_ptr<DataPriceGoods> Catalogue() {
    auto c = std::make_shared<DataPriceGoods>();
    c->priceGoods = {
        {GoodsType::Fish, Row("Fish", TypeShelves::Fridge, 12.5f, 1.6f, 8, 60.0f, 4)},
        {GoodsType::Bone, Row("Bone", TypeShelves::DryRack, 10.0f, 0.8f, 12, 30.0f, 2)},
        {GoodsType::Tennis_Ball, Row("Tennis Ball", TypeShelves::DryRack, 8.0f, 0.5f, 16, 20.0f, 2)},
        {GoodsType::Capybara, Row("Capybara", TypeShelves::Cage, 250.0f, 250.0f, 1, 50.0f, 10)},
        {GoodsType::Rabbit, Row("Rabbit", TypeShelves::Cage, 40.0f, 40.0f, 1, 30.0f, 6)},
        {GoodsType::SingleDryRack, Row("Single Dry Rack", TypeShelves::DryRack, 90.0f, 60.0f, 1, 30.0f, 6)},
        {GoodsType::DoubleDryRack, Row("Double Dry Rack", TypeShelves::DryRack, 150.0f, 100.0f, 1, 40.0f, 8)},
        {GoodsType::Chicken_Pate, Row("Chicken Pate", TypeShelves::DryRack, 26.4f, 1.1f, 24, 10.0f, 2)},
    };
    return c;
}

inline scenes::ShopLayout Layout() {
    using G = GoodsType;
    const TypeLicenses goods = TypeLicenses::Licenses, pets = TypeLicenses::PetLicenses;
    scenes::ShopLayout layout;
    layout.licences = {
        {goods, 0, 0, 1, "Starter Goods", {G::Fish, G::Bone}},
        {pets, 0, 0, 1, "Starter Pets", {G::Capybara}},
        {goods, 1, 500, 1, "Toys", {G::Tennis_Ball, G::Chicken_Pate}},
        {pets, 1, 800, 1, "More Pets", {G::Rabbit, G::Panda}},
    };
    layout.furniture = {G::SingleDryRack, G::DoubleDryRack};
    return layout;
}

// Registered once per process; `extra` (if set) adds to the scene after the standard layout.
inline std::function<void(engine::Scene&)>& ExtraBuilder() {
    static std::function<void(engine::Scene&)> extra;
    return extra;
}

inline void BuildShopStore(engine::Scene& scene) {
    using engine::GameObject;
    GameController::ApplyStartOrder(scene);

    auto* gc = GameObject::Create("GameController")->AddComponent<GameController>();
    gc->dataPriceGoods = Catalogue();
    gc->camShop = GameObject::Create("CamShop");

    auto* pool = GameObject::Create("Pool")->AddComponent<PoolingObj>();
    for (GoodsType type : BoxTypes()) {
        auto* box = GameObject::CreateTemplate("Box" + std::to_string(int(type)));
        box->AddComponent<Box>()->dataBox->goodsType = type;
        pool->listBoxPref.emplace_back(box);
    }
    GameObject::Create("DataInGame")->AddComponent<DataInGame>();

    GameObject* canvas = engine::Ui::CreateCanvas("HudCanvas");
    auto* hud = canvas->AddComponent<UIInGame>();
    hud->txtMoneyCurrent = engine::Ui::Create<engine::Text>("TxtMoney", canvas->transform(), {0, 500}, {200, 40});
    hud->txtEnergyCurrent = engine::Ui::Create<engine::Text>("TxtEnergy", canvas->transform(), {300, 500}, {200, 40});
    hud->btnShop = engine::Ui::CreateButton("BtnShop", canvas->transform(), {860, -440}, {100, 100});
    hud->btnShop->gameObject()->SetActive(false);
    hud->uiControll = GameObject::Create("Controls", canvas->transform());
    auto* tutGo = GameObject::Create("Tutorial", canvas->transform());
    hud->tutorial = tutGo->AddComponent<Tutorial>();

    hud->panelShop = scenes::BuildShopPanel(canvas->transform(), Layout());
    scenes::BuildDeliveryTime(canvas->transform());

    if (ExtraBuilder()) ExtraBuilder()(scene);
}

inline void RegisterShopStore() {
    static bool done = false;
    if (done) return;
    engine::SceneManager::Register(kShopStore, BuildShopStore);
    done = true;
}

inline void ResetAds() {
    services_test::ResetServices();
    ads_test::ResetAdStandIns();
}

// One game per test on its own data directory, a fixed wall clock that moves only when told,
// warnings collected.
class ShopTest : public ::testing::Test {
protected:
    ShopTest() {
        RegisterShopStore();
        ResetAds();
        engine::Log::SetStderrEnabled(false);
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                if (level >= engine::LogLevel::Warning) static_cast<ShopTest*>(self)->warnings.emplace_back(m);
            },
            this);
        clock = std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0);
        engine::WallClock::SetSource(clock);
    }
    ~ShopTest() override {
        ExtraBuilder() = nullptr;
        h.reset();
        ResetAds();
        engine::WallClock::SetSource(nullptr);
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    engine::Harness& H() { return *h; }
    void Frames(int n) { h->Frames(n); }
    void Seconds(double s) { h->Seconds(s); }
    // The first frame runs every start step; then until the start-up catch-up is over.
    void LoadAndStart() {
        h->Load(kShopStore);
        h->Frames(5); // past the 0.05 s before the catch-up starts
        // The tests put a running tutorial at the steps they test; its own replay at the start is not one.
        if (Tutorial* t = Tutorial::Current(); t && t->IsContainsKey()) t->StopAllCoroutines();
        for (int i = 0; i < 600 && DeliveryTime::ins && DeliveryTime::ins->isCatchingUp(); ++i) h->Frames(1);
    }
    // A quit (the store flushed) or a crash (unflushed changes lost), `closedSeconds` of wall
    // time, and the game started again.
    void Restart(double closedSeconds = 0.0) {
        h->Restart();
        clock->Advance(closedSeconds);
        LoadAndStart();
    }
    void Crash(double closedSeconds = 0.0) {
        h->Crash();
        clock->Advance(closedSeconds);
        LoadAndStart();
    }

    static void MarkTutorialComplete() {
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("SaveNumberTut", 0);
    }
    static void SetMoney(float money) {
        gc().moneyCurrent = 0.0f;
        gc().UpdateMoney(money);
    }

    static GameController& gc() { return *GameController::ins; }
    static PanelShop& shop() { return *PanelShop::ins; }
    static Product_Pets_Furniture& product() { return *PanelShop::ins->product; }
    static DeliveryTime& delivery() { return *DeliveryTime::ins; }
    static Tutorial& tut() { return *UIInGame::ins->tutorial; }

    // The window as the HUD opens it: shown on tab 0, past the tiles' delayed tutorial locks.
    void OpenShop() {
        shop().objPanelShop->SetActive(true);
        shop().OnClickBtnPage(0);
        Seconds(0.2);
    }
    static bool Click(const std::string& pathUnderCanvas) {
        return engine::UiTest::Click("HudCanvas/" + pathUnderCanvas);
    }
    static std::string TilePath(GoodsType type) {
        const char* page = IsFixtureType(type) ? "PageFurniture" : GameController::IsPet(type) ? "PagePet" : "PageProduct";
        return std::string("PanelShop/Window/PageShop/") + page + "/Content/Slot_" + std::string(GoodsTypeName(type));
    }
    static std::string RowPath(GoodsType type) {
        return "PanelShop/Window/PageShop/Cart/List/Content/Row_" + std::string(GoodsTypeName(type));
    }
    static SlotsItems* Tile(GoodsType type) {
        for (auto& t : product().listSlotsItems)
            if (t && t->goodsType == type) return t.Get();
        return nullptr;
    }
    static int Tiles(GoodsType type) {
        int n = 0;
        for (auto& t : product().listSlotsItems) n += t && t->goodsType == type;
        return n;
    }
    static BtnWaitingBuyGoods* CartRow(GoodsType type) {
        for (auto& r : product().listWaitingBuyGoods)
            if (r && r->goodsType == type) return r.Get();
        return nullptr;
    }
    static int EntryQuantity(GoodsType type) {
        InventoryShop* e = product().Entry(type);
        return e ? e->quantity : 0;
    }
    static std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->text() : std::string("<none>"); }

    static std::vector<GoodsType> Queue() {
        std::vector<GoodsType> out;
        for (auto& o : delivery().itemsPurchased.itemsPurchaseds) out.push_back(o.goodsType);
        return out;
    }
    // Boxes delivered so far (the saved world's box list survives restarts). The first start of a
    // store drops a Capybara box of its own, so the totals leave Capybara out.
    static int Boxes(GoodsType type) {
        const auto& types = BoxTypes();
        const int id = int(std::find(types.begin(), types.end(), type) - types.begin());
        int n = 0;
        for (auto& b : DataInGame::ins->dataControllerBox.dataBoxes) n += b && b->indexGoods == id && b->indexBoxRW == 0;
        return n;
    }
    static int Boxes() {
        int n = 0;
        for (GoodsType t : BoxTypes())
            if (t != GoodsType::Capybara) n += Boxes(t);
        return n;
    }
    static bool StampStored() { return engine::PlayerPrefs::HasKey(DeliveryTime::kStampKey); }
    static engine::DateTime Stamp() {
        return engine::DateTime::ParseIso(engine::PlayerPrefs::GetString(DeliveryTime::kStampKey)).value_or(engine::DateTime{});
    }
    engine::DateTime Now() const { return engine::WallClock::LocalNow(); }
    bool Warned(const std::string& part) const {
        return std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) { return w.find(part) != std::string::npos; });
    }

    // A services object whose rewarded video is loaded: it is watched to the end or closed early
    // as `rewarded` says.
    void MakeAds(bool rewarded) {
        ads_test::StartAdServices(ads_test::RewardedScript(rewarded));
        for (int i = 0; i < 600 && !sdk::MediationAds::IsAdReady(sdk::MediationFormat::Rewarded, ads_test::RewardedUnit()); ++i)
            Frames(1);
        ASSERT_TRUE(sdk::MediationAds::IsAdReady(sdk::MediationFormat::Rewarded, ads_test::RewardedUnit()));
    }
    // Until the shown video has closed and its answer reached the main thread.
    void WatchVideo() {
        for (int i = 0; i < 900 && sdk::MediationAds::IsShowing(); ++i) Frames(1);
        ASSERT_FALSE(sdk::MediationAds::IsShowing());
        Seconds(1.5); // the main-thread part and the wait for a late reward
    }

    std::unique_ptr<engine::Harness> h = std::make_unique<engine::Harness>();
    std::shared_ptr<engine::FixedClock> clock;
    std::vector<std::string> warnings;
};

} // namespace shoptest
