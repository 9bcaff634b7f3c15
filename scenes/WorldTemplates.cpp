#include "scenes/WorldTemplates.h"

#include "engine/Billboard.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/Animator.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/people/NPC_Pet.h"
#include "game/ui/VFX.h"
#include "game/world/Box.h"
#include "game/world/BoxLid.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GameController.h"
#include "game/world/Goods.h"
#include "game/world/GoodsType.h"
#include "game/world/PoolingObj.h"
#include "scenes/PetCareTemplates.h"
#include "scenes/SceneKit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Mesh;

// The crate: open at the top under its flaps, so an opened box shows its goods.
constexpr Vector3 kBoxSize{0.6f, 0.36f, 0.5f};
constexpr float kWall = 0.03f;

unsigned BoxColour(GoodsType type, TypeShelves family) {
    if (IsFixtureType(type)) return 0x8E8E93;
    switch (family) {
    case TypeShelves::Fridge:
        return 0x9AD0EC;
    case TypeShelves::Cage:
        return 0x8BC34A;
    default:
        return 0xC8A165;
    }
}

// A steady colour per goods type, so units of one kind look alike on every rack and kinds that
// share a figure never look alike; a colour in the goods' name wins.
Vector4 GoodsColour(GoodsType type) {
    switch (type) {
    // Trays: the packaging's tint, the contents keep theirs.
    case GoodsType::BeefSausage: return Hex(0xB23A48);
    case GoodsType::ChickenSausage: return Hex(0xF4A261);
    case GoodsType::PorkSausage: return Hex(0xF28482);
    case GoodsType::ChickeBreast: return Hex(0xE9C46A);
    case GoodsType::Herring_Pieces: return Hex(0x5E81AC);
    case GoodsType::Fish: return Hex(0x2A9D8F);
    // Bottles: the milk's label, the rest their plastic.
    case GoodsType::FreshMilk: return Hex(0x3D7EC9);
    case GoodsType::KittenMilk: return Hex(0xF15BB5);
    case GoodsType::Pet_Multivitamins: return Hex(0x06D6A0);
    case GoodsType::Vitamin_Creamy: return Hex(0xFFD166);
    case GoodsType::Clear_Shampoo: return Hex(0x00BBF9);
    case GoodsType::Dave_Shampoo: return Hex(0x9B5DE5);
    case GoodsType::Silk_Shampoo: return Hex(0xEF476F);
    // Cans: the label.
    case GoodsType::Chicken_Pate: return Hex(0xE9C46A);
    case GoodsType::Salmon_Pate: return Hex(0xF4A261);
    case GoodsType::Tuna_Pate: return Hex(0x457B9D);
    case GoodsType::Ground_Chicken_Can: return Hex(0xE63946);
    // Bowls.
    case GoodsType::Blue_Bowl: return Hex(0x3D7EC9);
    case GoodsType::Large_Bowl: return Hex(0x4FA35B);
    case GoodsType::Medium_Bowl: return Hex(0xF2B134);
    case GoodsType::Red_Bowl: return Hex(0xD64541);
    // Bags.
    case GoodsType::Mixed_Nutrition: return Hex(0x9B5DE5);
    case GoodsType::Party_Mix: return Hex(0xF15BB5);
    case GoodsType::Pet_Snacks: return Hex(0xE63946);
    case GoodsType::Smart_Pet_Mixed: return Hex(0x06D6A0);
    // Packs.
    case GoodsType::Pet_Instant_Food: return Hex(0xF4A261);
    case GoodsType::Creamy_Treats: return Hex(0xEF476F);
    case GoodsType::Fish_Flavor_Creamy: return Hex(0x118AB2);
    // Toys and chews.
    case GoodsType::Bone: return Hex(0xF4A261);
    case GoodsType::Color_Cube: return Hex(0x118AB2);
    case GoodsType::Tennis_Ball: return Hex(0xD4E157);
    default: break;
    }
    static const unsigned palette[] = {0xE63946, 0xF4A261, 0x2A9D8F, 0x457B9D, 0xE9C46A, 0x9B5DE5,
                                       0x00BBF9, 0xF15BB5, 0x06D6A0, 0xEF476F, 0x118AB2, 0xFFD166};
    return Hex(palette[std::size_t(type) % (sizeof palette / sizeof palette[0])]);
}

