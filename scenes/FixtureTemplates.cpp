/*
 * Builds the pool's fixture templates from a fixed table of kinds and the goods catalogue. Each
 * table row becomes one template: a root with its collider, navigation obstacle and five body
 * panels, then one compartment per column and level, then the places customers stand. Every
 * compartment prepares a set of slot points for each goods type it may hold, spread over its board
 * by the shared layout function. Tags and the layer are registered before the first template is
 * built, because the builders set them by name.
 */
#include "scenes/FixtureTemplates.h"

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/StaticBatch.h"
#include "engine/Transform.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/HandUpdate.h"
#include "game/world/PoolingObj.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "scenes/PetCareTemplates.h"
#include "scenes/SceneKit.h"
#include "scenes/WorldTemplates.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Mesh;

// One row describes a whole fixture. Columns times levels gives its compartments (the double dry
// rack has 2 x 3 = 6), and columns also sets how many customers can stand in front.
struct FixtureKind {
    GoodsType goodsType;
    TypeShelves family;
    int columns;
    int levels;
    Vector3 size; // width, height, depth in metres
    unsigned colour;
    const char* texture; // empty: painted
};

// Index = the fixture template a fixture box opens into.
const FixtureKind kKinds[] = {
    // Dark walnut racks stand out from the pale tiled floor.
    {GoodsType::SingleDryRack, TypeShelves::DryRack, 1, 3, {1.3f, 1.9f, 0.6f}, 0x8A5A3B, "Tex_Wood"},
    {GoodsType::DoubleDryRack, TypeShelves::DryRack, 2, 3, {2.5f, 1.9f, 0.6f}, 0x7A4E33, "Tex_Wood"},
    {GoodsType::SingleDoorFridge, TypeShelves::Fridge, 1, 3, {1.0f, 2.0f, 0.7f}, 0xDDE8F0, ""},
    {GoodsType::DoubleDoorFridge, TypeShelves::Fridge, 2, 3, {1.9f, 2.0f, 0.7f}, 0xCFE0EC, ""},
    {GoodsType::Cage_1, TypeShelves::Cage, 1, 1, {1.1f, 1.1f, 0.9f}, 0x5E9C86, ""},
    {GoodsType::Cage_2, TypeShelves::Cage, 2, 1, {2.2f, 1.1f, 0.9f}, 0x4F8F7A, ""},
    {GoodsType::Freeze, TypeShelves::Freezer, 2, 1, {1.8f, 0.9f, 0.8f}, 0xE6EEF5, ""},
};

// Every part of a fixture wears it (placing swaps all parts at once), so every part grounds it.
Material Coloured(Vector4 c, const char* texture = "") {
    Material m;
    m.color = c;
    m.texture = texture;
    // The first character is read to tell textured from painted, so the texture may be empty but
    // must not be null.
    m.textureTile = *texture ? 1.0f : 0.0f;
    m.castShadow = true;
    return m;
}

} // namespace

std::vector<Vector3> SlotLayout(int count, Vector2 board, Vector3 unit, float gap) {
    std::vector<Vector3> points;
    if (count <= 0) return points;
    const float pitchX = unit.x + gap, pitchZ = unit.z + gap;
    // A gap is added to the board because n units need only n - 1 gaps: on 1.1 m, units of 0.3 m
    // with 0.05 m between give 1.15 / 0.35, so 3 fit. The floor of one keeps the division below
    // valid when a unit is wider than the board.
    const int maxAcross = std::max(1, int(std::floor((board.x + gap) / pitchX)));
    const int maxRows = std::max(1, int(std::floor((board.y + gap) / pitchZ)));
    const int rows = (count + maxAcross - 1) / maxAcross;
    // Too many rows are only reported. All the points are still returned, the outer ones past the
    // board's edges, so the caller gets exactly the count it asked for.
    if (rows > maxRows)
        Log::Error(Str("fixture: ", count, " units of ", unit.x, " x ", unit.z, " m do not fit side by side on a ",
                       board.x, " x ", board.y, " m board"));
    // Spreads the units evenly instead of filling the front row first: 5 units with room for 4
    // across need 2 rows, which become 3 and 2 rather than 4 and 1. A short last row keeps the
    // columns of the full ones and is not centred on its own.
    const int across = (count + rows - 1) / rows;
    for (int i = 0; i < count; ++i) {
        const int col = i % across, row = i / across;
        // Front (+z, by the price tag) to back.
        points.emplace_back((float(col) - float(across - 1) * 0.5f) * pitchX, 0.0f,
                            (float(rows - 1) * 0.5f - float(row)) * pitchZ);
    }
    return points;
}

