// The game scene: the store and the street in front of it, every manager of the game, the HUD
// and the pool's templates.
//
// The store's inside is x > -4, z > -4: the front wall with the door stands at x = -4 facing
// the street, the back wall at z = 8, and one side wall per expansion stage further out along
// +x. Deliveries land outside the door (x -10 to -8, z -2 to 2), ad boxes a little to the
// south (x -8.8 to -7.8, z -6 to -3); customers come and go along the street (x -18 to -9,
// z 30 and -20).
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/VirtualCamera.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Ui.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCGift.h"
#include "game/people/NPCMascot.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelService.h"
#include "game/people/StoreEmployee.h"
#include "game/services/SplashScene.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelLevelUp.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/ui/UIMoney.h"
#include "game/ui/valiMoney.h"
#include "game/world/Box.h"
#include "game/world/BoxReward.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/Garbage.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"
#include "game/world/PoolingObj.h"
#include "game/world/Sky.h"
#include "scenes/FixtureTemplates.h"
#include "scenes/PlayerBuilder.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/ShopBuilder.h"
#include "scenes/StoreTexts.h"
#include "scenes/WorldTemplates.h"

#include <algorithm>
#include <memory>
#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Label;
using kit::Mesh;
using kit::Panel;

constexpr float kFloorTop = -0.15f;
constexpr float kStreetTop = -0.2f;
constexpr float kFrontX = -4.0f;
constexpr float kBackZ = 8.0f;
constexpr float kFrontZ = -4.0f;
constexpr float kWallHeight = 3.6f;
constexpr float kFirstSideX = 14.0f; // the side wall of the unexpanded store
constexpr float kStageWidth = 6.0f;  // each expansion moves it this far out
constexpr int kWallSets = 4;

// A solid box: seen, collided with and (unless walkable) kept off the navigation mesh.
GameObject* Block(const std::string& name, Vector3 centre, Vector3 size, Vector4 colour, Transform* parent = nullptr,
                  PrimitiveMesh mesh = PrimitiveMesh::Cube) {
    MeshRenderer* r = Mesh(name, mesh, centre, size, colour, parent);
    GameObject* go = r->gameObject();
    go->AddComponent<BoxCollider>()->SetSize(size);
    NavMeshSource::AddTo(go, NavMeshSourceKind::Blocking, size);
    return go;
}

void RegisterNames() {
    Layers::Register("Shootable", 8);
    Layers::Register("Ground", 9);
    Layers::Register("Goods", 10);
    for (const char* tag : {"Ground", "Box", "Rack", "PaymentDesk", "Shop", "BoxPrice", "Board", "Shelves", "Goods",
                            "Excrement", "TrashCan", "Garbage", "StoreEmployee", "NPCGift", "BoxReward", "ValiMoney"})
        Tags::Register(tag);
}

// --- the world --------------------------------------------------------------------------------

struct World {
    GameObject* board = nullptr;
    GameObject* shop = nullptr;
    CheckOut* checkOut = nullptr;
    std::vector<GameObject*> walls;
    std::vector<GameObject*> outdoor;
    std::vector<GameObject*> houses;
    std::vector<GameObject*> spawnPoints;
    GameObject* camShop = nullptr;
};

void BuildLight() {
    // The store is lit from inside all day: a strong even ambient, the sun on top of it.
    RenderSettings::SetAmbientMode(AmbientMode::Flat);
    RenderSettings::SetAmbientLight(Vector4(0.40f, 0.40f, 0.42f, 1));
    RenderSettings::SetFog(true);
    RenderSettings::SetFogRange(30.0f, 110.0f);
}

