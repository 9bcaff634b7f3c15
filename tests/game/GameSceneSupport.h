#pragma once
// A tiny game scene for the hub and the day clock: the managers, a HUD with the texts, buttons
// and panels they touch, a pool with one customer body, one garbage pile and the floating money
// text, a floor tagged "Ground", and the staff, mascot and visitors as inactive objects.
//
// The managers are created in the reverse of the order they must start in, so a test that sees
// the right order sees the scene's start order at work, not creation order.
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Layers.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/WallClock.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCGift.h"
#include "game/people/NPCMascot.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelService.h"
#include "game/people/StoreEmployee.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelLevelUp.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/ui/UIMoney.h"
#include "game/ui/valiMoney.h"
#include "game/world/Box.h"
#include "game/world/DataInGame.h"
#include "game/world/Garbage.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/PanelShop.h"
#include "game/world/PoolingObj.h"
#include "game/world/Sky.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gametest {

using namespace Tovanix;

inline engine::Text* MakeText(const std::string& name, engine::Transform* parent) {
    return engine::GameObject::Create(name, parent)->AddComponent<engine::Text>();
}

inline engine::Button* MakeButton(const std::string& name, engine::Transform* parent, int children = 0) {
    auto* go = engine::GameObject::Create(name, parent);
    for (int i = 0; i < children; ++i) engine::GameObject::Create(name + "_" + std::to_string(i), go->transform());
    return go->AddComponent<engine::Button>();
}

template <class T>
T* MakeInactive(const std::string& name, engine::Transform* parent = nullptr) {
    auto* go = parent ? engine::GameObject::Create(name, parent) : engine::GameObject::Create(name);
    go->SetActive(false);
    return go->AddComponent<T>();
}

// Registered once per process; `extra` (if set) adds to the scene after the standard layout.
inline std::function<void(engine::Scene&)>& ExtraBuilder() {
    static std::function<void(engine::Scene&)> extra;
    return extra;
}