namespace {

// Slot points for `count` units side by side on the compartment's board, filled front to back.
void LayOut(GoodsLocation& layout, Transform* rack, int count, Vector3 cell, Vector3 unit) {
    const std::vector<Vector3> points = SlotLayout(count, Vector2(cell.x, cell.z), unit, kGoodsGap);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Slot names start from 0 again for every goods type under the same rack, so a slot is
        // identified by its place in listPoint, not by its name.
        GameObject* point = GameObject::Create("Slot" + std::to_string(i), rack);
        point->transform()->SetLocalPosition(points[i]);
        layout.listPoint.emplace_back(point);
    }
}

void BuildRack(Shelves& shelves, const FixtureKind& kind, const DataPriceGoods& catalogue, int column, int level,
               Transform* root) {
    // Inner size of one compartment, less a margin for the panels. The double dry rack gives 2.5 /
    // 2 - 0.08 = 1.17 m wide and 0.6 - 0.1 = 0.5 m deep.
    const Vector3 cell(kind.size.x / float(kind.columns) - 0.08f, kind.size.y / float(kind.levels) - 0.1f,
                       kind.size.z - 0.1f);
    // Centre of the column measured from the fixture's middle: two columns over 2.5 m stand at
    // -0.625 and 0.625.
    const float x = (float(column) + 0.5f) / float(kind.columns) * kind.size.x - kind.size.x * 0.5f;
    const float floorY = 0.12f + float(level) * (kind.size.y / float(kind.levels));

    GameObject* go = GameObject::Create("Rack" + std::to_string(level * kind.columns + column), root);
    go->SetTag("Rack");
    go->transform()->SetLocalPosition({x, floorY, 0.0f});
    // Only the front half: the fixture's own collider behind it answers the aim elsewhere.
    auto* col = go->AddComponent<BoxCollider>();
    col->SetSize({cell.x, cell.y, cell.z * 0.5f});
    // With a cell 0.5 m deep this spans z 0.02 to 0.27, just clear of the body collider, which
    // ends at z 0.
    col->SetCenter({0.0f, cell.y * 0.5f, cell.z * 0.25f + 0.02f});
    // Centred half its thickness down, so its top lies at the compartment's y 0, where the slot
    // points are.
    MeshRenderer* board = Mesh("Board", PrimitiveMesh::Cube, {0.0f, -0.02f, 0.0f}, {cell.x, 0.04f, cell.z},
                               Hex(kind.colour) * Vector4(1.25f, 1.25f, 1.25f, 1.0f), go->transform());
    if (*kind.texture) kit::Textured(board, kind.texture, 1.0f);

    auto* rack = go->AddComponent<Rack>();
    go->AddComponent<StaticBatch>(); // the goods standing on it are drawn as one
    rack->shelves = &shelves;
    // The level alone, so compartments side by side share an index; the object's name carries the
    // unique number.
    rack->index = level;
    for (const auto& row : catalogue.priceGoods) {
        // Rows without market data are dropped here, which lets the quantity be read further down
        // without another check.
        if (!row.priceMarket || row.priceMarket->typeShelves != kind.family) continue;
        // The catalogue lists fixtures as well as goods. This check and the two after it keep
        // fixtures from being offered as stock on a shelf of their own family.
        if (row.goodsType == kind.goodsType) continue;
        bool pet = kind.family == TypeShelves::Cage;
        if (pet && (row.goodsType == GoodsType::Cage_1 || row.goodsType == GoodsType::Cage_2)) continue;
        if (!pet && (row.goodsType == GoodsType::SingleDryRack || row.goodsType == GoodsType::DoubleDryRack ||
                     row.goodsType == GoodsType::SingleDoorFridge || row.goodsType == GoodsType::DoubleDoorFridge))
            continue;
        GoodsLocation layout;
        layout.goodsType = row.goodsType;
        // Each goods type gets its own points over the same board, as alternatives to one another.
        // A cage holds one pet whatever the quantity says, and a quantity of zero still yields one
        // slot.
        LayOut(layout, go->transform(), pet ? 1 : std::max(1, row.priceMarket->quantity), cell,
               pet ? kPetSize : kGoodsUnitSize);
        rack->listGoodsLocation.push_back(std::move(layout));
    }

    // The price tag on the front edge.
    GameObject* tagGo = GameObject::Create("PriceTag", go->transform());
    tagGo->SetTag("BoxPrice");
    // The tag's collider reaches about 3 cm further forward than the compartment's, so an aim from
    // the front meets the tag first.
    tagGo->transform()->SetLocalPosition({0.0f, 0.02f, cell.z * 0.5f + 0.03f});
    auto* tagCol = tagGo->AddComponent<BoxCollider>();
    tagCol->SetSize({0.3f, 0.1f, 0.04f});
    auto* tagMesh = Mesh("Card", PrimitiveMesh::Cube, {0.0f, 0.0f, 0.0f}, {0.28f, 0.09f, 0.01f}, Hex(0xFFF6D8),
                         tagGo->transform());
    // A little glow of its own keeps the card light and the price readable in a dim corner.
    tagMesh->material.emission = true;
    tagMesh->material.emissionColor = Hex(0x6A6656);
    // The card's front face is at 0.005, so the canvas at 0.011 floats clear of it and the two
    // never share a plane.
    GameObject* canvas = kit::WorldCanvas("Canvas", {0.0f, 0.0f, 0.011f}, {28, 9}, tagGo->transform());
    canvas->transform()->SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    Text* text = kit::Label("Price", canvas->transform(), "", 7, TextAnchor::MiddleCenter, Hex(0x24313D));
    text->rectTransform()->Stretch();
    auto* tag = tagGo->AddComponent<PriceOnShelf>();
    tag->outlinable = tagMesh;
    tag->txtProductPrice = text;
    // Tag and rack point at each other, so both links must be set together.
    tag->rack = rack;
    rack->priceOnShelf = tag;

    // Only cages get a bowl and a feeding point; on racks of other families this code leaves both
    // fields unset.
    if (kind.family == TypeShelves::Cage) {
        GameObject* bowl = GameObject::Create("Foods", go->transform());
        Mesh("Bowl", PrimitiveMesh::Cylinder, {cell.x * 0.35f, 0.04f, cell.z * 0.25f}, {0.2f, 0.08f, 0.2f},
             Hex(0xD9534F), bowl->transform());
        bowl->SetActive(false);
        rack->foods = bowl;
        rack->pointGiveFoods = GameObject::Create("PointGiveFoods", go->transform());
        BuildCageCloseUps(*rack, cell);
    }
    // Racks are listed level by level from the bottom, and by column within a level, following the
    // caller's loops.
    shelves.listRack.emplace_back(rack);
}

