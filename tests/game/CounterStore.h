/*
 * Builds a small shop in code and gives tests a fixture that serves customers at its checkout. The
 * fixture's constructor registers the scene, captures the log, fixes the clock and seeds the
 * stored keys; Start then loads the scene, so a test that wants other keys sets them in between.
 * Customers come after Start, because their goods are booked in the DataInGame the scene creates.
 * A test then queues a customer, opens the counter, scans the goods, taps the prop held out and
 * works the payment panel by its UI paths. The short accessors read singletons and need a loaded
 * scene.
 */
#pragma once
// A small store around the checkout counter: the hub with a catalogue of three goods, the day
// clock and its strip, the HUD as a real canvas (so the panels are tapped through the event
// system), the pool's cash and emoji templates, the saved world, the counter as the game
// scene's builder makes it (queue, places, bag, view, boards, the two payment panels, the VIP
// popup, the leave button), a camera for the counter's view and the player.
//
// Customers are made by the tests: a real NPC with its animator driver but no animator (its
// clips' events run at once), a hand, a cash and a card prop, and goods in the hand.
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Camera.h"
#include "engine/CameraRig.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/WallClock.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTest.h"
#include "game/people/AnimNPC.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelBankCard.h"
#include "game/people/PanelCastPayment.h"
#include "game/ui/PanelNpcVipTip.h"
#include "game/ui/Tutorial.h"
#include "game/ui/TxtInforWrong.h"
#include "game/ui/UIInGame.h"
#include "game/ui/UIMoney.h"
#include "game/world/DataInGame.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GameController.h"
#include "game/world/Goods.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MobileInput/DesktopKeys.h"
#include "game/world/PoolingObj.h"
#include "scenes/CheckoutBuilder.h"
#include "scenes/HudBuilder.h"
#include "scenes/SceneKit.h"
#include "scenes/WorldTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace countertest {

using namespace Tovanix;
using engine::GameObject;

// The other prices follow from the selling price: 4.0 gives a unit price of 2.0 and an import
// price of 16.0. The current price equals the market price, so the goods are neither dear nor
// cheap.
inline std::shared_ptr<DataPriceMarket> Priced(const std::string& name, float price) {
    auto e = std::make_shared<DataPriceMarket>();
    e->nameGoods = name;
    e->priceCurrent = price;
    e->marketPrice = price;
    e->UnitPrice = price * 0.5f;
    e->importPrice = price * 4.0f;
    return e;
}