void BuildStore(World& w) {
    GameObject* store = GameObject::Create("Store");
    Transform* s = store->transform();

    // The floor under the store at its largest, so expansions only move walls.
    const float farX = kFirstSideX + kStageWidth * float(kWallSets - 1);
    const Vector3 floorSize(farX - kFrontX, 0.2f, kBackZ - kFrontZ);
    const Vector3 floorCentre((farX + kFrontX) * 0.5f, kFloorTop - 0.1f, (kBackZ + kFrontZ) * 0.5f);
    MeshRenderer* floor = Mesh("Floor", PrimitiveMesh::Cube, floorCentre, floorSize, Hex(0xA8835F), s);
    floor->gameObject()->SetTag("Ground");
    floor->gameObject()->SetLayer(Layers::NameToLayer("Ground"));
    floor->gameObject()->AddComponent<BoxCollider>()->SetSize(floorSize);
    NavMeshSource::AddTo(floor->gameObject(), NavMeshSourceKind::Walkable, floorSize);

    // Walking onto the floor switches the music to the store's; off it, to the street's. Out of
    // the aim's way on "Ignore Raycast".
    GameObject* inside = GameObject::Create("InStoreTrigger", s);
    inside->SetTag("Ground");
    inside->SetLayer(Layers::kIgnoreRaycast);
    inside->transform()->SetPosition({floorCentre.x, kFloorTop + 1.2f, floorCentre.z});
    auto* insideCol = inside->AddComponent<BoxCollider>();
    insideCol->SetSize({floorSize.x, 2.4f, floorSize.z});
    insideCol->SetIsTrigger(true);

    const Vector4 wallColour = Hex(0xBFE3D0), frontColour = Hex(0xF2D7B6);
    const float y = kFloorTop + kWallHeight * 0.5f;
    Block("BackWall", {(farX + kFrontX) * 0.5f, y, kBackZ + 0.15f}, {farX - kFrontX + 0.3f, kWallHeight, 0.3f},
          wallColour, s);
    Block("SouthWall", {(farX + kFrontX) * 0.5f, y, kFrontZ - 0.15f}, {farX - kFrontX + 0.3f, kWallHeight, 0.3f},
          wallColour, s);
    // The front wall leaves the door open at z 0.5 to 3.
    Block("FrontWallSouth", {kFrontX - 0.15f, y, (kFrontZ + 0.5f) * 0.5f}, {0.3f, kWallHeight, 0.5f - kFrontZ},
          frontColour, s);
    Block("FrontWallNorth", {kFrontX - 0.15f, y, (3.0f + kBackZ) * 0.5f}, {0.3f, kWallHeight, kBackZ - 3.0f},
          frontColour, s);
    Mesh("Lintel", PrimitiveMesh::Cube, {kFrontX - 0.15f, kFloorTop + 3.0f, 1.75f}, {0.3f, 1.2f, 2.5f}, frontColour, s);
    Mesh("DoorMat", PrimitiveMesh::Cube, {kFrontX + 0.6f, kFloorTop + 0.005f, 1.75f}, {1.0f, 0.01f, 2.4f},
         Hex(0x6F4E37), s);

    Mesh("Ceiling", PrimitiveMesh::Cube, {(farX + kFrontX) * 0.5f, kFloorTop + kWallHeight + 0.05f, (kBackZ + kFrontZ) * 0.5f},
         {farX - kFrontX + 0.3f, 0.1f, kBackZ - kFrontZ + 0.3f}, Hex(0xF4F1EA), s);

    // One side wall per expansion stage; the controller shows the current one.
    for (int i = 0; i < kWallSets; ++i) {
        GameObject* set = GameObject::Create("WallSet" + std::to_string(i), s);
        float x = kFirstSideX + kStageWidth * float(i);
        Block("SideWall", {x + 0.15f, y, (kBackZ + kFrontZ) * 0.5f}, {0.3f, kWallHeight, kBackZ - kFrontZ}, wallColour,
              set->transform());
        w.walls.push_back(set);
    }

    // The open/closed sign by the door, outside.
    w.board = GameObject::Create("Board", s);
    w.board->SetTag("Board");
    w.board->transform()->SetPosition({kFrontX - 0.6f, kFloorTop, -0.3f});
    Mesh("Post", PrimitiveMesh::Cylinder, {0.0f, 0.6f, 0.0f}, {0.08f, 1.2f, 0.08f}, Hex(0x4A4A4A), w.board->transform());
    Mesh("Sign", PrimitiveMesh::Cube, {0.0f, 1.35f, 0.0f}, {0.06f, 0.5f, 0.9f}, Hex(0xE8553D), w.board->transform());
    auto* signCol = w.board->AddComponent<BoxCollider>();
    signCol->SetSize({0.3f, 1.7f, 1.0f});
    signCol->SetCenter({0.0f, 0.85f, 0.0f});

    // The checkout counter inside the door, with the points the cash slides between.
    GameObject* counter = GameObject::Create("CheckOut", s);
    counter->transform()->SetPosition({-1.0f, kFloorTop, -2.3f});
    GameObject* desk = Block("Desk", {0.0f, 0.5f, 0.0f}, {2.4f, 1.0f, 0.8f}, Hex(0x8C5E3C), counter->transform());
    desk->SetTag("PaymentDesk");
    Mesh("Top", PrimitiveMesh::Cube, {0.0f, 1.02f, 0.0f}, {2.5f, 0.05f, 0.9f}, Hex(0x2F3B45), counter->transform());
    w.checkOut = counter->AddComponent<CheckOut>();
    w.checkOut->outlinableTable.emplace_back(desk->GetComponent<MeshRenderer>());
    w.checkOut->pointStartMoney = GameObject::Create("PointStartMoney", counter->transform());
    w.checkOut->pointStartMoney->transform()->SetLocalPosition({0.6f, 1.06f, 0.2f});
    w.checkOut->pointEndMoney = GameObject::Create("PointEndMoney", counter->transform());
    w.checkOut->pointEndMoney->transform()->SetLocalPosition({-0.6f, 1.06f, 0.0f});
    for (int i = 0; i < 4; ++i) w.checkOut->listSlotsNPC.emplace_back();

    // The catalogue terminal by the front wall.
    w.shop = GameObject::Create("Shop", s);
    w.shop->SetTag("Shop");
    w.shop->transform()->SetPosition({-3.3f, kFloorTop, 5.5f});
    Block("Stand", {0.0f, 0.55f, 0.0f}, {0.6f, 1.1f, 0.5f}, Hex(0x3A4A5A), w.shop->transform());
    Mesh("Screen", PrimitiveMesh::Cube, {0.1f, 1.35f, 0.0f}, {0.06f, 0.5f, 0.7f}, Hex(0x3FA7D6), w.shop->transform());
    auto* shopCol = w.shop->AddComponent<BoxCollider>();
    shopCol->SetSize({0.7f, 1.7f, 0.8f});
    shopCol->SetCenter({0.0f, 0.85f, 0.0f});
    w.camShop = GameObject::Create("CamShop", s);
    w.camShop->transform()->SetPosition({-2.2f, 1.5f, 5.5f});
    w.camShop->transform()->SetEulerAngles({10.0f, -90.0f, 0.0f});
    // Switched on while the catalogue is open; it outranks the player's view.
    w.camShop->AddComponent<VirtualCamera>()->SetPriority(20);
    w.camShop->SetActive(false);

    // The trash can in the corner by the door.
    GameObject* can = Block("TrashCan", {-3.3f, kFloorTop + 0.5f, -3.3f}, {0.6f, 1.0f, 0.6f}, Hex(0x59C36A), s,
                            PrimitiveMesh::Cylinder);
    can->SetTag("TrashCan");
    can->GetComponent<BoxCollider>()->SetIsTrigger(false);

    // Lamps on the ceiling.
    for (int i = 0; i < 3; ++i) {
        GameObject* lamp = GameObject::Create("Lamp" + std::to_string(i), s);
        lamp->transform()->SetPosition({float(i) * 6.0f, kFloorTop + kWallHeight - 0.2f, 2.0f});
        Mesh("Bulb", PrimitiveMesh::Sphere, {0, 0, 0}, {0.25f, 0.25f, 0.25f}, Hex(0xFFF3C4), lamp->transform());
    }
}