GameObject* BuildFixture(const FixtureKind& kind, const DataPriceGoods& catalogue) {
    const std::string name = "Fixture_" + std::string(GoodsTypeName(kind.goodsType));
    GameObject* root = GameObject::CreateTemplate(name);
    root->SetTag("Shelves");
    root->SetLayer(Layers::NameToLayer("Shootable"));
    Transform* t = root->transform();

    auto* shelves = root->AddComponent<Shelves>();
    shelves->goodsType = kind.goodsType;
    shelves->typeShelves = kind.family;

    // The body answers the aim and the placement test; it reaches just under the floor so a
    // fixture standing on it touches the ground.
    auto* body = root->AddComponent<BoxCollider>();
    body->SetSize({kind.size.x, kind.size.y + 0.1f, kind.size.z * 0.5f});
    body->SetCenter({0.0f, kind.size.y * 0.5f + 0.05f, -kind.size.z * 0.25f});
    auto* obstacle = root->AddComponent<NavMeshObstacle>();
    // Unlike the body collider this covers the full depth, with 0.1 m to spare on each side, so
    // walkers keep off the front half too.
    obstacle->SetSize({kind.size.x + 0.2f, kind.size.y, kind.size.z + 0.2f});
    obstacle->SetCenter({0.0f, kind.size.y * 0.5f, 0.0f});
    shelves->meshObstacle = obstacle;

    const Vector4 colour = Hex(kind.colour);
    const Material look = Coloured(colour, kind.texture);
    const float w = kind.size.x, h = kind.size.y, d = kind.size.z;
    for (auto* r : {Mesh("Back", PrimitiveMesh::Cube, {0.0f, h * 0.5f + 0.1f, -d * 0.5f + 0.03f}, {w, h, 0.06f}, colour, t),
                    Mesh("SideL", PrimitiveMesh::Cube, {-w * 0.5f + 0.03f, h * 0.5f + 0.1f, 0.0f}, {0.06f, h, d}, colour, t),
                    Mesh("SideR", PrimitiveMesh::Cube, {w * 0.5f - 0.03f, h * 0.5f + 0.1f, 0.0f}, {0.06f, h, d}, colour, t),
                    Mesh("Top", PrimitiveMesh::Cube, {0.0f, h + 0.1f, 0.0f}, {w, 0.06f, d}, colour, t),
                    Mesh("Base", PrimitiveMesh::Cube, {0.0f, 0.05f, 0.0f}, {w, 0.1f, d}, colour * 0.8f, t)}) {
        // The shared look replaces the whole material, so the panel's own colour is saved first
        // and put back; without that the base would lose its darker shade.
        const Vector4 c = r->material.color;
        r->material = look;
        r->material.color = c;
        // Only these five panels are listed. The compartments' boards and price cards are not, and
        // keep their own materials.
        shelves->listMeshRenderer.emplace_back(r);
        shelves->outlinable.emplace_back(r);
    }
    shelves->materDefault = {look};
    shelves->materialGreen = {Coloured(Vector4(0.35f, 0.85f, 0.45f, 1.0f))};
    shelves->materialRed = {Coloured(Vector4(0.90f, 0.30f, 0.28f, 1.0f))};

    for (int level = 0; level < kind.levels; ++level)
        for (int column = 0; column < kind.columns; ++column) BuildRack(*shelves, kind, catalogue, column, level, t);

    // Customers shop from in front.
    int points = std::max(1, kind.columns);
    for (int i = 0; i < points; ++i) {
        GameObject* p = GameObject::Create("PointNPC" + std::to_string(i), t);
        // One point in front of each column, 0.7 m from the front edge and so 0.6 m beyond the
        // obstacle.
        p->transform()->SetLocalPosition({(float(i) + 0.5f) / float(points) * w - w * 0.5f, 0.0f, d * 0.5f + 0.7f});
        shelves->listPointNPCBuyGoods.emplace_back(p);
        // An empty place for each point, so both lists have the same length and an index means the
        // same spot in each.
        shelves->npcBuyGoods.emplace_back();
    }
    return root;
}

} // namespace

void BuildFixtureTemplates(PoolingObj& pool, const DataPriceGoods& catalogue) {
    // The scene registers this same name with the same number; keep the two in step.
    Layers::Register("Shootable", 8);
    for (const char* tag : {"Shelves", "Rack", "BoxPrice"}) Tags::Register(tag);
    // The table's order becomes the pool's order, which fixture boxes rely on as an index, so a
    // new kind belongs at the end.
    for (const FixtureKind& kind : kKinds) pool.listShelves.emplace_back(BuildFixture(kind, catalogue));
}

} // namespace scenes