inline void BuildTinyStore(engine::Scene& scene) {
    using engine::GameObject;
    GameController::ApplyStartOrder(scene);
    engine::Tags::Register("Ground");

    // The hub.
    auto* gc = GameObject::Create("GameController")->AddComponent<GameController>();
    gc->dataPriceGoods = std::make_shared<DataPriceGoods>(); // no catalogue file in tests
    gc->speedNpc = 2.0f;
    gc->board = GameObject::Create("Board");
    for (int i = 0; i < 3; ++i) gc->listWall.emplace_back(GameObject::Create("Wall" + std::to_string(i)));
    gc->npcMascot = MakeInactive<NPCMascot>("Mascot");
    gc->npcSalesperson = MakeInactive<NPCSalesperson>("Cashier");
    gc->npcCleaningStaff = MakeInactive<NPCCleaningStaff>("Cleaner");
    gc->npcGift = MakeInactive<NPCGift>("Gift");
    gc->storeEmployee = MakeInactive<StoreEmployee>("Greeters");
    gc->valiMoney1 = MakeInactive<valiMoney>("Vali1");
    gc->valiMoney2 = MakeInactive<valiMoney>("Vali2");
    gc->layerMaskGround = engine::LayerMask::kAllLayers;
    for (int i = 0; i < 2; ++i) {
        auto* point = GameObject::Create("SpawnPoint" + std::to_string(i));
        point->transform()->SetPosition({-15.0f, 0.0f, float(i)});
        gc->listPointSpawnNPC.emplace_back(point);
    }

    // The day clock and its information strip.
    auto* dayGo = GameObject::Create("InforNewDay");
    auto* day = dayGo->AddComponent<InforNewDay>();
    day->txtNewDay = MakeText("TxtNewDay", dayGo->transform());
    day->txtTimeCurrent = MakeText("TxtTime", dayGo->transform());
    auto* strip = GameObject::Create("Strip", dayGo->transform());
    day->panelInforEndDay = strip;
    for (int i = 0; i < 7; ++i) day->listObjInfor.emplace_back(GameObject::Create("Line" + std::to_string(i), strip->transform()));
    day->btnEndDay = MakeButton("BtnEndDay", strip->transform());
    day->btnHireCleaner_1 = MakeButton("BtnCleaner1", strip->transform());
    day->btnHireCleaner_2 = MakeButton("BtnCleaner2", strip->transform());
    day->btnHireCleaner_3 = MakeButton("BtnCleaner3", strip->transform());
    day->btnHireCashier = MakeButton("BtnCashier", strip->transform());

    // The sky and its sun.
    auto* sky = GameObject::Create("Sky")->AddComponent<Sky>();
    sky->light = GameObject::Create("Sun")->AddComponent<engine::Light>();

    // The HUD.
    auto* hudGo = GameObject::Create("HUD");
    auto* hud = hudGo->AddComponent<UIInGame>();
    hud->txtMoneyCurrent = MakeText("TxtMoney", hudGo->transform());
    hud->txtEnergyCurrent = MakeText("TxtEnergy", hudGo->transform());
    hud->txtLvCurrent = MakeText("TxtLevel", hudGo->transform());
    hud->btnX2Speed = MakeButton("BtnX2Speed", hudGo->transform(), 3);
    hud->btnX2Speed->gameObject()->SetActive(false);
    hud->btnCustomer = MakeButton("BtnCustomer", hudGo->transform());
    hud->btnCustomer->gameObject()->SetActive(false);
    hud->salePerson = GameObject::Create("SalePerson", hudGo->transform());
    hud->objBreakTime = GameObject::Create("BreakTime", hudGo->transform());
    hud->objBreakTime->SetActive(false);
    hud->pointSpawnMoney = GameObject::Create("PointSpawnMoney", hudGo->transform())->transform();
    hud->listTotalExp = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f};
    hud->panelHireCashier = MakeInactive<PanelHireCashier>("PanelHireCashier", hudGo->transform());
    hud->panelWelcomePack = MakeInactive<PanelWelcomePack>("PanelWelcomePack", hudGo->transform());
    hud->panelLevelUp = MakeInactive<PanelLevelUp>("PanelLevelUp", hudGo->transform());
    hud->panelEndDay = MakeInactive<PanelEndDay>("PanelEndDay", hudGo->transform());
    hud->panelService = MakeInactive<PanelService>("PanelService", hudGo->transform());
    auto* tutGo = GameObject::Create("Tutorial", hudGo->transform());
    auto* tut = tutGo->AddComponent<Tutorial>();
    for (int i = 0; i < 3; ++i) tut->listPanelTut.emplace_back(GameObject::Create("TutPanel" + std::to_string(i), tutGo->transform()));
    hud->tutorial = tut;

    // The pool: one customer body, one garbage pile, the floating money text.
    auto* poolGo = GameObject::Create("Pool");
    auto* pool = poolGo->AddComponent<PoolingObj>();
    auto* body = GameObject::CreateTemplate("Customer");
    body->AddComponent<NPC>();
    pool->listNPC.emplace_back(body);
    auto* pile = GameObject::CreateTemplate("Pile");
    pile->AddComponent<Garbage>();
    pool->listGarbage.emplace_back(pile);
    for (GoodsType type : {GoodsType::Capybara, GoodsType::Fish}) {
        auto* box = GameObject::CreateTemplate("Box" + std::to_string(int(type)));
        box->AddComponent<Box>()->dataBox->goodsType = type;
        pool->listBoxPref.emplace_back(box);
    }
    auto* floating = GameObject::CreateTemplate("UIMoney");
    floating->AddComponent<UIMoney>();
    pool->listUIPref.emplace_back(floating);

    // The store floor under the whole garbage area.
    auto* floor = GameObject::Create("Floor");
    floor->SetTag("Ground");
    floor->transform()->SetPosition({0.0f, -0.1f, 0.0f});
    floor->AddComponent<engine::BoxCollider>()->SetSize({30.0f, 0.2f, 30.0f});

    GameObject::Create("DataInGame")->AddComponent<DataInGame>();
    GameObject::Create("PanelShop")->AddComponent<PanelShop>()->listLicensesProduct = {GoodsType::Fish};
    GameObject::Create("CheckOut")->AddComponent<CheckOut>();
    auto* player = GameObject::Create("Player")->AddComponent<CharacterControl>();
    player->transform()->SetPosition({-10.0f, 0.0f, 0.0f});

    if (ExtraBuilder()) ExtraBuilder()(scene);
}