// The crate's family: a fixture box never goes onto a rack, so it belongs to none.
TypeShelves BoxFamily(GoodsType type, const DataPriceMarket* entry) {
    if (IsFixtureType(type)) return TypeShelves::Null;
    if (GameController::IsPet(type)) return TypeShelves::Cage;
    return entry ? entry->typeShelves : TypeShelves::DryRack;
}

// Units packed side by side on the box's floor, in layers when one floor cannot take them all
// (the top layer first: units come out from the top).
void AddSlotPoints(Box& box, int count) {
    if (count <= 0) return;
    const Vector3 inner(kBoxSize.x - 2.0f * kWall, kBoxSize.y - kWall, kBoxSize.z - 2.0f * kWall);
    const Vector3 pitch = kGoodsUnitSize + Vector3(kGoodsGap);
    const int maxAcross = std::max(1, int(inner.x / pitch.x)), maxRows = std::max(1, int(inner.z / pitch.z));
    const int layers = std::max(1, (count + maxAcross * maxRows - 1) / (maxAcross * maxRows));
    const int perLayer = (count + layers - 1) / layers;
    const int across = std::min(maxAcross, perLayer);
    const int rows = (perLayer + across - 1) / across;
    const float floorY = -kBoxSize.y * 0.5f + kWall;
    for (int i = 0; i < count; ++i) {
        const int layer = layers - 1 - i / perLayer, k = i % perLayer, c = k % across, r = k / across;
        const float x = (float(c) - float(across - 1) * 0.5f) * pitch.x;
        const float z = (float(r) - float(rows - 1) * 0.5f) * pitch.z;
        GameObject* p = GameObject::Create("Point" + std::to_string(i), box.transform());
        p->transform()->SetLocalPosition({x, floorY + float(layer) * pitch.y, z});
        box.listPoint.emplace_back(p);
    }
}

// The goods' name on a face of the box, as printed on the cardboard.
void BoxLabel(Transform* box, const std::string& text, Vector3 at, Vector3 euler, Vector2 size, int fontSize) {
    GameObject* canvas = kit::WorldCanvas("Label", at, size, box);
    canvas->transform()->SetLocalEulerAngles(euler);
    auto* back = kit::Panel("Back", canvas->transform(), Hex(0xFFF6D8, 0.92f));
    back->rectTransform()->Stretch();
    back->SetRaycastTarget(false);
    Text* t = kit::Label("Name", canvas->transform(), text, fontSize, TextAnchor::MiddleCenter, Hex(0x3A2A1A));
    t->SetBold(true);
    t->SetWrap(false);
    t->rectTransform()->Stretch();
}

