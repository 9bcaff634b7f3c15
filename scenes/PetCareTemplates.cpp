#include "scenes/PetCareTemplates.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Transform.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/physics/Collider.h"
#include "game/people/NPC_Pet.h"
#include "game/world/Excrement.h"
#include "game/world/Garbage.h"
#include "game/world/Hand.h"
#include "game/world/HandUpdate.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "scenes/SceneKit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Mesh;

constexpr int kGarbageTemplates = 2;
constexpr int kDirtVariants = 3;
const Vector4 kSkin = Hex(0xE0AC86);
const Vector4 kSleeve = Hex(0x3C6E91);

// A still prop from assets/models, fitted into `fit`, standing on its origin. Its biggest part
// is handed back for the outline.
MeshRenderer* Prop(const char* file, Vector3 fit, const std::string& name, Transform* parent, GameObject** root = nullptr) {
    auto model = Model::Load(file, fit);
    GameObject* body = model->Instantiate(name, parent);
    if (auto* a = body->GetComponent<Animator>()) a->SetEnabled(false);
    if (auto* m = body->GetComponent<ModelInstance>()) m->SetEnabled(false);
    const Vector3 ext = model->bounds().size();
    float s = 1e9f;
    for (int i = 0; i < 3; ++i)
        if (ext[i] > 1e-4f) s = std::min(s, fit[i] / ext[i]);
    if (s > 1e8f) s = 1.0f;
    body->transform()->SetLocalScale(Vector3(s));
    const Vector3 c = model->bounds().center;
    body->transform()->SetLocalPosition(Vector3(-c.x * s, -model->bounds().min().y * s, -c.z * s));
    MeshRenderer* biggest = nullptr;
    float most = -1.0f;
    for (auto* r : body->GetComponentsInChildren<MeshRenderer>(true)) {
        const Vector3 sz = r->size;
        if (sz.x * sz.y * sz.z > most) most = sz.x * sz.y * sz.z, biggest = r;
    }
    if (!biggest) biggest = Mesh(name, PrimitiveMesh::Cube, {0.0f, fit.y * 0.5f, 0.0f}, fit, Hex(0x888888), body->transform());
    if (root) *root = body;
    return biggest;
}

// Pitch and yaw (degrees) that look from `from` to `to`.
Vector3 LookAngles(Vector3 from, Vector3 to) {
    const Vector3 d = to - from;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return {glm::degrees(std::atan2(-d.y, flat)), glm::degrees(std::atan2(d.x, d.z)), 0.0f};
}

GameObject* CloseUpCamera(const std::string& name, Transform* parent, Vector3 at, Vector3 lookAt, float fov) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalEulerAngles(LookAngles(at, lookAt));
    auto* cam = go->AddComponent<Camera>();
    cam->SetDepth(kCloseUpDepth);
    cam->SetFieldOfView(fov);
    cam->SetNearClipPlane(0.05f);
    go->SetActive(false);
    return go;
}

// The player's own forearm, coming in from the lower right of a close-up camera.
void Forearm(Transform* cam, Vector3 reach) {
    GameObject* arm = GameObject::Create("Forearm", cam);
    arm->transform()->SetLocalPosition(reach);
    arm->transform()->SetLocalEulerAngles({70.0f, -25.0f, 0.0f});
    Mesh("Sleeve", PrimitiveMesh::Capsule, {0.0f, -0.22f, 0.0f}, {0.09f, 0.3f, 0.09f}, kSleeve, arm->transform());
    Mesh("Wrist", PrimitiveMesh::Capsule, {0.0f, -0.02f, 0.0f}, {0.07f, 0.14f, 0.07f}, kSkin, arm->transform());
    Mesh("Palm", PrimitiveMesh::Sphere, {0.0f, 0.07f, 0.0f}, {0.1f, 0.06f, 0.11f}, kSkin, arm->transform());
}