// Runs at each load of the scene. The order counts: the controller exists before the emoji
// templates are added to it, and the HUD and the counter's own points before BuildCheckout takes
// them.
inline void BuildCounterStore(engine::Scene& scene) {
    GameController::ApplyStartOrder(scene);
    // Registered before use: the desk below is tagged PaymentDesk, and the customers' items are
    // tagged Goods.
    for (const char* tag : {"Ground", "Goods", "PaymentDesk"}) engine::Tags::Register(tag);

    auto* gc = GameObject::Create("GameController")->AddComponent<GameController>();
    auto catalogue = std::make_shared<DataPriceGoods>();
    catalogue->priceGoods = {{GoodsType::Bone, Priced("Bone", 2.49f)},
                             {GoodsType::Fish, Priced("Fish", 4.0f)},
                             {GoodsType::Capybara, Priced("Capybara", 380.0f)}};
    gc->dataPriceGoods = catalogue;
    gc->listTxtInfor = {"That is not the right amount", "The rack is full", "Another kind"};
    gc->board = GameObject::Create("Board");
    gc->npcSalesperson = GameObject::Create("Cashier")->AddComponent<NPCSalesperson>();
    // The cashier is there to be referred to but switched off, so the serving is left to the test.
    gc->npcSalesperson->gameObject()->SetActive(false);

    auto* dayGo = GameObject::Create("InforNewDay");
    auto* day = dayGo->AddComponent<InforNewDay>();
    day->txtNewDay = GameObject::Create("Day", dayGo->transform())->AddComponent<engine::Text>();
    day->txtTimeCurrent = GameObject::Create("Clock", dayGo->transform())->AddComponent<engine::Text>();
    day->panelInforEndDay = GameObject::Create("Strip", dayGo->transform());
    for (int i = 0; i < 7; ++i)
        day->listObjInfor.emplace_back(GameObject::Create("Line" + std::to_string(i), day->panelInforEndDay->transform()));

    GameObject* canvas = engine::Ui::CreateCanvas("HUD");
    engine::Transform* root = canvas->transform();
    auto* hud = canvas->AddComponent<UIInGame>();
    hud->txtMoneyCurrent = scenes::kit::Label("Money", root, "", 20, engine::TextAnchor::MiddleLeft);
    hud->txtEnergyCurrent = scenes::kit::Label("Energy", root, "", 20, engine::TextAnchor::MiddleLeft);
    hud->txtLvCurrent = scenes::kit::Label("Level", root, "", 20, engine::TextAnchor::MiddleLeft);
    hud->listTotalExp = {1000.0f, 2000.0f, 3000.0f};
    hud->pointSpawnMoney = engine::Ui::CreateElement("PointSpawnMoney", root)->transform();
    hud->pointTxtInfor = engine::Ui::CreateElement("PointTxtInfor", root)->transform();
    hud->txtInforWrongPref = scenes::MakeToastTemplate();
    GameObject* controls = engine::Ui::CreateElement("Controls", root);
    hud->uiControll = controls;
    // Sits under Controls, unlike the shop and settings buttons, so hiding that group hides this
    // one as well.
    hud->btnPickUp = scenes::kit::LabelButton("BtnPickUp", controls->transform(), "Pick up", engine::Vector4(1));
    hud->btnShop = scenes::kit::LabelButton("BtnShop", root, "Shop", engine::Vector4(1));
    hud->btnSetting = scenes::kit::LabelButton("BtnSetting", root, "Settings", engine::Vector4(1));
    hud->interactBtnADS = engine::Ui::CreateElement("InteractBtnADS", root);
    GameObject* salePerson = engine::Ui::CreateElement("SalePerson", root);
    hud->btnHireCashier = scenes::kit::LabelButton("BtnHireCashier", salePerson->transform(), "Hire", engine::Vector4(1));
    scenes::kit::Label("AdBadge", hud->btnHireCashier->transform(), "AD", 12, engine::TextAnchor::UpperRight);
    scenes::kit::Label("FreeBadge", hud->btnHireCashier->transform(), "FREE", 12, engine::TextAnchor::UpperRight);
    // Switched off once its children are built, so the hire button inside is hidden with it until
    // the group is shown.
    salePerson->SetActive(false);
    hud->salePerson = salePerson;
    hud->tutorial = engine::Ui::CreateElement("Tutorial", root)->AddComponent<Tutorial>();
    engine::Ui::CreateElement("DesktopKeys", root)->AddComponent<DesktopKeys>()->hud = hud;

    auto* pool = GameObject::Create("Pool")->AddComponent<PoolingObj>();
    scenes::BuildCashTemplates(*pool);
    scenes::BuildEmojiTemplates(*gc);
    auto* floating = GameObject::CreateTemplate("UIMoney");
    floating->AddComponent<UIMoney>();
    pool->listUIPref.emplace_back(floating);

    // MakeCustomer writes to this object through DataInGame::ins, which is why customers can't be
    // made before the scene is loaded.
    GameObject::Create("DataInGame")->AddComponent<DataInGame>();

    GameObject* counter = GameObject::Create("CheckOut");
    counter->transform()->SetPosition({0.0f, 0.0f, 0.0f});
    GameObject* desk = GameObject::Create("Desk", counter->transform());
    desk->SetTag("PaymentDesk");
    desk->transform()->SetLocalPosition({0.0f, 0.5f, 0.0f});
    // Centred at a height of 0.5 and 1.0 tall, the box reaches from the floor to 1.0. The two
    // money points at 1.06 therefore lie just above the desk top.
    desk->AddComponent<engine::BoxCollider>()->SetSize({2.4f, 1.0f, 0.8f});
    auto* checkOut = counter->AddComponent<CheckOut>();
    checkOut->outlinableTable.emplace_back(desk->AddComponent<engine::MeshRenderer>());
    checkOut->pointStartMoney = GameObject::Create("PointStartMoney", counter->transform());
    checkOut->pointStartMoney->transform()->SetLocalPosition({0.6f, 1.06f, 0.2f});
    checkOut->pointEndMoney = GameObject::Create("PointEndMoney", counter->transform());
    checkOut->pointEndMoney->transform()->SetLocalPosition({-0.6f, 1.06f, 0.0f});
    // Comes after the desk and money points are set, and takes the HUD as well because the payment
    // panels belong to it.
    scenes::BuildCheckout(*checkOut, *hud);

    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    gc->camMain = cam->AddComponent<engine::Camera>();
    // With no blend time a change of camera view is complete at once, so tests needn't wait for
    // it.
    cam->AddComponent<engine::CameraRig>()->SetDefaultBlendTime(0.0f);

    auto* player = GameObject::Create("Player")->AddComponent<CharacterControl>();
    player->transform()->SetPosition({0.0f, 0.0f, 5.0f});
}