GameObject* BoxTemplate(GoodsType type, const DataPriceMarket* entry) {
    std::string name(GoodsTypeName(type));
    GameObject* go = GameObject::CreateTemplate("Box_" + name);
    go->SetTag("Box");
    auto* box = go->AddComponent<Box>();
    box->dataBox->goodsType = type;
    box->typeShelves = BoxFamily(type, entry);
    box->dataPriceMarket = nullptr; // looked up when the box is filled

    Vector4 colour = Hex(BoxColour(type, box->typeShelves));
    const bool cardboard = !GameController::IsPet(type) && box->typeShelves != TypeShelves::Fridge;
    Transform* t = go->transform();
    const float hx = kBoxSize.x * 0.5f, hy = kBoxSize.y * 0.5f, hz = kBoxSize.z * 0.5f;
    struct Part { const char* name; Vector3 pos; Vector3 size; };
    const Part parts[] = {
        {"Floor", {0.0f, -hy + kWall * 0.5f, 0.0f}, {kBoxSize.x, kWall, kBoxSize.z}},
        {"Left", {-hx + kWall * 0.5f, 0.0f, 0.0f}, {kWall, kBoxSize.y, kBoxSize.z}},
        {"Right", {hx - kWall * 0.5f, 0.0f, 0.0f}, {kWall, kBoxSize.y, kBoxSize.z}},
        {"Back", {0.0f, 0.0f, hz - kWall * 0.5f}, {kBoxSize.x, kBoxSize.y, kWall}},
        {"Front", {0.0f, 0.0f, -hz + kWall * 0.5f}, {kBoxSize.x, kBoxSize.y, kWall}},
    };
    for (const Part& p : parts) {
        MeshRenderer* r = Mesh(p.name, PrimitiveMesh::Cube, p.pos, p.size, colour, t);
        if (cardboard) kit::Textured(r, "Tex_Cardboard", 0.0f);
        box->outlinable.emplace_back(r);
    }
    box->outlinable.front()->material.castShadow = true; // the floor: the blob goes with the box

    // The flaps, shut until the box is opened.
    MeshRenderer* lid = Mesh("Lid", PrimitiveMesh::Cube, {0.0f, hy + 0.01f, 0.0f}, {kBoxSize.x, 0.02f, kBoxSize.z},
                             colour * Vector4(0.95f, 0.95f, 0.95f, 1.0f), t);
    if (cardboard) kit::Textured(lid, "Tex_Cardboard", 0.0f);
    box->outlinable.emplace_back(lid);
    auto* flaps = go->AddComponent<BoxLid>();
    flaps->box = box;
    flaps->lid = lid->gameObject();

    // What is inside, on the front, the back and the lid.
    std::string label = entry && !entry->nameGoods.empty() ? entry->nameGoods : name;
    if (entry && entry->quantity > 1) label += "  x" + std::to_string(entry->quantity);
    BoxLabel(t, label, {0.0f, 0.02f, -hz - 0.003f}, {0, 0, 0}, {54, 11}, 6);
    BoxLabel(t, label, {0.0f, 0.02f, hz + 0.003f}, {0, 180, 0}, {54, 11}, 6);
    BoxLabel(lid->transform(), label, {0.0f, 0.012f, 0.0f}, {90, 0, 0}, {54, 11}, 6);

    auto* collider = go->AddComponent<BoxCollider>();
    collider->SetSize(kBoxSize);
    auto* body = go->AddComponent<Rigidbody>();
    body->SetMass(2.0f);
    box->m_Coll = collider;
    box->m_Rg = body;

    // The ad badge floats over the box and is shown only on ad boxes.
    GameObject* vfx = GameObject::Create("VfxBox", t);
    vfx->transform()->SetLocalPosition({0.0f, 0.55f, 0.0f});
    Mesh("Badge", PrimitiveMesh::Quad, {0.0f, 0.0f, 0.0f}, {0.3f, 0.3f, 0.01f}, Hex(0xFFD166), vfx->transform());
    vfx->SetActive(false);
    box->vfxBox = vfx;

    int slots = entry ? std::max(entry->quantity, 0) : 0;
    if (IsFixtureType(type) || GameController::IsPet(type)) slots = std::max(slots, 1);
    AddSlotPoints(*box, slots);
    return go;
}

// The room a unit of the goods takes: its collider, and the box its figure is fitted into; never
// wider than a slot's unit box, so units side by side never meet.
Vector3 UnitSizeOf(GoodsType type, TypeShelves family) {
    const std::string name(GoodsTypeName(type));
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    const Vector3 u = kGoodsUnitSize;
    if (has("Pate") || has("Can")) return {u.x * 0.85f, u.y * 0.6f, u.z * 0.85f};
    if (has("Bowl")) return {u.x, u.y * 0.4f, u.z};
    if (has("Ball") || has("Cube")) return Vector3(u.x * 0.8f);
    if (has("Milk") || has("Shampoo") || has("Vitamin") || has("Multivitamins")) return {u.x * 0.6f, u.y, u.z * 0.6f};
    if (family == TypeShelves::Fridge) return {u.x, u.y * 0.45f, u.z * 0.8f}; // trays
    return {u.x, u.y, u.z * 0.7f};                                           // bags and packs
}