void BuildStreet(World& w) {
    GameObject* street = GameObject::Create("Street");
    Transform* s = street->transform();
    const Vector3 size(20.0f, 0.2f, 70.0f);
    GameObject* ground = Mesh("Pavement", PrimitiveMesh::Cube, {-14.0f, kStreetTop - 0.1f, 5.0f}, size, Hex(0xA7A9AC), s)
                             ->gameObject();
    ground->AddComponent<BoxCollider>()->SetSize(size);
    NavMeshSource::AddTo(ground, NavMeshSourceKind::Walkable, size);
    // The door step joins street and floor for walkers.
    GameObject* step = Mesh("Step", PrimitiveMesh::Cube, {-4.6f, kFloorTop - 0.1f, 1.75f}, {1.4f, 0.2f, 2.5f},
                            Hex(0x8E9196), s)->gameObject();
    step->AddComponent<BoxCollider>()->SetSize({1.4f, 0.2f, 2.5f});
    NavMeshSource::AddTo(step, NavMeshSourceKind::Walkable, {1.4f, 0.2f, 2.5f});

    // The delivery area and the ad area, painted on the pavement.
    Mesh("DeliveryArea", PrimitiveMesh::Cube, {-9.0f, kStreetTop + 0.005f, 0.0f}, {2.2f, 0.01f, 4.2f}, Hex(0xF2B134),
         s);
    Mesh("AdArea", PrimitiveMesh::Cube, {-8.3f, kStreetTop + 0.005f, -4.5f}, {1.2f, 0.01f, 3.2f}, Hex(0xAF7AC5), s);

    // Houses across the road and trees; hidden while the player is inside.
    for (int i = 0; i < 6; ++i) {
        float z = -22.0f + float(i) * 11.0f;
        GameObject* house = Block("House" + std::to_string(i), {-22.0f, 2.5f, z}, {4.0f, 5.4f, 8.0f},
                                  Hex(i % 2 ? 0xD7A98C : 0xC9B79C), s);
        w.houses.push_back(house);
        w.outdoor.push_back(house);
        GameObject* tree = GameObject::Create("Tree" + std::to_string(i), s);
        tree->transform()->SetPosition({-19.0f, kStreetTop, z + 5.0f});
        Mesh("Trunk", PrimitiveMesh::Cylinder, {0, 0.9f, 0}, {0.25f, 1.8f, 0.25f}, Hex(0x6F4E37), tree->transform());
        Mesh("Crown", PrimitiveMesh::Sphere, {0, 2.4f, 0}, {1.8f, 1.8f, 1.8f}, Hex(0x59A14F), tree->transform());
        w.outdoor.push_back(tree);
    }

    // Where walkers appear: both ends of the street.
    for (Vector3 p : {Vector3(-12.0f, kStreetTop, 30.0f), Vector3(-15.0f, kStreetTop, 30.0f),
                      Vector3(-12.0f, kStreetTop, -20.0f), Vector3(-15.0f, kStreetTop, -20.0f)}) {
        GameObject* point = GameObject::Create("SpawnPoint", s);
        point->transform()->SetPosition(p);
        w.spawnPoints.push_back(point);
    }
}

