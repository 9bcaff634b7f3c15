#include "scenes/CustomerTemplates.h"

#include "engine/Animator.h"
#include "engine/Layers.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "game/people/AnimNPC.h"
#include "game/people/AnimType.h"
#include "game/people/NPC.h"
#include "game/people/NpcChatBox.h"
#include "game/world/PoolingObj.h"
#include "scenes/SceneKit.h"
#include "scenes/StoreTexts.h"

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Mesh;

constexpr float kBubbleHeight = 2.25f;

AnimatorStateData State(AnimType type, float length, bool loop, std::vector<AnimationEventMark> events = {}) {
    AnimatorStateData s;
    s.name = std::string(AnimTypeName(type));
    s.length = length;
    s.loop = loop;
    s.events = std::move(events);
    return s;
}

std::shared_ptr<AnimatorController> MakeController(TypeGender gender) {
    auto c = std::make_shared<AnimatorController>();
    c->name = std::string("Customer") + std::string(TypeGenderName(gender));
    c->defaultState = std::string(AnimTypeName(AnimType::Idle));
    const std::string voice = gender == TypeGender::Male ? "EventSound_MaleWaitingForPayment"
                                                         : "EventSound_FemaleWaitingForPayment";
    // A reach: the hand meets the unit a little before half-way and is back at the end.
    auto reach = [](AnimType type, float length) {
        return State(type, length, false, {{0.45f, "EventPickUp"}, {1.0f, "EndEventPickUp"}});
    };
    auto waiting = [&](AnimType type, float length) {
        return State(type, length, false, {{0.2f, voice}, {1.0f, "EventEndWaitingForPayment"}});
    };
    c->states = {
        State(AnimType::Idle, 2.0f, true),
        State(AnimType::Walk, 1.0f, true),
        State(AnimType::WalkHoldingBag, 1.0f, true),
        State(AnimType::WalkHoldingBasket, 1.0f, true),
        reach(AnimType::PickingUp_3, 1.1f),
        reach(AnimType::PickingUp_2, 1.1f),
        reach(AnimType::PickingUp_1, 1.3f), // the lowest level: a bend
        State(AnimType::Pay, 1.0f, false, {{0.6f, "EventTypePayment"}, {1.0f, "EventPay"}}),
        State(AnimType::PayIdle, 2.0f, true),
        reach(AnimType::PickingUp_4, 1.2f),
        State(AnimType::Waiting, 2.0f, true),
        State(AnimType::Disappointed, 1.6f, false, {{1.0f, "EventEndDisappointed"}}),
        reach(AnimType::PickingUp_5, 1.3f), // the top level: on tiptoe
        waiting(AnimType::WaitingForPayment_1, 3.0f),
        waiting(AnimType::WaitingForPayment_2, 3.6f),
        State(AnimType::SuccessfulPayment_1, 1.5f, false),
        State(AnimType::SuccessfulPayment_2, 1.5f, false),
        State(AnimType::PaymentFailed, 1.4f, false, {{1.0f, "EventEndPaymentFailed"}}),
    };
    return c;
}

// A prop held out at the payment: hidden, its collider (for the tap) off until then.
GameObject* Prop(const std::string& name, const std::string& tag, Transform* parent, Vector3 at, Vector3 size,
                 Vector4 colour) {
    MeshRenderer* r = Mesh(name, PrimitiveMesh::Cube, at, size, colour, parent);
    GameObject* go = r->gameObject();
    go->SetTag(tag);
    auto* col = go->AddComponent<BoxCollider>();
    col->SetSize({std::max(size.x, 0.25f), std::max(size.y, 0.12f), std::max(size.z, 0.2f)});
    col->SetEnabled(false);
    r->outlineColor = glm::vec4(1.0f, 0.85f, 0.2f, 1.0f);
    go->SetActive(false);
    return go;
}

} // namespace

std::shared_ptr<const AnimatorController> CustomerController(TypeGender gender) {
    static const std::shared_ptr<const AnimatorController> female = MakeController(TypeGender::Famale);
    static const std::shared_ptr<const AnimatorController> male = MakeController(TypeGender::Male);
    return gender == TypeGender::Male ? male : female;
}