// A customer holding goods of these prices (a price below 0: a unit without its catalogue
// entry), each recorded as carried but unpaid as a customer's pick-up records it.
inline NPC* MakeCustomer(const std::string& name, const std::vector<float>& prices, int vip = 0,
                         GoodsType type = GoodsType::Bone) {
    // Needs a loaded scene. The customer starts at z 3, between the counter at 0 and the player at
    // 5, and has its home at z 40, well clear of both.
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({0.0f, 0.0f, 3.0f});
    auto* npc = go->AddComponent<NPC>();
    npc->idNpcVip = vip;
    npc->posGoHome = {0.0f, 0.0f, 40.0f};
    // A controller of one state: every other clip is "missing", logs once and runs its steps
    // at once, so a test sees which clips were asked for.
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "Customer";
    controller->states.push_back({.name = "Idle", .loop = true});
    go->AddComponent<engine::Animator>(controller);
    auto* anim = go->AddComponent<AnimNPC>();
    npc->animNPC = anim;
    // Called by hand once npc->animNPC is set and the Animator is on the object, so the driver is
    // ready before the test's first frame with this customer.
    anim->GetStart(npc);
    GameObject* hand = GameObject::Create("Hand", go->transform());
    hand->transform()->SetLocalPosition({0.3f, 1.0f, 0.3f});
    npc->handPickUp = hand;
    // Makes a prop in the hand with its own tag, by which a tap can be told to be cash or card,
    // and a box to be hit. It starts hidden: nothing is held out until the goods are scanned.
    auto prop = [&](const char* propName, const char* tag) {
        GameObject* p = GameObject::Create(propName, hand->transform());
        p->SetTag(tag);
        p->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(0.2f));
        GameObject::Create("Model", p->transform())->AddComponent<engine::MeshRenderer>();
        p->SetActive(false);
        return p;
    };
    npc->money = prop("Money", "Money");
    npc->bankCard = prop("BankCard", "BankCard");
    for (float price : prices) {
        GameObject* item = GameObject::Create("Item", hand->transform());
        item->SetTag("Goods");
        auto* goods = item->AddComponent<Goods>();
        goods->goodsType = type;
        // Zero still counts as a price; only a negative one leaves dataPriceMarket empty.
        if (price >= 0.0f) goods->dataPriceMarket = Priced("Item", price);
        GameObject* model = GameObject::Create("Model", item->transform());
        goods->outlinable = model->AddComponent<engine::MeshRenderer>();
        model->SetActive(false); // hidden in the hand
        auto* col = item->AddComponent<engine::BoxCollider>();
        col->SetSize(engine::Vector3(0.15f));
        // With its model hidden and its collider off, an item in the hand can be neither seen nor
        // hit.
        col->SetEnabled(false);
        npc->listGoodsObj.emplace_back(item);
        // Books the unit price, not the selling price: an item at 4.0 is recorded at 2.0, and one
        // without a catalogue entry at 1.0.
        DataInGame::ins->AddDataProductPurchased(type, goods->dataPriceMarket ? goods->dataPriceMarket->UnitPrice : 1.0f);
    }
    return npc;
}