// --- templates --------------------------------------------------------------------------------

// The starter layout names box templates 38 (capybara) and 39 (chihuahua): keep those two
// there and every other type in catalogue order around them.
void OrderBoxTemplates(PoolingObj& pool) {
    auto typeOf = [](const Ref<GameObject>& t) {
        const Box* b = t ? t->GetComponent<Box>() : nullptr;
        return b && b->dataBox ? b->dataBox->goodsType : GoodsType::Null;
    };
    auto& list = pool.listBoxPref;
    auto take = [&](GoodsType type) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& t) { return typeOf(t) == type; });
        Ref<GameObject> found;
        if (it != list.end()) {
            found = *it;
            list.erase(it);
        }
        return found;
    };
    Ref<GameObject> capybara = take(GoodsType::Capybara), chihuahua = take(GoodsType::Chihuahua);
    if (!capybara || !chihuahua || list.size() < 38) {
        Log::Error("game scene: the box templates lack the starter pets; the starter cages may show wrong boxes");
        if (capybara) list.push_back(capybara);
        if (chihuahua) list.push_back(chihuahua);
        return;
    }
    list.insert(list.begin() + 38, chihuahua);
    list.insert(list.begin() + 38, capybara);
}

GameObject* BuildCrateTemplate() {
    GameObject* crate = GameObject::CreateTemplate("BoxReward");
    crate->SetTag("BoxReward");
    auto* reward = crate->AddComponent<BoxReward>();
    auto* col = crate->AddComponent<BoxCollider>();
    col->SetSize({1.0f, 0.8f, 1.0f});
    col->SetCenter({0.0f, 0.4f, 0.0f});
    reward->m_Coll = col;
    GameObject* lid = Mesh("Crate", PrimitiveMesh::Cube, {0.0f, 0.4f, 0.0f}, {1.0f, 0.8f, 1.0f}, Hex(0xC0392B),
                           crate->transform())->gameObject();
    reward->listBoxEmpty.emplace_back(lid);
    GameObject* marker = Mesh("Marker", PrimitiveMesh::Sphere, {0.0f, 1.3f, 0.0f}, {0.3f, 0.3f, 0.3f}, Hex(0xFFD166),
                              crate->transform())->gameObject();
    reward->boxVfx = marker;
    for (int i = 0; i < 3; ++i) {
        GameObject* p = GameObject::Create("Point" + std::to_string(i), crate->transform());
        p->transform()->SetLocalPosition({-0.8f + 0.8f * float(i), 0.3f, 1.2f});
        reward->listPoint.emplace_back(p);
    }
    return crate;
}