std::vector<GameObject*> BuildCustomerBodies(Transform* parent, TypeGender gender) {
    struct Look {
        unsigned clothes, trousers;
    };
    const bool male = gender == TypeGender::Male;
    const Look looks[] = {
        male ? Look{0x3FA7D6, 0x2F3B45} : Look{0xF08A5D, 0x5E4B8B},
        male ? Look{0x59A14F, 0x4A4A4A} : Look{0x4ECDC4, 0x34495E},
        Look{0x1C1C1C, 0x1C1C1C}, // the VIP guest's dark suit
    };
    const unsigned skin = male ? 0xE0AC69 : 0xF1C27D;
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 3; ++i) {
        const bool vip = i == 2;
        GameObject* body = GameObject::Create(vip ? "BodyVip" : "Body" + std::to_string(i), parent);
        Transform* b = body->transform();
        Mesh("Legs", PrimitiveMesh::Cube, {0.0f, 0.42f, 0.0f}, {0.34f, 0.84f, 0.22f}, Hex(looks[i].trousers), b);
        Mesh("Torso", PrimitiveMesh::Capsule, {0.0f, 1.15f, 0.0f}, {0.46f, 0.7f, 0.3f}, Hex(looks[i].clothes), b);
        Mesh("Head", PrimitiveMesh::Sphere, {0.0f, 1.66f, 0.0f}, {0.26f, 0.28f, 0.26f}, Hex(skin), b);
        if (!male) Mesh("Hair", PrimitiveMesh::Sphere, {0.0f, 1.7f, -0.05f}, {0.3f, 0.3f, 0.3f}, Hex(0x5B3A29), b);
        if (vip) {
            GameObject* crown = Mesh("Crown", PrimitiveMesh::Cylinder, {0.0f, 1.86f, 0.0f}, {0.2f, 0.1f, 0.2f},
                                     Hex(0xFFD166), b)->gameObject();
            (void)crown;
        }
        bodies.push_back(body);
    }
    return bodies;
}

GameObject* BuildCustomerTemplate(TypeGender gender, const std::vector<std::string>& bubbleLines) {
    Tags::Register("Money");
    Tags::Register("BankCard");
    GameObject* root = GameObject::CreateTemplate(std::string("Customer_") + std::string(TypeGenderName(gender)));
    Transform* t = root->transform();

    auto* npc = root->AddComponent<NPC>();
    npc->typeGender = gender;
    GameObject* bodies = GameObject::Create("Bodies", t);
    for (GameObject* body : BuildCustomerBodies(bodies->transform(), gender)) npc->listMeshNPC.emplace_back(body);
    if (GameObject* vip = npc->listMeshNPC.back().Get())
        if (Transform* crown = vip->transform()->Find("Crown")) npc->crown = crown->gameObject();

    GameObject* hand = GameObject::Create("HandPickUp", t);
    hand->transform()->SetLocalPosition({0.22f, 1.0f, 0.32f});
    npc->handPickUp = hand;
    npc->money = Prop("Money", "Money", t, {0.15f, 1.1f, 0.42f}, {0.16f, 0.02f, 0.08f}, Hex(0x6FBF73));
    npc->bankCard = Prop("BankCard", "BankCard", t, {0.15f, 1.1f, 0.42f}, {0.09f, 0.01f, 0.055f}, Hex(0x2E86DE));

    auto* voice = root->AddComponent<AudioSource>();
    voice->SetPlayOnAwake(false);
    voice->SetLoop(false);
    npc->ausNPC = voice;

    auto* agent = root->AddComponent<NavMeshAgent>();
    agent->SetRadius(0.3f);
    agent->SetHeight(1.8f);
    agent->SetSpeed(2.0f);
    agent->SetAngularSpeed(360.0f);
    agent->SetAcceleration(8.0f);
    npc->navMesh = agent;

    auto* anim = root->AddComponent<Animator>(CustomerController(gender));
    auto* driver = root->AddComponent<AnimNPC>();
    driver->m_Anim = anim;
    driver->nPC = npc;
    npc->animNPC = driver;

    // The speech bubble over the head.
    GameObject* canvas = kit::WorldCanvas("ChatBox", {0.0f, kBubbleHeight, 0.0f}, {140, 40}, t);
    auto* box = canvas->AddComponent<NpcChatBox>();
    box->canvas = canvas->GetComponent<Canvas>();
    box->listTalk = bubbleLines;
    Image* img = kit::Panel("Bubble", canvas->transform(), Vector4(1.0f, 1.0f, 1.0f, 0.95f));
    img->rectTransform()->Stretch();
    img->SetRaycastTarget(false);
    Text* text = kit::Label("Text", img->transform(), "", 14, TextAnchor::MiddleCenter, Hex(0x24313D));
    text->rectTransform()->Stretch();
    box->img = img;
    box->txtTalk = text;
    box->bubble = img->gameObject();
    img->gameObject()->SetActive(false);
    npc->npcChatBox = box;
    return root;
}

void BuildCustomerTemplates(PoolingObj& pool) {
    const std::vector<std::string> lines = StoreTexts::LoadBubbleLines(StoreTexts::DefaultPath());
    for (TypeGender gender : {TypeGender::Famale, TypeGender::Male})
        pool.listNPC.emplace_back(BuildCustomerTemplate(gender, lines));
}

} // namespace scenes
