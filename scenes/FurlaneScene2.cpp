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
#include "engine/PlayerPrefs.h"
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
#include "game/ui/valiMoney.h"
#include "game/world/Box.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/Garbage.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"
#include "game/world/PoolingObj.h"
#include "game/world/Sky.h"
#include "game/world/StoreSign.h"
#include "game/world/TrashCan.h"
#include "scenes/CheckoutBuilder.h"
#include "scenes/CleanerBuilder.h"
#include "scenes/CustomerTemplates.h"
#include "scenes/FixtureTemplates.h"
#include "scenes/GiftPanelsBuilder.h"
#include "scenes/HudBuilder.h"
#include "scenes/PetCareTemplates.h"
#include "scenes/PlayerBuilder.h"
#include "scenes/RewardCrateBuilder.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/ShopBuilder.h"
#include "scenes/StaffBuilder.h"
#include "scenes/VisitorsBuilder.h"
#include "scenes/StorePreload.h"
#include "scenes/StoreTexts.h"
#include "scenes/TutorialBuilder.h"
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
    std::vector<MeshRenderer*> city; // fronts whose windows light up at night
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
    MeshRenderer* floor =
        kit::Textured(Mesh("Floor", PrimitiveMesh::Cube, floorCentre, floorSize, Hex(0xE4DDD2), s), "Tex_Tiles", 2.0f);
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
    // Walls wear the trim over their full height: skirting at the floor, panels to the rail.
    auto wall = [&](const std::string& name, Vector3 centre, Vector3 size, Vector4 colour, Transform* parent) {
        GameObject* go = Block(name, centre, size, colour, parent);
        kit::Textured(go->GetComponent<MeshRenderer>(), "Tex_WallTrim", kWallHeight);
        return go;
    };
    wall("BackWall", {(farX + kFrontX) * 0.5f, y, kBackZ + 0.15f}, {farX - kFrontX + 0.3f, kWallHeight, 0.3f},
         wallColour, s);
    wall("SouthWall", {(farX + kFrontX) * 0.5f, y, kFrontZ - 0.15f}, {farX - kFrontX + 0.3f, kWallHeight, 0.3f},
         wallColour, s);
    // The front wall leaves the door open at z 0.5 to 3.
    wall("FrontWallSouth", {kFrontX - 0.15f, y, (kFrontZ + 0.5f) * 0.5f}, {0.3f, kWallHeight, 0.5f - kFrontZ},
         frontColour, s);
    wall("FrontWallNorth", {kFrontX - 0.15f, y, (3.0f + kBackZ) * 0.5f}, {0.3f, kWallHeight, kBackZ - 3.0f},
         frontColour, s);
    Mesh("Lintel", PrimitiveMesh::Cube, {kFrontX - 0.15f, kFloorTop + 3.0f, 1.75f}, {0.3f, 1.2f, 2.5f}, frontColour, s);
    // The door frame, so the opening reads as a door.
    for (float z : {0.5f, 3.0f})
        Mesh("DoorFrame", PrimitiveMesh::Cube, {kFrontX - 0.15f, kFloorTop + 1.2f, z}, {0.36f, 2.4f, 0.1f}, Hex(0x6B4F3A), s);
    Mesh("DoorHead", PrimitiveMesh::Cube, {kFrontX - 0.15f, kFloorTop + 2.42f, 1.75f}, {0.36f, 0.08f, 2.6f},
         Hex(0x6B4F3A), s);
    // The mat lies on the floor with a thickness of its own: no face of it shares the floor's plane.
    Mesh("DoorMat", PrimitiveMesh::Cube, {kFrontX + 0.6f, kFloorTop + 0.012f, 1.75f}, {1.0f, 0.02f, 2.2f},
         Hex(0x6F4E37), s);

    kit::Textured(Mesh("Ceiling", PrimitiveMesh::Cube,
                       {(farX + kFrontX) * 0.5f, kFloorTop + kWallHeight + 0.05f, (kBackZ + kFrontZ) * 0.5f},
                       {farX - kFrontX + 0.3f, 0.1f, kBackZ - kFrontZ + 0.3f}, Hex(0xF4F1EA), s),
                  "Tex_Ceiling", 1.2f);

    // One side wall per expansion stage; the controller shows the current one. The stored one
    // stands from the start, so a navigation bake made while the scene wakes sees the store's
    // real walls, not all four.
    const int stage = PlayerPrefs::GetInt("SaveExpansionStore", 0);
    for (int i = 0; i < kWallSets; ++i) {
        GameObject* set = GameObject::Create("WallSet" + std::to_string(i), s);
        float x = kFirstSideX + kStageWidth * float(i);
        wall("SideWall", {x + 0.15f, y, (kBackZ + kFrontZ) * 0.5f}, {0.3f, kWallHeight, kBackZ - kFrontZ}, wallColour,
             set->transform());
        set->SetActive(i == stage);
        w.walls.push_back(set);
    }

    // The open/closed sign by the door, outside.
    w.board = GameObject::Create("Board", s);
    w.board->SetTag("Board");
    // Clear of the front wall whichever way it turns.
    w.board->transform()->SetPosition({kFrontX - 0.9f, kFloorTop, -0.3f});
    // The post ends inside the board and is thinner than it, so it never shows through a face.
    Mesh("Post", PrimitiveMesh::Cylinder, {0.0f, 0.6f, 0.0f}, {0.06f, 1.2f, 0.06f}, Hex(0x4A4A4A), w.board->transform())
        ->material.castShadow = true;
    Mesh("Foot", PrimitiveMesh::Cylinder, {0.0f, 0.02f, 0.0f}, {0.4f, 0.04f, 0.4f}, Hex(0x4A4A4A), w.board->transform());
    MeshRenderer* signBoard =
        Mesh("Sign", PrimitiveMesh::Cube, {0.0f, 1.35f, 0.0f}, {0.1f, 0.5f, 0.9f}, Hex(0xE8553D), w.board->transform());
    Mesh("Frame", PrimitiveMesh::Cube, {0.0f, 1.35f, 0.0f}, {0.09f, 0.56f, 0.96f}, Hex(0xF4F1EA), w.board->transform());
    auto* sign = w.board->AddComponent<StoreSign>();
    sign->board = signBoard;
    // The word on both faces, so it reads the same from the street and from the door.
    for (float side : {-1.0f, 1.0f}) {
        GameObject* face = kit::WorldCanvas("Face", {0.052f * side, 1.35f, 0.0f}, {86, 44}, w.board->transform());
        face->transform()->SetLocalEulerAngles({0.0f, side > 0 ? -90.0f : 90.0f, 0.0f});
        Text* word = Label("Word", face->transform(), std::string(StoreSign::kClosed), 15, TextAnchor::MiddleCenter);
        word->SetBold(true);
        word->SetWrap(false);
        word->rectTransform()->Stretch();
        sign->faces.emplace_back(word);
    }
    auto* signCol = w.board->AddComponent<BoxCollider>();
    signCol->SetSize({0.3f, 1.7f, 1.0f});
    signCol->SetCenter({0.0f, 0.85f, 0.0f});

    // The checkout counter inside the door, with the points the cash slides between.
    GameObject* counter = GameObject::Create("CheckOut", s);
    counter->transform()->SetPosition({-1.0f, kFloorTop, -2.3f});
    GameObject* desk = Block("Desk", {0.0f, 0.5f, 0.0f}, {2.4f, 1.0f, 0.8f}, Hex(0x8C5E3C), counter->transform());
    desk->SetTag("PaymentDesk");
    kit::Textured(desk->GetComponent<MeshRenderer>(), "Tex_Wood", 1.0f)->material.castShadow = true;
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
    Block("Stand", {0.0f, 0.55f, 0.0f}, {0.6f, 1.1f, 0.5f}, Hex(0x3A4A5A), w.shop->transform())
        ->GetComponent<MeshRenderer>()
        ->material.castShadow = true;
    MeshRenderer* screen =
        Mesh("Screen", PrimitiveMesh::Cube, {0.1f, 1.35f, 0.0f}, {0.06f, 0.5f, 0.7f}, Hex(0x1E2A38), w.shop->transform());
    screen->material.emission = true;
    screen->material.emissionColor = Hex(0x10324A);
    GameObject* screenText = kit::WorldCanvas("ScreenText", {0.135f, 1.35f, 0.0f}, {64, 44}, w.shop->transform());
    screenText->transform()->SetLocalEulerAngles({0.0f, -90.0f, 0.0f});
    Text* shopWord = Label("Word", screenText->transform(), "<b>SHOP</b>\n<size=9>orders</size>", 16,
                           TextAnchor::MiddleCenter, Hex(0x7FD8FF));
    shopWord->rectTransform()->Stretch();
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
    can->GetComponent<MeshRenderer>()->material.castShadow = true;
    can->GetComponent<BoxCollider>()->SetIsTrigger(false);
    can->AddComponent<TrashCan>(); // a box thrown at it goes in, not past it

    // Lamps on the ceiling.
    for (int i = 0; i < 3; ++i) {
        GameObject* lamp = GameObject::Create("Lamp" + std::to_string(i), s);
        lamp->transform()->SetPosition({float(i) * 6.0f, kFloorTop + kWallHeight - 0.2f, 2.0f});
        Mesh("Shade", PrimitiveMesh::Cone, {0, 0.12f, 0}, {0.6f, 0.25f, 0.6f}, Hex(0x37474F), lamp->transform());
        MeshRenderer* bulb =
            Mesh("Bulb", PrimitiveMesh::Sphere, {0, 0, 0}, {0.25f, 0.25f, 0.25f}, Hex(0xFFF3C4), lamp->transform());
        bulb->material.emission = true;
        bulb->material.emissionColor = Hex(0xFFE9A0);
    }
}