PoolingObj* BuildPool(const DataPriceGoods& catalogue) {
    auto* pool = GameObject::Create("PoolingObj")->AddComponent<PoolingObj>();
    BuildBoxTemplates(*pool, catalogue);
    OrderBoxTemplates(*pool);
    BuildGoodsTemplates(*pool, catalogue);
    BuildFixtureTemplates(*pool, catalogue);
    BuildExtraTemplates(*pool);

    // Customer bodies until the customers themselves arrive: a capsule that walks past.
    for (int i = 0; i < 3; ++i) {
        GameObject* body = GameObject::CreateTemplate("Customer" + std::to_string(i));
        Mesh("Body", PrimitiveMesh::Capsule, {0.0f, 0.9f, 0.0f}, {0.5f, 1.8f, 0.5f},
             Hex(i == 0 ? 0x3FA7D6 : i == 1 ? 0xF08A5D : 0x4ECDC4), body->transform());
        body->AddComponent<NPC>();
        pool->listNPC.emplace_back(body);
    }
    // Garbage piles.
    for (int i = 0; i < 2; ++i) {
        GameObject* pile = GameObject::CreateTemplate("Garbage" + std::to_string(i));
        pile->SetTag("Garbage");
        Mesh("Pile", PrimitiveMesh::Sphere, {0.0f, 0.05f, 0.0f}, {0.7f, 0.15f, 0.5f}, Hex(i ? 0x7D6B4F : 0x5E6B4F),
             pile->transform());
        auto* col = pile->AddComponent<BoxCollider>();
        col->SetSize({0.8f, 0.3f, 0.6f});
        col->SetIsTrigger(true);
        pile->AddComponent<Garbage>()->idGarbage = i;
        pool->listGarbage.emplace_back(pile);
    }
    // The floating money text of the HUD.
    GameObject* floating = GameObject::CreateTemplate("UIMoney");
    floating->AddComponent<UIMoney>();
    pool->listUIPref.emplace_back(floating);
    return pool;
}

