#include "scenes/WorldTemplates.h"

#include "engine/Billboard.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/people/NPC_Pet.h"
#include "game/ui/VFX.h"
#include "game/world/Box.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GameController.h"
#include "game/world/Goods.h"
#include "game/world/GoodsType.h"
#include "game/world/PoolingObj.h"
#include "scenes/SceneKit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Mesh;

// The crate: open at the top, so an opened box shows its goods.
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

// A steady colour per goods type, so units of one kind look alike on every rack.
Vector4 GoodsColour(GoodsType type) {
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

void AddSlotPoints(Box& box, int count) {
    int columns = std::max(1, int(std::ceil(std::sqrt(float(count)))));
    int rows = std::max(1, (count + columns - 1) / columns);
    float innerX = kBoxSize.x - 4.0f * kWall, innerZ = kBoxSize.z - 4.0f * kWall;
    float floorY = -kBoxSize.y * 0.5f + kWall;
    for (int i = 0; i < count; ++i) {
        int c = i % columns, r = i / columns;
        float x = -innerX * 0.5f + innerX * (float(c) + 0.5f) / float(columns);
        float z = -innerZ * 0.5f + innerZ * (float(r) + 0.5f) / float(rows);
        GameObject* p = GameObject::Create("Point" + std::to_string(i), box.transform());
        p->transform()->SetLocalPosition({x, floorY, z});
        box.listPoint.emplace_back(p);
    }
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
    for (const Part& p : parts) box->outlinable.emplace_back(Mesh(p.name, PrimitiveMesh::Cube, p.pos, p.size, colour, t));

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

GameObject* GoodsTemplate(GoodsType type) {
    std::string name(GoodsTypeName(type));
    bool pet = GameController::IsPet(type);
    GameObject* go = GameObject::CreateTemplate("Goods_" + name);
    go->SetTag("Goods");
    auto* goods = go->AddComponent<Goods>();
    goods->goodsType = type;
    // Child 0 is the model; the unit's origin is its base, so it stands on its slot point.
    Vector3 size = pet ? Vector3(0.28f, 0.26f, 0.4f) : Vector3(0.12f, 0.16f, 0.12f);
    MeshRenderer* model = Mesh("Model", pet ? PrimitiveMesh::Capsule : PrimitiveMesh::Cube, {0.0f, size.y * 0.5f, 0.0f},
                               size, GoodsColour(type), go->transform());
    goods->outlinable = model;
    auto* collider = go->AddComponent<BoxCollider>();
    collider->SetCenter({0.0f, size.y * 0.5f, 0.0f});
    collider->SetSize(size);
    if (pet) {
        go->AddComponent<NPC_Pet>();
    } else {
        // A box shows it once opened; a rack always does.
        model->gameObject()->SetActive(false);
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
        pool.listGoods.emplace_back(GoodsTemplate(row.goodsType));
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