std::shared_ptr<const AnimatorController> CageHandController() {
    static auto controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "CageHand";
        c->states = {
            {"Food", 2.0f, false, 1.0f, {{1.0f, "EventEndFoods"}}},
            {"Caress", 2.0f, false, 1.0f, {{1.0f, "EventEndFoods"}}},
            {"Clean_Case", 2.5f, false, 1.0f, {{0.85f, "EventEndWipeShit"}, {1.0f, "EventEndFoods"}}},
        };
        c->defaultState = "Food";
        return std::shared_ptr<const AnimatorController>(c);
    }();
    return controller;
}

std::shared_ptr<const AnimatorController> BroomController() {
    static auto controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "BroomHand";
        c->states = {{"Sweeping", 1.0f, true, 1.0f, {}}};
        c->defaultState = "Sweeping";
        return std::shared_ptr<const AnimatorController>(c);
    }();
    return controller;
}

HandUpdate* CageHand(const std::string& name, Transform* rack, const std::vector<GameObject*>& cams, Vector3 cell) {
    GameObject* go = GameObject::Create(name, rack);
    auto* hand = go->AddComponent<HandUpdate>();
    hand->m_Anim = go->AddComponent<Animator>(CageHandController());
    for (GameObject* cam : cams) hand->listCam.emplace_back(cam);
    // Prop 0: the brush that wipes the cage floor.
    GameObject* brush = GameObject::Create("Brush", go->transform());
    brush->transform()->SetLocalPosition({cell.x * 0.1f, 0.02f, cell.z * 0.15f});
    brush->transform()->SetLocalEulerAngles({0.0f, 35.0f, 0.0f});
    Prop("models/brush.glb", {0.07f, 0.04f, 0.3f}, "Model", brush->transform());
    brush->SetActive(false);
    hand->listObj.emplace_back(brush);
    go->SetActive(false);
    return hand;
}

} // namespace

void AddPetLife(GameObject& pet) {
    // The aim's second ray into a cage looks for pets on this layer only.
    pet.SetLayer(Layers::NameToLayer("Goods"));
    auto* life = pet.AddComponent<NPC_Pet>();
    Transform* model = pet.transform()->childCount() > 0 ? pet.transform()->GetChild(0) : nullptr;
    if (model) life->m_Anim = model->gameObject()->GetComponent<Animator>();
    // The figures' clips: one pace serves walking and running.
    life->animStates = {"idle", "pace", "sit", "pace"};
    life->moveLeft = -0.15f;
    life->moveRight = 0.15f;
    // The cage floor, clear of its walls.
    life->excrementArea = {0.35f, 0.0f, 0.25f};
}

void BuildExcrementTemplates(PoolingObj& pool) {
    GameObject* go = GameObject::CreateTemplate("Excrement");
    go->SetTag("Excrement");
    go->SetLayer(Layers::NameToLayer("Goods"));
    auto* e = go->AddComponent<Excrement>();
    GameObject* model = nullptr;
    e->outlinable = Prop("models/droppings.glb", {0.12f, 0.12f, 0.1f}, "Model", go->transform(), &model);
    e->objExcerment = model;
    auto* col = go->AddComponent<BoxCollider>();
    col->SetSize({0.18f, 0.14f, 0.16f});
    col->SetCenter({0.0f, 0.07f, 0.0f});
    pool.listExcrement.emplace_back(go);
}