// --- the HUD ----------------------------------------------------------------------------------

Button* HudButton(const std::string& name, Transform* parent, const std::string& text, Vector2 pos, Vector4 colour,
                  bool shown = true) {
    Button* b = kit::LabelButton(name, parent, text, colour, {220, 72}, 26);
    b->GetComponent<RectTransform>()->SetAnchoredPosition(pos);
    b->gameObject()->SetActive(shown);
    return b;
}

template <class T>
T* HudPanel(const std::string& name, Transform* parent) {
    Image* img = Panel(name, parent, Vector4(0.08f, 0.10f, 0.15f, 0.92f));
    img->rectTransform()->Stretch();
    img->gameObject()->SetActive(false);
    return img->gameObject()->AddComponent<T>();
}

UIInGame* BuildHud(const StoreTexts& texts, InforNewDay& day) {
    GameObject* canvas = Ui::CreateCanvas("HUD");
    Transform* root = canvas->transform();
    auto* hud = canvas->AddComponent<UIInGame>();
    hud->canvasGroup = canvas->AddComponent<CanvasGroup>();

    // Top bar: money, energy, level and the clock.
    Image* bar = Panel("TopBar", root, Vector4(0.08f, 0.10f, 0.15f, 0.80f));
    kit::Place(bar->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 90});
    Transform* b = bar->transform();
    hud->txtMoneyCurrent = Label("Money", b, "$0", 38, TextAnchor::MiddleLeft, Hex(0xFFE08A));
    kit::Place(hud->txtMoneyCurrent->gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {30, 0}, {300, 0});
    hud->txtEnergyCurrent = Label("Energy", b, "0", 34, TextAnchor::MiddleLeft, Hex(0x7CF29A));
    kit::Place(hud->txtEnergyCurrent->gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {350, 0}, {200, 0});
    hud->txtLvCurrent = Label("Level", b, "store lv1", 30, TextAnchor::MiddleLeft);
    kit::Place(hud->txtLvCurrent->gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {580, 0}, {220, 0});
    Image* expBack = Panel("ExpBar", b, Vector4(1, 1, 1, 0.15f));
    kit::Place(expBack->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {800, 0}, {260, 18});
    hud->imgFillTotalExp = Panel("Fill", expBack->transform(), Hex(0x7CF29A));
    hud->imgFillTotalExp->rectTransform()->Stretch();
    hud->imgFillTotalExp->SetFillMethod(Image::FillMethod::Horizontal);
    hud->imgFillTotalExp->SetFillAmount(0.0f);
    day.txtNewDay = Label("Day", b, "Day 1", 32, TextAnchor::MiddleRight);
    kit::Place(day.txtNewDay->gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-220, 0}, {200, 0});
    day.txtTimeCurrent = Label("Clock", b, "06:00", 36, TextAnchor::MiddleRight, Hex(0xFFE9A8));
    kit::Place(day.txtTimeCurrent->gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-30, 0}, {180, 0});
    hud->listTotalExp = {20, 45, 80, 130, 200, 290, 400, 540, 700, 900, 1150, 1450, 1800, 2200, 2700};

    // The information strip under the bar.
    Image* strip = Panel("InforStrip", root, Vector4(0.10f, 0.13f, 0.18f, 0.85f));
    kit::Place(strip->gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {1100, 70});
    day.panelInforEndDay = strip->gameObject();
    for (int i = 0; i < int(texts.inforLines.size()); ++i) {
        Text* line = Label("Line" + std::to_string(i), strip->transform(), texts.inforLines[std::size_t(i)], 26,
                           TextAnchor::MiddleLeft);
        kit::Place(line->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-110, 0}, {-260, 0});
        line->gameObject()->SetActive(false);
        day.listObjInfor.emplace_back(line->gameObject());
    }
    day.btnEndDay = kit::LabelButton("BtnEndDay", strip->transform(), "End day", Hex(0xE8553D), {200, 54}, 24);
    kit::Place(day.btnEndDay->gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {200, 54});
    Transform* staff = GameObject::Create("Staff", strip->transform())->transform();
    day.btnHireCleaner_1 = kit::LabelButton("BtnCleaner1", staff, "Cleaner", Hex(0x4ECDC4), {160, 50}, 22);
    day.btnHireCleaner_2 = kit::LabelButton("BtnCleaner2", staff, "Cleaner", Hex(0x4ECDC4), {160, 50}, 22);
    day.btnHireCleaner_3 = kit::LabelButton("BtnCleaner3", staff, "Cleaner", Hex(0x4ECDC4), {160, 50}, 22);
    day.btnHireCashier = kit::LabelButton("BtnCashier", staff, "Cashier", Hex(0x4ECDC4), {160, 50}, 22);
    staff->gameObject()->SetActive(false);
    strip->gameObject()->SetActive(false);

    // The boosts and the hire prompt, shown by the day clock.
    hud->btnX2Speed = HudButton("BtnX2Speed", root, "x2 speed", {-820, 260}, Hex(0xF2B134), false);
    Label("AdBadge", hud->btnX2Speed->transform(), "AD", 18, TextAnchor::UpperRight);
    Label("FreeBadge", hud->btnX2Speed->transform(), "FREE", 18, TextAnchor::UpperRight);
    hud->btnCustomer = HudButton("BtnCustomer", root, "x2 customers", {-820, 170}, Hex(0xF2B134), false);
    GameObject* salePerson = Ui::CreateElement("SalePerson", root);
    hud->btnHireCashier = HudButton("BtnHireCashier", salePerson->transform(), "Hire cashier", {-820, 80},
                                    Hex(0x4ECDC4));
    Label("AdBadge", hud->btnHireCashier->transform(), "AD", 18, TextAnchor::UpperRight);
    Label("FreeBadge", hud->btnHireCashier->transform(), "FREE", 18, TextAnchor::UpperRight);
    salePerson->SetActive(false);
    hud->salePerson = salePerson;
    GameObject* breakTime = Panel("BreakTime", root, Vector4(0.1f, 0.1f, 0.1f, 0.8f))->gameObject();
    kit::Place(breakTime, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {420, 70});
    hud->txtBreakTime = Label("Count", breakTime->transform(), "4", 30, TextAnchor::MiddleCenter);
    hud->txtBreakTime->rectTransform()->Stretch();
    breakTime->SetActive(false);
    hud->objBreakTime = breakTime;

    // Where the floating money and the toasts appear.
    GameObject* money = Ui::CreateElement("PointSpawnMoney", root);
    kit::Place(money, {0, 1}, {0, 1}, {0, 1}, {60, -110}, {10, 10});
    hud->pointSpawnMoney = money->transform();

    // The on-screen controls, the catalogue and the delivery widget.
    BuildHudControls(root, *hud);
    hud->panelShop = BuildShopPanel(root);
    BuildDeliveryTime(root);

    // Panels still to come stand as inactive objects, so the registry is complete.
    hud->panelEndDay = HudPanel<PanelEndDay>("PanelEndDay", root);
    hud->panelLevelUp = HudPanel<PanelLevelUp>("PanelLevelUp", root);
    hud->panelHireCashier = HudPanel<PanelHireCashier>("PanelHireCashier", root);
    hud->panelService = HudPanel<PanelService>("PanelService", root);
    hud->panelWelcomePack = HudPanel<PanelWelcomePack>("PanelWelcomePack", root);

    GameObject* tutGo = Ui::CreateElement("Tutorial", root);
    tutGo->GetComponent<RectTransform>()->Stretch();
    auto* tutorial = tutGo->AddComponent<Tutorial>();
    hud->tutorial = tutorial;
    return hud;
}