inline constexpr const char* kTinyStore = "TinyStore";

inline void RegisterTinyStore() {
    static bool done = false;
    if (done) return;
    engine::SceneManager::Register(kTinyStore, BuildTinyStore);
    done = true;
}

// One game per test: its own data directory; a fixed local date so the welcome-back check is
// repeatable; warnings collected so tests can tell a clean run from a noisy one.
class GameSceneTest {
public:
    GameSceneTest() {
        RegisterTinyStore();
        engine::Log::SetStderrEnabled(false);
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                if (level >= engine::LogLevel::Warning) static_cast<GameSceneTest*>(self)->warnings.emplace_back(m);
            },
            this);
        clock = std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0);
        engine::WallClock::SetSource(clock);
        // Not a first run: the starter floor (and its box) would only add noise to these tests.
        engine::PlayerPrefs::SetString("SaveDataShelves", R"({"sumIndexShelves": 0, "dataShelves": []})");
    }
    ~GameSceneTest() {
        ExtraBuilder() = nullptr;
        engine::WallClock::SetSource(nullptr);
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    void Load() { h.Load(kTinyStore); }
    // Start steps run in the first frame.
    void LoadAndStart() {
        Load();
        h.Frames(1);
    }
    void Restart() {
        h.Restart();
        LoadAndStart();
    }
    void Crash() {
        h.Crash();
        LoadAndStart();
    }

    static GameController& gc() { return *GameController::ins; }
    static InforNewDay& day() { return *InforNewDay::ins; }
    static UIInGame& hud() { return *UIInGame::ins; }
    static Tutorial& tut() { return *UIInGame::ins->tutorial; }
    static int FloatingTexts() { return hud().pointSpawnMoney->childCount(); }
    static float LastFloating() {
        auto* t = hud().pointSpawnMoney.Get();
        return t->GetChild(t->childCount() - 1)->gameObject()->GetComponent<UIMoney>()->money;
    }
    static bool Shown(engine::GameObject* go) { return go && go->activeSelf(); }
    // The sign's yaw in (-180, 180].
    static float SignYaw() {
        float y = std::fmod(gc().board->transform()->eulerAngles().y, 360.0f);
        if (y > 180.0f) y -= 360.0f;
        if (y <= -180.0f) y += 360.0f;
        return y;
    }
    static int ShownLine() {
        int shown = -1;
        for (int i = 0; i < int(day().listObjInfor.size()); ++i)
            if (day().listObjInfor[std::size_t(i)]->activeSelf()) shown = i;
        return shown;
    }
    static bool StripShown() { return Shown(day().panelInforEndDay.Get()); }

    // Stored state before the scene loads (the store is a fresh one per test).
    static void MarkTutorialComplete() {
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("SaveNumberTut", 0);
    }
    static void SaveDay(int index, float clockSeconds) {
        engine::PlayerPrefs::SetInt("SaveIndexNewDay", index);
        engine::PlayerPrefs::SetFloat("SaveTimeNewDay", clockSeconds);
    }

    engine::Harness h;
    std::shared_ptr<engine::FixedClock> clock;
    std::vector<std::string> warnings;
};

} // namespace gametest
