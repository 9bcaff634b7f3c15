/*
 * Assembles the reward crate as a template out of primitive meshes, with no model file. The root
 * carries the tag, the BoxReward component and the collider, while its children hold the closed
 * crate, the marker and the drop points. Each piece is handed to BoxReward through its fields and
 * lists as it is made, so that component can reach the pieces without searching by name.
 */
#include "scenes/RewardCrateBuilder.h"

#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "game/world/BoxReward.h"
#include "scenes/SceneKit.h"

#include <string>

namespace scenes {

using namespace engine;
using kit::Hex;
using kit::Mesh;

namespace {

constexpr Vector3 kCrateSize{0.9f, 0.7f, 0.9f};
constexpr float kMarkerHeight = 1.2f;

} // namespace

GameObject* BuildRewardCrateTemplate() {
    GameObject* crate = GameObject::CreateTemplate("BoxReward");
    crate->SetTag("BoxReward");
    auto* reward = crate->AddComponent<Tovanix::BoxReward>();
    auto* col = crate->AddComponent<BoxCollider>();
    col->SetSize(kCrateSize);
    // The centre is raised by half the height, 0.35, so the box stands on the root's origin
    // instead of being sunk halfway into the floor.
    col->SetCenter({0.0f, kCrateSize.y * 0.5f, 0.0f});
    reward->m_Coll = col;

    // The closed crate: planks, a ribbon round it both ways and a bow on the lid.
    GameObject* look = GameObject::Create("Look", crate->transform());
    reward->listBoxEmpty.emplace_back(look);
    // A mesh made through this lambda hangs from Look, casts a shadow and joins the outline list.
    // The marker's meshes bypass it and get none of that.
    auto part = [&](const std::string& name, PrimitiveMesh mesh, Vector3 at, Vector3 size, unsigned rgb) {
        MeshRenderer* r = Mesh(name, mesh, at, size, Hex(rgb), look->transform());
        r->material.castShadow = true;
        reward->outlinablesBox.emplace_back(r);
        return r;
    };
    const float mid = kCrateSize.y * 0.5f;
    kit::Textured(part("Body", PrimitiveMesh::Cube, {0.0f, mid, 0.0f}, kCrateSize, 0xC8955A), "Tex_Wood", 0.0f);
    // The bands sit at 0.455 and are 0.02 thick, so they span 0.445 to 0.465 and straddle the
    // body's face at 0.45 without sharing its plane.
    for (int side : {-1, 1}) {
        // Darker frame edges so it reads as a crate, not a block.
        part("EdgeX" + std::to_string(side), PrimitiveMesh::Cube, {0.0f, mid, side * (kCrateSize.z * 0.5f + 0.005f)},
             {kCrateSize.x + 0.02f, kCrateSize.y * 0.16f, 0.02f}, 0x8A5A2B);
        part("EdgeZ" + std::to_string(side), PrimitiveMesh::Cube, {side * (kCrateSize.x * 0.5f + 0.005f), mid, 0.0f},
             {0.02f, kCrateSize.y * 0.16f, kCrateSize.z + 0.02f}, 0x8A5A2B);
    }
    // The ribbon reaches 0.47 from the middle, past the bands' 0.465, so it shows in front of
    // them.
    part("RibbonX", PrimitiveMesh::Cube, {0.0f, mid, 0.0f}, {kCrateSize.x + 0.04f, kCrateSize.y + 0.02f, 0.14f}, 0xD62839);
    part("RibbonZ", PrimitiveMesh::Cube, {0.0f, mid, 0.0f}, {0.14f, kCrateSize.y + 0.02f, kCrateSize.z + 0.04f}, 0xD62839);
    for (int side : {-1, 1}) {
        MeshRenderer* loop = part("Bow" + std::to_string(side), PrimitiveMesh::Sphere,
                                  {side * 0.12f, kCrateSize.y + 0.06f, 0.0f}, {0.22f, 0.12f, 0.14f}, 0xE63946);
        // Multiplying by side mirrors the tilt, so the two loops lean opposite ways.
        loop->transform()->SetLocalEulerAngles({0.0f, 0.0f, side * 25.0f});
    }
    part("Knot", PrimitiveMesh::Sphere, {0.0f, kCrateSize.y + 0.05f, 0.0f}, {0.1f, 0.1f, 0.1f}, 0xB5172A);

    // The marker: a gold pin pointing down at the crate, bobbing while it waits.
    GameObject* marker = GameObject::Create("Marker", crate->transform());
    marker->transform()->SetLocalPosition({0.0f, kMarkerHeight, 0.0f});
    MeshRenderer* tip = Mesh("Tip", PrimitiveMesh::Cone, {0.0f, -0.12f, 0.0f}, {0.26f, 0.3f, 0.26f}, Hex(0xFFC43D),
                             marker->transform());
    // Turned over so the cone's point faces the crate.
    tip->transform()->SetLocalEulerAngles({180.0f, 0.0f, 0.0f});
    MeshRenderer* head = Mesh("Head", PrimitiveMesh::Sphere, {0.0f, 0.1f, 0.0f}, {0.3f, 0.3f, 0.3f}, Hex(0xFFD166),
                              marker->transform());
    for (MeshRenderer* r : {tip, head}) {
        r->material.emission = true;
        r->material.emissionColor = Hex(0xFFB703) * 0.45f;
    }
    reward->boxVfx = marker;

    // Street side of the crate, clear of the ad area next to it.
    for (int i = 0; i < Tovanix::BoxReward::kBoxes; ++i) {
        GameObject* p = GameObject::Create("Point" + std::to_string(i), crate->transform());
        // With three points z is -0.75, 0 and 0.75. The x of -1.15 is 0.7 outside the crate's face
        // at -0.45.
        p->transform()->SetLocalPosition({-1.15f, 0.35f, -0.75f + 0.75f * float(i)});
        reward->listPoint.emplace_back(p);
    }
    return crate;
}

} // namespace scenes