// The pet's own figure; nothing in the game reads its joints, only the drawn body changes.
const char* PetFigure(GoodsType type) {
    switch (type) {
    case GoodsType::BicolorCat: return "models/bicolor_cat.glb";
    case GoodsType::Chihuahua: return "models/chihuahua.glb";
    case GoodsType::Husky: return "models/husky.glb";
    case GoodsType::CoonCat: return "models/coon_cat.glb";
    case GoodsType::LykoiCat: return "models/lykoi_cat.glb";
    case GoodsType::ShibaInu: return "models/shiba_inu.glb";
    case GoodsType::SphynxCat: return "models/sphynx_cat.glb";
    case GoodsType::Capybara: return "models/capybara.glb";
    case GoodsType::RedPanda: return "models/red_panda.glb";
    case GoodsType::Rabbit: return "models/rabbit.glb";
    case GoodsType::Panda: return "models/panda.glb";
    case GoodsType::MountainDog: return "models/mountain_dog.glb";
    case GoodsType::SheepDog: return "models/sheep_dog.glb";
    case GoodsType::Pug: return "models/pug.glb";
    case GoodsType::RagdollCat: return "models/ragdoll_cat.glb";
    default: return "";
    }
}

// The pet's figure as child 0, shrunk to the pet's box (so it fits the cage and its collider) and
// standing on the unit's origin. The outline goes on its biggest part.
MeshRenderer* PetBody(GoodsType type, Transform* parent) {
    auto model = Model::Load(PetFigure(type), kPetSize);
    GameObject* body = model->Instantiate("Model", parent);
    const Vector3 ext = model->bounds().size();
    float s = 1.0f;
    for (int i = 0; i < 3; ++i)
        if (ext[i] > 1e-4f) s = std::min(s, kPetSize[i] / ext[i]);
    body->transform()->SetLocalScale(Vector3(s));
    body->transform()->SetLocalPosition({0.0f, -model->bounds().min().y * s, 0.0f});
    MeshRenderer* biggest = nullptr;
    float most = -1.0f;
    for (auto* r : body->GetComponentsInChildren<MeshRenderer>(true)) {
        r->material.castShadow = true;
        const Vector3 sz = r->size;
        if (sz.x * sz.y * sz.z > most) most = sz.x * sz.y * sz.z, biggest = r;
    }
    if (!biggest) biggest = Mesh("Body", PrimitiveMesh::Capsule, {0.0f, kPetSize.y * 0.5f, 0.0f}, kPetSize, Hex(0x8BC34A), body->transform());
    return biggest;
}

// How a unit of the goods is drawn: its family's figure, the materials that wear the type's
// colour (the packaging; the label and the contents keep theirs) and the parts left out.
struct GoodsLook {
    const char* file;
    const char* variant = "";
    std::vector<std::string> tinted;
    std::vector<std::string> shaded = {}; // a darker tone of the colour: seals, print bands
    std::vector<std::string> hidden = {}; // nodes another kind of the family wears
    float tint = 1.0f;                    // below 1: the colour mixed into the material's own
};

GoodsLook LookOf(GoodsType type, TypeShelves family) {
    const std::string name(GoodsTypeName(type));
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    if (has("Pate") || has("Can")) return {"models/goods_can.glb", "", {"label"}};
    if (has("Bowl")) return {"models/bowl.glb", "", {"bowl"}};
    if (has("Ball")) return {"models/goods_toy.glb", "", {"ball"}, {}, {"cube", "cube_face"}};
    if (has("Cube")) return {"models/goods_toy.glb", "", {"cube_a"}, {"cube_b"}, {"ball", "seam"}};
    if (has("Bone")) return {"models/goods_bone.glb", "", {"bone"}, {}, {}, 0.45f};
    if (has("Milk")) return {"models/goods_bottle.glb", "milk", {"label"}};
    if (has("Shampoo")) return {"models/goods_bottle.glb", "shampoo", {"plastic"}};
    if (has("Vitamin") || has("Multivitamins")) return {"models/goods_bottle.glb", "", {"plastic"}};
    if (family == TypeShelves::Fridge)
        return {"models/goods_tray.glb", has("Sausage") ? "sausage" : has("Fish") || has("Herring") ? "fish" : "",
                {"tray"}, {}, {}, 0.6f};
    if (has("Creamy") || has("Instant")) return {"models/goods_box.glb", "", {"card"}, {"print"}};
    return {"models/goods_bag.glb", "", {"bag"}, {"seal"}};
}