// --- managers ---------------------------------------------------------------------------------

template <class T>
T* Inactive(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
    go->SetActive(false);
    return go->AddComponent<T>();
}

void BuildAudio() {
    GameObject* go = GameObject::Create("MusicController");
    auto* music = go->AddComponent<MusicController>();
    auto source = [&](const std::string& name, const char* clip, bool loop) {
        auto* s = GameObject::Create(name, go->transform())->AddComponent<AudioSource>();
        if (clip) s->SetClip(AudioClips::Get(clip));
        s->SetLoop(loop);
        s->SetPlayOnAwake(loop);
        return s;
    };
    music->aus_BGInStore = source("BGInStore", "bgInStore", true);
    music->aus_BGInStreet = source("BGInStreet", "bgInStreet", true);
    music->aus = source("Sound", nullptr, false);
    music->aus_player = source("PlayerSound", nullptr, false);
}

void Build(Scene& scene) {
    GameController::ApplyStartOrder(scene);
    RegisterNames();
    BuildLight();

    StoreTexts texts = StoreTexts::Load(StoreTexts::DefaultPath());

    auto catalogue = std::make_shared<DataPriceGoods>();
    if (!catalogue->LoadFromFile(DataPriceGoods::DefaultPath()))
        Log::Error("game scene: the goods catalogue did not load; the store has nothing to sell");

    // The managers; their start order is the scene's, not this creation order.
    auto* sky = GameObject::Create("Sky")->AddComponent<Sky>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50.0f, 30.0f, 0.0f});
    sky->light = sun->AddComponent<Light>();
    auto* day = GameObject::Create("InforNewDay")->AddComponent<InforNewDay>();

    GameObject* gcGo = GameObject::Create("GameController");
    gcGo->SetTag(Tags::kGameController);
    auto* gc = gcGo->AddComponent<GameController>();
    gc->dataPriceGoods = catalogue;
    gc->listTxtInfor = texts.toasts;
    gc->layerMaskGround = LayerMask::GetMask({"Ground"});

    World world;
    BuildStore(world);
    BuildStreet(world);
    gc->board = world.board;
    gc->shop = world.shop;
    gc->camShop = world.camShop;
    for (GameObject* wall : world.walls) gc->listWall.emplace_back(wall);
    for (GameObject* o : world.outdoor) gc->lisObjInMap.emplace_back(o);
    for (GameObject* h : world.houses) gc->listHouse.emplace_back(h);
    for (GameObject* p : world.spawnPoints) gc->listPointSpawnNPC.emplace_back(p);
    gc->boxRewardPref = BuildCrateTemplate();
    BuildEmojiTemplates(*gc);

    // Staff and visitors wait inactive until hired or due.
    gc->npcSalesperson = Inactive<NPCSalesperson>("Salesperson");
    gc->npcCleaningStaff = Inactive<NPCCleaningStaff>("CleaningStaff");
    gc->npcMascot = Inactive<NPCMascot>("Mascot");
    gc->npcGift = Inactive<NPCGift>("NPCGift");
    gc->storeEmployee = Inactive<StoreEmployee>("StoreEmployees");
    gc->valiMoney1 = Inactive<valiMoney>("ValiMoney1");
    gc->valiMoney2 = Inactive<valiMoney>("ValiMoney2");

    GameObject::Create("DataInGame")->AddComponent<DataInGame>();
    BuildPool(*catalogue);
    BuildAudio();

    CharacterControl* player = BuildPlayer({-1.5f, kFloorTop, 1.75f}, 90.0f);
    if (Camera* cam = Camera::main()) gc->camMain = cam;
    (void)player;

    BuildHud(texts, *day);
}

} // namespace

void RegisterFurlaneScene2() { SceneManager::Register(SplashScene::kGameScene, Build); }

} // namespace scenes