// Ground to the horizon and the town around the block, so no view ends in the void. Seen only
// from afar: no colliders but the ground's, which keeps whatever leaves the pavement on it.
void BuildSurroundings(World& w) {
    GameObject* town = GameObject::Create("Surroundings");
    Transform* t = town->transform();
    constexpr float kGroundTop = kStreetTop - 0.03f;
    const Vector3 groundSize(700.0f, 0.2f, 700.0f);
    MeshRenderer* grass = kit::Textured(Mesh("Ground", PrimitiveMesh::Plane, {0.0f, kGroundTop, 0.0f},
                                             {groundSize.x, 0.0f, groundSize.z}, Hex(0x7DAF5E), t),
                                        "Tex_Grass", 3.0f);
    auto* groundCol = grass->gameObject()->AddComponent<BoxCollider>();
    groundCol->SetSize(groundSize);
    groundCol->SetCenter({0.0f, -groundSize.y * 0.5f, 0.0f});
    // A road across the far side of the street and one behind the block.
    Mesh("Road", PrimitiveMesh::Cube, {-31.0f, kGroundTop + 0.01f, 0.0f}, {12.0f, 0.02f, 700.0f}, Hex(0x4A4D52), t);
    Mesh("RoadBack", PrimitiveMesh::Cube, {48.0f, kGroundTop + 0.01f, 0.0f}, {12.0f, 0.02f, 700.0f}, Hex(0x4A4D52), t);
    for (int i = -30; i <= 30; ++i) {
        Mesh("Line", PrimitiveMesh::Cube, {-31.0f, kGroundTop + 0.025f, float(i) * 10.0f}, {0.25f, 0.01f, 4.0f},
             Hex(0xE8E4D8), t);
    }

    // Blocks of the town, taller further out; their fronts light up at night.
    struct Building {
        Vector3 at;
        Vector3 size;
        unsigned colour;
    };
    std::vector<Building> blocks;
    const unsigned colours[] = {0xC9B79C, 0xB8C4CC, 0xD7A98C, 0xA9B3A0, 0xD9CFC1, 0x9FA9B8};
    int n = 0;
    auto row = [&](Vector3 from, Vector3 step, int count, float height) {
        for (int i = 0; i < count; ++i, ++n) {
            const float h = height + 6.0f * kit::Noise(n, 1, 77) * 2.0f;
            const float wide = 9.0f + 5.0f * kit::Noise(n, 2, 77);
            blocks.push_back({from + step * float(i), {wide, h, wide}, colours[std::size_t(n) % 6]});
        }
    };
    row({-46.0f, 0.0f, -70.0f}, {0.0f, 0.0f, 15.0f}, 10, 14.0f); // across the road
    row({-64.0f, 0.0f, -62.0f}, {0.0f, 0.0f, 18.0f}, 8, 24.0f);  // behind those
    row({64.0f, 0.0f, -70.0f}, {0.0f, 0.0f, 15.0f}, 10, 16.0f);  // behind the store
    row({-30.0f, 0.0f, 62.0f}, {15.0f, 0.0f, 0.0f}, 7, 12.0f);   // north
    row({-30.0f, 0.0f, -52.0f}, {15.0f, 0.0f, 0.0f}, 7, 12.0f);  // south
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Building& b = blocks[i];
        MeshRenderer* r = Mesh("Block" + std::to_string(i), PrimitiveMesh::Cube,
                               {b.at.x, kGroundTop + b.size.y * 0.5f, b.at.z}, b.size, Hex(b.colour), t);
        kit::Textured(r, "Tex_Facade", 6.0f);
        w.city.push_back(r);
        Mesh("Roof", PrimitiveMesh::Cube, {0.0f, b.size.y * 0.5f + 0.15f, 0.0f}, {b.size.x + 0.4f, 0.3f, b.size.z + 0.4f},
             Hex(0x5E6066), r->transform());
    }
    // Trees along the store's sides and back.
    for (int i = 0; i < 10; ++i) {
        const float x = -2.0f + float(i) * 4.2f;
        for (float z : {-7.5f, 11.5f}) {
            GameObject* tree = GameObject::Create("Tree", t);
            tree->transform()->SetPosition({x, kGroundTop, z});
            Mesh("Trunk", PrimitiveMesh::Cylinder, {0, 0.9f, 0}, {0.25f, 1.8f, 0.25f}, Hex(0x6F4E37), tree->transform())
                ->material.castShadow = true;
            Mesh("Crown", PrimitiveMesh::Sphere, {0, 2.5f, 0}, {2.0f, 2.0f, 2.0f}, Hex(i % 2 ? 0x59A14F : 0x4E9447),
                 tree->transform())
                ->material.castShadow = true;
        }
    }
}