void BuildGarbageTemplates(PoolingObj& pool) {
    static const unsigned tints[kGarbageTemplates] = {0x5E6B4F, 0x7D6B4F};
    for (int i = 0; i < kGarbageTemplates; ++i) {
        GameObject* pile = GameObject::CreateTemplate("Garbage" + std::to_string(i));
        pile->SetTag("Garbage");
        auto* garbage = pile->AddComponent<Garbage>();
        garbage->idGarbage = i;
        auto* col = pile->AddComponent<BoxCollider>();
        col->SetSize({0.8f, 0.3f, 0.6f});
        col->SetCenter({0.0f, 0.05f, 0.0f});
        col->SetIsTrigger(true);

        // The dirt: a stain on the floor and the rubbish on it, laid out three ways.
        for (int v = 0; v < kDirtVariants; ++v) {
            GameObject* dirt = GameObject::Create("Dirt" + std::to_string(v), pile->transform());
            dirt->transform()->SetLocalEulerAngles({0.0f, 55.0f * float(v) + 20.0f * float(i), 0.0f});
            Mesh("Stain", PrimitiveMesh::Cylinder, {0.0f, -0.04f, 0.0f}, {0.75f - 0.08f * float(v), 0.01f, 0.5f},
                 Hex(tints[i], 0.85f), dirt->transform());
            const float scale = 1.0f - 0.15f * float(v);
            MeshRenderer* outline = Prop("models/garbage.glb", Vector3(0.5f, 0.3f, 0.4f) * scale, "Rubbish",
                                         dirt->transform());
            if (Transform* rubbish = dirt->transform()->Find("Rubbish")) {
                Vector3 p = rubbish->localPosition();
                rubbish->SetLocalPosition({p.x + 0.08f * float(v - 1), p.y - 0.045f, p.z});
            }
            dirt->SetActive(v == 0);
            garbage->listDirt.emplace_back(dirt);
            garbage->listoutline.emplace_back(outline);
        }
        garbage->obj = garbage->listDirt.front();
        garbage->outlinable = garbage->listoutline.front();

        // The sweeping close-up: looking down at the pile from where the player would stand.
        const Vector3 eye{0.0f, 1.35f, -1.15f};
        GameObject* cam = CloseUpCamera("CamSweep", pile->transform(), eye, {0.0f, 0.1f, 0.0f}, 55.0f);
        Forearm(cam->transform(), {0.2f, -0.22f, 0.45f});
        garbage->cam = cam;

        GameObject* handGo = GameObject::Create("BroomHand", pile->transform());
        auto* hand = handGo->AddComponent<Hand>();
        hand->m_Anim = handGo->AddComponent<Animator>(BroomController());
        GameObject* broom = GameObject::Create("Broom", handGo->transform());
        broom->transform()->SetLocalPosition({0.12f, -0.04f, -0.2f});
        broom->transform()->SetLocalEulerAngles({-38.0f, 10.0f, 0.0f});
        Prop("models/broom.glb", {0.32f, 1.28f, 0.08f}, "Model", broom->transform());
        broom->SetActive(false);
        hand->dataHands.push_back({HandType::Sweeping, broom});
        hand->handType = HandType::Sweeping;
        handGo->SetActive(false);
        garbage->hand = hand;

        GameObject* point = GameObject::Create("PointCleaningStaff", pile->transform());
        point->transform()->SetLocalPosition({0.0f, 0.0f, -0.8f});
        garbage->pointCleaningStaff = point;
        pool.listGarbage.emplace_back(pile);
    }
}

void BuildCageCloseUps(Rack& rack, Vector3 cell) {
    Transform* t = rack.transform();
    const float front = cell.z * 0.5f;
    const Vector3 bowl{cell.x * 0.35f, 0.04f, cell.z * 0.25f};
    std::vector<GameObject*> cams = {
        CloseUpCamera("CamFeed", t, {bowl.x - 0.1f, cell.y * 0.6f, front + 0.45f}, bowl, 50.0f),
        CloseUpCamera("CamStroke", t, {0.0f, cell.y * 0.55f, front + 0.5f}, {0.0f, 0.14f, 0.0f}, 50.0f),
        CloseUpCamera("CamWipe", t, {0.0f, cell.y * 0.75f, front + 0.3f}, {0.0f, 0.0f, 0.0f}, 55.0f),
    };
    Forearm(cams[0]->transform(), {0.12f, -0.16f, 0.36f});
    Forearm(cams[1]->transform(), {0.08f, -0.14f, 0.34f});
    Forearm(cams[2]->transform(), {0.1f, -0.15f, 0.3f});
    rack.handUpdate = CageHand("HandUpdate", t, cams, cell);
    rack.handUpdateWipeShit = CageHand("HandWipe", t, cams, cell);
}

} // namespace scenes