inline constexpr const char* kCounterStore = "CounterStore";

// Holds the state of one test: captured log lines, the harness and the count of customers. The
// static helpers work on the scene's singletons instead.
class CounterStoreTest : public ::testing::Test {
protected:
    CounterStoreTest() {
        // gtest builds a new fixture for each test, but the scene's name needs registering once
        // per process.
        static bool registered = false;
        if (!registered) {
            engine::SceneManager::Register(kCounterStore, BuildCounterStore);
            registered = true;
        }
        engine::Log::SetStderrEnabled(false);
        // The hook is a plain function without captures, so the fixture travels as the self
        // pointer. Errors and anything graver go to one list, warnings to the other, and lower
        // levels are dropped.
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                auto* t = static_cast<CounterStoreTest*>(self);
                if (level >= engine::LogLevel::Error) t->errors.emplace_back(m);
                else if (level >= engine::LogLevel::Warning) t->warnings.emplace_back(m);
            },
            this);
        // A fixed time keeps whatever depends on the calendar or the hour the same on each run.
        engine::WallClock::SetSource(
            std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0));
        SetStored();
    }
    ~CounterStoreTest() override {
        engine::WallClock::SetSource(nullptr);
        // Has to happen here in the body: members are destroyed in reverse order, so the two line
        // lists go before the harness, and a message logged by its teardown would be written to a
        // dead list.
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // A store past its tutorial and its first run, with $100.
    static void SetStored(int tutorialStep = -1) {
        // Below 0 means the tutorial is done. SetStored(3) stores Tutorials 0 and SaveNumberTut 3,
        // which places the store at step 3. Call it before Start, as the scene is loaded from
        // these keys.
        engine::PlayerPrefs::SetInt("Tutorials", tutorialStep < 0 ? 1 : 0);
        engine::PlayerPrefs::SetInt("SaveNumberTut", tutorialStep < 0 ? 0 : tutorialStep);
        // Kept apart from the stored keys for Start to read. It is shared by the whole process,
        // but the constructor's call sets it back to -1 for each test.
        storedTutorialStep() = tutorialStep;
        engine::PlayerPrefs::SetString("SaveDataShelves", R"({"sumIndexShelves": 0, "dataShelves": []})");
        engine::PlayerPrefs::SetFloat("SaveMoney", 100.0f);
        engine::PlayerPrefs::SetInt("SaveEnergy", 10);
        // Removes what an earlier test may have left, so the day summary, the unpaid goods and the
        // experience start from their defaults.
        for (const char* key : {"SaveDataEndDay", "SaveProductPurchased", "SaveExp"}) engine::PlayerPrefs::DeleteKey(key);
    }

    // Lets the customer's clips ask for states the controller lacks: logged, not an error.
    static bool Asked(const std::vector<std::string>& warnings, const char* state) {
        // The closing quote makes the match exact: asking for "Pay" doesn't match a line about
        // 'PayCard'.
        return Logged(warnings, std::string("has no state '") + state + "'");
    }

    // Loads the scene and runs two frames so that its components have started before the test
    // touches them.
    void Start() {
        h.Load(kCounterStore);
        h.Frames(2);
        // A running tutorial would replay the step before the stored one; these tests stand at it.
        if (Tutorial* t = Tutorial::Current(); t && storedTutorialStep() >= 0) {
            // Stopped before the number is set; a coroutine still running could move the step on
            // again.
            t->StopAllCoroutines();
            t->numberTut = storedTutorialStep();
        }
    }
    // A static inside a function gives the header one shared value without a definition in a
    // source file.
    static int& storedTutorialStep() {
        static int step = -1;
        return step;
    }
    // Loads the store again from what was saved. The builder makes no customers, so those from
    // before are not in the new scene and a test has to make its own again.
    void Crash() {
        h.Crash();
        Start();
    }

    static CheckOut& counter() { return *CheckOut::ins; }
    static GameController& gc() { return *GameController::ins; }
    static UIInGame& hud() { return *UIInGame::ins; }
    static DataInGame& data() { return *DataInGame::ins; }
    // Counts the records of goods carried but not paid for, the list MakeCustomer adds to.
    static std::size_t Unpaid() { return data().dataProductPurchased.dataProducts.size(); }
    // A null object counts as not shown, and an object that is on but sits under a hidden parent
    // does too.
    static bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }
    template <class C>
    static bool Shown(const engine::Ref<C>& c) {
        return c && Shown(c->gameObject());
    }

    // The running number gives each customer of a test its own object name.
    NPC* Customer(const std::vector<float>& prices, int vip = 0, GoodsType type = GoodsType::Bone) {
        return MakeCustomer("Customer" + std::to_string(++made_), prices, vip, type);
    }

    // Into the queue and, at the head, arrived: its goods lie on the counter.
    static int Queue(NPC* npc) {
        // Target comes first, since the place in the queue is read after it. For the first
        // customer that is 0 and the goods are laid out; one further back keeps them in the hand.
        engine::Vector3 point = counter().Target(npc);
        npc->transform()->SetPosition(point);
        if (npc->idQueuing == 0) counter().ShowGoods(0);
        return npc->idQueuing;
    }

    void ScanAll() {
        // The items are copied out before the first click, so clicks that change listProduct can't
        // upset the loop. Empty entries are skipped.
        std::vector<GameObject*> items;
        for (auto& p : counter().listProduct)
            if (p) items.push_back(p.Get());
        for (GameObject* item : items) counter().ClickObject(item);
    }

    // The prop the head customer holds out after its last item was scanned.
    static GameObject* HeldProp(NPC* npc) {
        // Cash is looked at first. Null means that neither prop is out, as before the last item is
        // scanned.
        if (Shown(npc->money.Get())) return npc->money.Get();
        if (Shown(npc->bankCard.Get())) return npc->bankCard.Get();
        return nullptr;
    }

    // Taps the prop of the kind wanted, whichever the customer drew (the other is put away).
    static void HoldOut(NPC* npc, bool cash) {
        // The two calls get opposite flags, so one prop is out and the other away whatever the
        // customer drew.
        AnimNPC::ActiveMoney(npc->money.Get(), cash);
        AnimNPC::ActiveMoney(npc->bankCard.Get(), !cash);
    }

    // The head customer is served up to its open payment panel.
    NPC* ServeUpToPayment(const std::vector<float>& prices, bool cash, int vip = 0) {
        // Expects an empty queue: a customer behind another would have no goods on the counter.
        // HoldOut has to follow ScanAll, because the customer draws its own prop after the last
        // item and that would undo an earlier choice.
        NPC* npc = Customer(prices, vip);
        Queue(npc);
        counter().HitCheckOut();
        ScanAll();
        HoldOut(npc, cash);
        counter().ClickObject(cash ? npc->money.Get() : npc->bankCard.Get());
        // The panel's keys are tapped at their place on screen, so the slide has to be over first.
        h.Seconds(0.5); // the panel's slide
        return npc;
    }

    static bool Click(const std::string& path) {
        // A refused tap is recorded as a failure with its reason but doesn't stop the test; the
        // caller can use the result to do so.
        bool ok = engine::UiTest::Click(path);
        if (!ok) ADD_FAILURE() << path << ": " << engine::UiTest::lastRefusal();
        return ok;
    }
    // CoinPath("5") gives "HUD/PanelCastPayment/Body/BtnMoney_5", ready for Click.
    static std::string CoinPath(const std::string& value) { return "HUD/PanelCastPayment/Body/BtnMoney_" + value; }
    static std::string KeyPath(const std::string& key) { return "HUD/PanelBankCard/Body/Key_" + key; }

    static bool Logged(const std::vector<std::string>& lines, std::string_view part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // Declared before the lists, so it is ready when the constructor's body seeds the keys and is
    // destroyed after them.
    engine::Harness h;
    // Filled by the log hook from the constructor on, so messages from loading the scene are in it
    // too.
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    int made_ = 0;
};

} // namespace countertest