void BuildStreet(World& w) {
    GameObject* street = GameObject::Create("Street");
    Transform* s = street->transform();
    const Vector3 size(20.0f, 0.2f, 70.0f);
    GameObject* ground = kit::Textured(Mesh("Pavement", PrimitiveMesh::Cube, {-14.0f, kStreetTop - 0.1f, 5.0f}, size,
                                            Hex(0xB4B6B8), s),
                                       "Tex_Paving", 2.0f)
                             ->gameObject();
    ground->AddComponent<BoxCollider>()->SetSize(size);
    NavMeshSource::AddTo(ground, NavMeshSourceKind::Walkable, size);
    // The door step joins street and floor for walkers.
    // It stops at the wall's outer face: inside, the floor is the only surface.
    const Vector3 stepSize(1.3f, 0.2f, 2.5f);
    GameObject* step = Mesh("Step", PrimitiveMesh::Cube, {kFrontX - 0.3f - stepSize.x * 0.5f, kFloorTop - 0.1f, 1.75f},
                            stepSize, Hex(0x8E9196), s)->gameObject();
    step->AddComponent<BoxCollider>()->SetSize(stepSize);
    NavMeshSource::AddTo(step, NavMeshSourceKind::Walkable, stepSize);

    // The delivery area and the ad area, painted on the pavement.
    Mesh("DeliveryArea", PrimitiveMesh::Cube, {-9.0f, kStreetTop + 0.008f, 0.0f}, {2.2f, 0.016f, 4.2f}, Hex(0xF2B134),
         s);
    Mesh("AdArea", PrimitiveMesh::Cube, {-8.3f, kStreetTop + 0.008f, -4.5f}, {1.2f, 0.016f, 3.2f}, Hex(0xAF7AC5), s);

    // Houses across the road and trees; hidden while the player is inside.
    for (int i = 0; i < 6; ++i) {
        float z = -22.0f + float(i) * 11.0f;
        GameObject* house = Block("House" + std::to_string(i), {-22.0f, 2.5f, z}, {4.0f, 5.4f, 8.0f},
                                  Hex(i % 2 ? 0xD7A98C : 0xC9B79C), s);
        w.city.push_back(kit::Textured(house->GetComponent<MeshRenderer>(), "Tex_Facade", 2.7f));
        // The house is hidden while the player is inside, and the store's navigation is baked again
        // then too (an expansion): its footprint stands apart, so every bake keeps it.
        house->GetComponent<NavMeshSource>()->SetEnabled(false);
        GameObject* footprint = GameObject::Create("HouseFootprint" + std::to_string(i), s);
        footprint->transform()->SetPosition(house->transform()->position());
        NavMeshSource::AddTo(footprint, NavMeshSourceKind::Blocking, {4.0f, 5.4f, 8.0f});
        Mesh("Roof", PrimitiveMesh::Cube, {0.0f, 2.8f, 0.0f}, {4.3f, 0.25f, 8.3f}, Hex(0x7A5C4E), house->transform());
        w.houses.push_back(house);
        w.outdoor.push_back(house);
        GameObject* tree = GameObject::Create("Tree" + std::to_string(i), s);
        tree->transform()->SetPosition({-19.0f, kStreetTop, z + 5.0f});
        Mesh("Trunk", PrimitiveMesh::Cylinder, {0, 0.9f, 0}, {0.25f, 1.8f, 0.25f}, Hex(0x6F4E37), tree->transform())
            ->material.castShadow = true;
        Mesh("Crown", PrimitiveMesh::Sphere, {0, 2.4f, 0}, {1.8f, 1.8f, 1.8f}, Hex(0x59A14F), tree->transform())
            ->material.castShadow = true;
        w.outdoor.push_back(tree);
    }

    BuildSurroundings(w);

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

PoolingObj* BuildPool(const DataPriceGoods& catalogue) {
    auto* pool = GameObject::Create("PoolingObj")->AddComponent<PoolingObj>();
    BuildBoxTemplates(*pool, catalogue);
    OrderBoxTemplates(*pool);
    BuildGoodsTemplates(*pool, catalogue);
    BuildFixtureTemplates(*pool, catalogue);
    BuildExtraTemplates(*pool);

    BuildCustomerTemplates(*pool);
    BuildGarbageTemplates(*pool);
    BuildExcrementTemplates(*pool);
    // The floating money text of the HUD.
    pool->listUIPref.emplace_back(MakeFloatingMoneyTemplate());
    return pool;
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
    // Figures parsed and images painted on other threads while the program started.
    const bool painted = AwaitPreload();
    GameController::ApplyStartOrder(scene);
    RegisterNames();
    if (!painted) kit::RegisterSprites();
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
    for (MeshRenderer* front : world.city) {
        // Lit windows after dusk: the sky switches the glow, the facade's alpha keeps it to the windows.
        front->material.emissionColor = Hex(0xFFD58A);
        sky->materialCity.emplace_back(front);
    }
    gc->board = world.board;
    gc->shop = world.shop;
    gc->camShop = world.camShop;
    for (GameObject* wall : world.walls) gc->listWall.emplace_back(wall);
    for (GameObject* o : world.outdoor) gc->lisObjInMap.emplace_back(o);
    for (GameObject* h : world.houses) gc->listHouse.emplace_back(h);
    for (GameObject* p : world.spawnPoints) gc->listPointSpawnNPC.emplace_back(p);
    gc->boxRewardPref = BuildRewardCrateTemplate();
    BuildEmojiTemplates(*gc);

    // Staff and visitors wait inactive until hired or due.
    gc->npcSalesperson = Inactive<NPCSalesperson>("Salesperson");
    BuildCashier(*gc);
    gc->npcCleaningStaff = Inactive<NPCCleaningStaff>("CleaningStaff");
    BuildCleaner(*gc);
    gc->npcMascot = Inactive<NPCMascot>("Mascot");
    gc->npcGift = Inactive<NPCGift>("NPCGift");
    BuildVisitors(*gc);
    gc->storeEmployee = Inactive<StoreEmployee>("StoreEmployees");
    gc->valiMoney1 = Inactive<valiMoney>("ValiMoney1");
    gc->valiMoney2 = Inactive<valiMoney>("ValiMoney2");
    BuildSuitcases(*gc);

    GameObject::Create("DataInGame")->AddComponent<DataInGame>();
    BuildPool(*catalogue);
    BuildAudio();

    CharacterControl* player = BuildPlayer({-1.5f, kFloorTop, 1.75f}, 90.0f);
    // Cameras enter the main-camera registry only once awake, so the builder takes it by its tag.
    if (GameObject* camGo = GameObject::FindWithTag(Tags::kMainCamera)) gc->camMain = camGo->GetComponent<Camera>();
    (void)player;

    BuildCheckout(*world.checkOut, *BuildHud(texts, *day));
    MatchExpansionsToWalls(int(world.walls.size()));
    BuildTutorial(*gc);
}

} // namespace

void RegisterFurlaneScene2() { SceneManager::Register(SplashScene::kGameScene, Build); }

} // namespace scenes