bool Listed(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The goods' figure as child 0, fitted into the unit's box (`fit`, standing on the unit's origin)
// and wearing the type's colour. The outline goes on its biggest part.
MeshRenderer* GoodsBody(GoodsType type, TypeShelves family, Vector3 fit, Transform* parent) {
    const GoodsLook look = LookOf(type, family);
    auto model = Model::Load(look.file, fit);
    GameObject* body = model->Instantiate("Model", parent, look.variant);
    // A unit never moves its parts: nothing to step or to pose.
    if (auto* a = body->GetComponent<Animator>()) a->SetEnabled(false);
    if (auto* m = body->GetComponent<ModelInstance>()) m->SetEnabled(false);
    const Vector4 colour = GoodsColour(type);
    const Vector4 shade = colour * Vector4(0.62f, 0.62f, 0.62f, 1.0f);
    const ModelInstance* instance = body->GetComponent<ModelInstance>();
    for (int n = 0; instance && n < int(model->nodes().size()); ++n) {
        Transform* node = instance->node(n);
        if (!node) continue;
        const ModelNode& desc = model->nodes()[std::size_t(n)];
        if (Listed(look.hidden, desc.name)) {
            node->gameObject()->SetActive(false);
            continue;
        }
        const std::vector<MeshRenderer*> parts = node->gameObject()->GetComponents<MeshRenderer>();
        for (std::size_t k = 0; k < parts.size() && k < desc.parts.size(); ++k) {
            const int mat = desc.parts[k].material;
            if (mat < 0) continue;
            const std::string& material = model->materials()[std::size_t(mat)].name;
            Vector4& c = parts[k]->material.color;
            const float alpha = c.a;
            if (Listed(look.tinted, material)) c = glm::mix(c, colour, look.tint);
            else if (Listed(look.shaded, material)) c = shade;
            c.a = alpha;
        }
    }

    // Fitted by what is left to see, so a family's other kind takes no room.
    Bounds box;
    bool any = false;
    MeshRenderer* biggest = nullptr;
    float most = -1.0f;
    // A template is never active in the hierarchy: what shows is what no switched-off node holds.
    auto shown = [body](const Transform* t) {
        for (; t && t != body->transform(); t = t->parent())
            if (!t->gameObject()->activeSelf()) return false;
        return true;
    };
    for (MeshRenderer* r : body->GetComponentsInChildren<MeshRenderer>(true)) {
        if (!shown(r->transform())) continue;
        r->material.castShadow = false; // hundreds stand on the racks: the fixture's shadow grounds them
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 sign(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
            const Vector3 p = r->transform()->TransformPoint(r->center + sign * r->size);
            if (!any) box = Bounds(p, Vector3(0.0f));
            else box.Encapsulate(p);
            any = true;
        }
        const Vector3 sz = r->size;
        if (sz.x * sz.y * sz.z > most) most = sz.x * sz.y * sz.z, biggest = r;
    }
    if (!biggest)
        return Mesh("Body", PrimitiveMesh::Cube, {0.0f, fit.y * 0.5f, 0.0f}, fit, colour, body->transform());
    const Vector3 ext = box.size();
    float s = 1e9f;
    for (int i = 0; i < 3; ++i)
        if (ext[i] > 1e-4f) s = std::min(s, fit[i] / ext[i]);
    if (s > 1e8f) s = 1.0f;
    body->transform()->SetLocalScale(Vector3(s));
    body->transform()->SetLocalPosition(Vector3(-box.center.x, -box.min().y, -box.center.z) * s);
    return biggest;
}

GameObject* GoodsTemplate(GoodsType type, TypeShelves family) {
    std::string name(GoodsTypeName(type));
    bool pet = GameController::IsPet(type);
    GameObject* go = GameObject::CreateTemplate("Goods_" + name);
    go->SetTag("Goods");
    auto* goods = go->AddComponent<Goods>();
    goods->goodsType = type;
    // Child 0 is the model; the unit's origin is its base, so it stands on its slot point.
    const Vector3 size = pet ? kPetSize : UnitSizeOf(type, family);
    MeshRenderer* model = pet ? PetBody(type, go->transform()) : GoodsBody(type, family, size, go->transform());
    goods->outlinable = model;
    auto* collider = go->AddComponent<BoxCollider>();
    collider->SetCenter({0.0f, size.y * 0.5f, 0.0f});
    collider->SetSize(size);
    if (pet) {
        AddPetLife(*go);
    } else {
        // A box shows it once opened; a rack always does.
        go->transform()->GetChild(0)->gameObject()->SetActive(false);
    }
    return go;
}

} // namespace

void BuildBoxTemplates(PoolingObj& pool, const DataPriceGoods& catalogue) {
    for (const PriceGoods& row : catalogue.priceGoods) {
        if (row.goodsType == GoodsType::Null) continue;
        pool.listBoxPref.emplace_back(BoxTemplate(row.goodsType, row.priceMarket.get()));
    }
}

void BuildGoodsTemplates(PoolingObj& pool, const DataPriceGoods& catalogue) {
    for (const PriceGoods& row : catalogue.priceGoods) {
        if (!IsGoodsType(row.goodsType) && !GameController::IsPet(row.goodsType)) continue;
        pool.listGoods.emplace_back(
            GoodsTemplate(row.goodsType, row.priceMarket ? row.priceMarket->typeShelves : TypeShelves::DryRack));
        // Without a drawn icon the catalogue's tile would take a colour from the name's hash; the
        // goods' own colour lets a player match a card to the units on the racks.
        if (row.priceMarket && !row.priceMarket->spriteIcon.name.empty()) {
            const std::string& icon = row.priceMarket->spriteIcon.name;
            if (Sprites::Get(icon)->origin == Sprite::Origin::Generated)
                Sprites::Register(Sprites::Generate(icon, GoodsColour(row.goodsType)));
        }
    }
}

void BuildCashTemplates(PoolingObj& pool) {
    static const unsigned coins[] = {0xB87333, 0xC0C0C0, 0xC0C0C0, 0xD4AF37, 0xD4AF37};
    for (int i = 0; i < 5; ++i) {
        GameObject* coin = GameObject::CreateTemplate("Coin" + std::to_string(i));
        // Lies flat once pitched 90°: the disc faces the template's forward axis.
        float d = 0.05f + 0.006f * float(i);
        Mesh("Model", PrimitiveMesh::Cylinder, {0.0f, 0.0f, 0.0f}, {d, d, 0.008f}, Hex(coins[i]), coin->transform());
        pool.listMoney.emplace_back(coin);
    }
    static const unsigned notes[] = {0x85BB65, 0x7FB069, 0x6A994E, 0x52B788, 0x40916C, 0x2D6A4F};
    for (int i = 0; i < 6; ++i) {
        GameObject* note = GameObject::CreateTemplate("Note" + std::to_string(i));
        Mesh("Model", PrimitiveMesh::Cube, {0.0f, 0.002f, 0.0f}, {0.16f, 0.004f, 0.07f}, Hex(notes[i]), note->transform());
        pool.listMoney.emplace_back(note);
    }
}

void BuildVfxTemplates(PoolingObj& pool) {
    GameObject* sparkle = GameObject::CreateTemplate("VfxClean");
    sparkle->AddComponent<VFX>();
    for (int i = 0; i < 3; ++i) {
        float a = float(i) * 2.0944f;
        Mesh("Spark" + std::to_string(i), PrimitiveMesh::Sphere, {0.25f * std::cos(a), 0.15f, 0.25f * std::sin(a)},
             Vector3(0.12f), Hex(0xFFFFFF, 0.8f), sparkle->transform());
    }
    pool.listVFX.emplace_back(sparkle);
}

void BuildExtraTemplates(PoolingObj& pool) {
    BuildCashTemplates(pool);
    BuildVfxTemplates(pool);
}

void BuildEmojiTemplates(GameController& gc) {
    static const unsigned colours[] = {0x5DADE2, 0xFFD166, 0xFF6B9A};
    static const char* names[] = {"EmojiSad", "EmojiHappy", "EmojiLove"};
    for (int i = 0; i < 3; ++i) {
        GameObject* emoji = GameObject::CreateTemplate(names[i]);
        emoji->AddComponent<Billboard>();
        Mesh("Face", PrimitiveMesh::Quad, {0.0f, 0.0f, 0.0f}, {0.35f, 0.35f, 0.01f}, Hex(colours[i]), emoji->transform());
        gc.listEmojiPet.emplace_back(emoji);
    }
}

} // namespace scenes
