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

// The player's own forearm and hand (a figure of its own, whose clips are the close-ups'
// motions), coming in from the lower right of a close-up camera and pointing along `angles`.
// The figure stands on its origin with the elbow above it; the elbow is what sits at `reach`.
constexpr const char* kHandFile = "models/care_hand.glb";
const Vector3 kHandSize{0.12f, 0.2f, 0.5f};

std::shared_ptr<const Model> HandModel() { return Model::Load(kHandFile, kHandSize); }

GameObject* Forearm(Transform* cam, Vector3 reach, Vector3 angles) {
    GameObject* arm = GameObject::Create("Forearm", cam);
    arm->transform()->SetLocalPosition(reach);
    arm->transform()->SetLocalEulerAngles(angles);
    GameObject* figure = HandModel()->Instantiate("Hand", arm->transform());
    if (auto* a = figure->GetComponent<Animator>()) a->SetEnabled(false);
    if (auto* m = figure->GetComponent<ModelInstance>()) {
        m->SetEnabled(false);
        if (Transform* elbow = m->FindNode("elbow")) figure->transform()->SetLocalPosition(-elbow->localPosition());
    }
    return figure;
}

// Where a held prop goes: the hand's wrist (the figure itself if it has none).
Transform* Wrist(GameObject* hand) {
    auto* m = hand->GetComponent<ModelInstance>();
    Transform* wrist = m ? m->FindNode("wrist") : nullptr;
    return wrist ? wrist : hand->transform();
}

// `poser`'s animator moves the hand figure: what the poser plays, the forearm shows.
void PoseBy(GameObject* hand, GameObject* poser) {
    auto* m = hand->GetComponent<ModelInstance>();
    if (!m || !m->model()) return;
    std::vector<Ref<Transform>> joints;
    for (int n = 0; n < int(m->model()->nodes().size()); ++n) joints.emplace_back(m->node(n));
    poser->AddComponent<ModelInstance>()->Bind(m->model(), std::move(joints));
}

// A cage rack's close-up hand: its animator plays the hand figure's clips (their lengths and end
// events time the close-up) on the three forearms, one per camera.
HandUpdate* CageHand(const std::string& name, Transform* rack, const std::vector<GameObject*>& cams,
                     const std::vector<GameObject*>& hands) {
    GameObject* go = GameObject::Create(name, rack);
    auto* hand = go->AddComponent<HandUpdate>();
    hand->m_Anim = go->AddComponent<Animator>(HandModel()->controller());
    for (GameObject* cam : cams) hand->listCam.emplace_back(cam);
    for (GameObject* h : hands) PoseBy(h, go);
    // Prop 0: the brush that wipes the cage floor, held in the wiping hand.
    GameObject* brush = GameObject::Create("Brush", Wrist(hands[2]));
    brush->transform()->SetLocalPosition({0.0f, -0.045f, 0.12f});
    brush->transform()->SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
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
        GameObject* arm = Forearm(cam->transform(), {0.2f, -0.22f, 0.45f}, {8.0f, -12.0f, 0.0f});
        garbage->cam = cam;

        // The broom hand's animator plays the hand figure's 3 s sweep on the close-up's forearm.
        GameObject* handGo = GameObject::Create("BroomHand", pile->transform());
        auto* hand = handGo->AddComponent<Hand>();
        hand->m_Anim = handGo->AddComponent<Animator>(HandModel()->controller());
        PoseBy(arm, handGo);
        // Held at the top of its handle, the head out on the floor ahead.
        GameObject* broom = GameObject::Create("Broom", Wrist(arm));
        broom->transform()->SetLocalPosition({0.0f, 0.22f, 0.98f});
        broom->transform()->SetLocalEulerAngles({-100.0f, 0.0f, 0.0f});
        Prop("models/broom.glb", {0.32f, 1.28f, 0.08f}, "Model", broom->transform());
        broom->SetActive(false);
        hand->dataHands.push_back({HandType::Sweeping, broom});
        hand->handType = HandType::Sweeping;
        handGo->SetActive(false);
        garbage->hand = hand;

        // The cleaner stands here and turns to the pile's yaw plus a half turn: in front of it.
        GameObject* point = GameObject::Create("PointCleaningStaff", pile->transform());
        point->transform()->SetLocalPosition({0.0f, 0.0f, 0.8f});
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
    std::vector<GameObject*> hands = {
        Forearm(cams[0]->transform(), {0.17f, -0.24f, 0.22f}, {-28.0f, -20.0f, 0.0f}),
        Forearm(cams[1]->transform(), {0.12f, -0.2f, 0.16f}, {-36.0f, -14.0f, 0.0f}),
        Forearm(cams[2]->transform(), {0.15f, -0.24f, 0.2f}, {-20.0f, -18.0f, 0.0f}),
    };
    // The feeding hand brings the food in a bowl of its own.
    GameObject* food = GameObject::Create("FoodBowl", Wrist(hands[0]));
    food->transform()->SetLocalPosition({0.0f, 0.02f, 0.09f});
    Prop("models/bowl.glb", {0.12f, 0.045f, 0.12f}, "Model", food->transform());
    rack.handUpdate = CageHand("HandUpdate", t, cams, hands);
    rack.handUpdateWipeShit = CageHand("HandWipe", t, cams, hands);
}

} // namespace scenes
