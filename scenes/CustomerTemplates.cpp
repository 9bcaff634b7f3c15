/*
 * Builds the customer templates that the pool keeps, one per gender, each a root object with its
 * parts wired into NPC, AnimNPC and NpcChatBox. A single Animator on the root holds the state, and
 * one ModelInstance per figure, also on the root, carries its pose to that figure's joints. The
 * order of the bodies is a shared rule: the VIP figure comes last, and the crown is looked up
 * there. Controllers are built once per gender and shared, while the bubble lines are loaded once
 * for both templates.
 */
#include "scenes/CustomerTemplates.h"

#include "engine/Animator.h"
#include "engine/Layers.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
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
// What stands in when a figure's file cannot be read: a customer-sized box.
const Vector3 kFigureSize{0.5f, 1.8f, 0.35f};

// Marks are fractions of the clip's length, so changing a length moves its events in seconds but
// keeps their place in the movement.
AnimatorStateData State(AnimType type, float length, bool loop, std::vector<AnimationEventMark> events = {}) {
    AnimatorStateData s;
    s.name = std::string(AnimTypeName(type));
    s.length = length;
    s.loop = loop;
    s.events = std::move(events);
    return s;
}

// Makes a new controller on each call; CustomerController does the sharing. The genders differ
// only in the controller's name and in the voice event of the two payment waits.
std::shared_ptr<AnimatorController> MakeController(TypeGender gender) {
    auto c = std::make_shared<AnimatorController>();
    c->name = std::string("Customer") + std::string(TypeGenderName(gender));
    c->defaultState = std::string(AnimTypeName(AnimType::Idle));
    const std::string voice = gender == TypeGender::Male ? "EventSound_MaleWaitingForPayment"
                                                         : "EventSound_FemaleWaitingForPayment";
    // A reach: the hand meets the unit a little before half-way and is back at the end.
    auto reach = [](AnimType type, float length) {
        // For a 1.1 s clip the pick-up is raised at about 0.5 s and the end at 1.1 s.
        return State(type, length, false, {{0.45f, "EventPickUp"}, {1.0f, "EndEventPickUp"}});
    };
    auto waiting = [&](AnimType type, float length) {
        // The voice mark comes early, 0.6 s into the 3.0 s clip and 0.72 s into the 3.6 s one, and
        // the end mark closes the wait.
        return State(type, length, false, {{0.2f, voice}, {1.0f, "EventEndWaitingForPayment"}});
    };
    // Pay raises two events in order, EventTypePayment at 0.6 s and EventPay at 1.0 s. The two
    // SuccessfulPayment clips play once without marks, so no clip event tells when they are over.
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
    // Each side has a lower bound so that a thin prop is still easy to tap: the card's 0.09 x 0.01
    // x 0.055 becomes 0.25 x 0.12 x 0.2.
    col->SetSize({std::max(size.x, 0.25f), std::max(size.y, 0.12f), std::max(size.z, 0.2f)});
    // The collider is switched apart from the object, so showing the prop does not by itself make
    // it tappable; both have to be turned on.
    col->SetEnabled(false);
    r->outlineColor = glm::vec4(1.0f, 0.85f, 0.2f, 1.0f);
    go->SetActive(false);
    return go;
}

} // namespace

// The first call builds both controllers, whichever gender is asked for. Any value other than Male
// gets the female one.
std::shared_ptr<const AnimatorController> CustomerController(TypeGender gender) {
    static const std::shared_ptr<const AnimatorController> female = MakeController(TypeGender::Famale);
    static const std::shared_ptr<const AnimatorController> male = MakeController(TypeGender::Male);
    return gender == TypeGender::Male ? male : female;
}

std::vector<GameObject*> BuildCustomerBodies(Transform* parent, TypeGender gender) {
    const bool male = gender == TypeGender::Male;
    // Two colourings of the gender's figure, then the VIP guest.
    struct Look {
        const char* file;
        const char* variant;
    };
    // The order is relied on below: index 2 is taken as the VIP, which is the same model for both
    // genders. The loop's count of 3 has to follow any change in this table.
    const Look looks[] = {
        {male ? "models/customer_male.glb" : "models/customer_female.glb", "tan"},
        {male ? "models/customer_male.glb" : "models/customer_female.glb", "fair"},
        {"models/vip.glb", ""},
    };
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 3; ++i) {
        const bool vip = i == 2;
        auto model = Model::Load(looks[i].file, kFigureSize);
        GameObject* body = model->Instantiate(vip ? "BodyVip" : "Body" + std::to_string(i), parent, looks[i].variant);
        // The customer's own animator holds the state (and raises the events AnimNPC takes);
        // the figure's would only idle beside it, so it and its pose step stand down.
        if (auto* a = body->GetComponent<Animator>()) a->SetEnabled(false);
        if (auto* m = body->GetComponent<ModelInstance>()) m->SetEnabled(false);
        bodies.push_back(body);
    }
    return bodies;
}

GameObject* BuildCustomerTemplate(TypeGender gender, const std::vector<std::string>& bubbleLines) {
    // The tags are registered before Prop puts them on the money and the card.
    Tags::Register("Money");
    Tags::Register("BankCard");
    GameObject* root = GameObject::CreateTemplate(std::string("Customer_") + std::string(TypeGenderName(gender)));
    Transform* t = root->transform();

    auto* npc = root->AddComponent<NPC>();
    npc->typeGender = gender;
    GameObject* bodies = GameObject::Create("Bodies", t);
    const std::vector<GameObject*> figures = BuildCustomerBodies(bodies->transform(), gender);
    // Entries 0 and 1 are the gender's two colourings and entry 2 is the VIP, in the order
    // BuildCustomerBodies returns them.
    for (GameObject* body : figures) npc->listMeshNPC.emplace_back(body);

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
    // Each figure is posed from the customer's animator: its pose step sits beside it on the
    // root, bound to the figure's joints (only the shown body is drawn).
    for (GameObject* body : figures) {
        // The figure's own instance was disabled, but it still supplies the model and the nodes to
        // bind. A figure without one, or without a model, is skipped and gets no pose step.
        const ModelInstance* own = body->GetComponent<ModelInstance>();
        if (!own || !own->model()) continue;
        std::vector<Ref<Transform>> joints;
        // Joints are collected in the model's node order, so joint n stands for node n; skipping
        // or sorting entries would pose the wrong parts.
        for (int n = 0; n < int(own->model()->nodes().size()); ++n) joints.emplace_back(own->node(n));
        root->AddComponent<ModelInstance>()->Bind(own->model(), std::move(joints));
    }
    // Relies on the VIP being last. If the figure has no "hat_top" node, crown is left unassigned.
    if (!figures.empty())
        if (const ModelInstance* vip = figures.back()->GetComponent<ModelInstance>())
            if (Transform* hat = vip->FindNode("hat_top")) npc->crown = hat->gameObject();
    // AnimNPC sits on the same object as the Animator and is linked both ways: it knows the NPC
    // and the animator, and the NPC knows it.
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
    // Keeps the bubble's image from catching pointer hits meant for what lies behind it.
    img->SetRaycastTarget(false);
    Text* text = kit::Label("Text", img->transform(), "", 14, TextAnchor::MiddleCenter, Hex(0x24313D));
    text->rectTransform()->Stretch();
    box->img = img;
    box->txtTalk = text;
    box->bubble = img->gameObject();
    // Only the bubble image is hidden; the canvas and its NpcChatBox stay active, and the text
    // goes with the image as its child.
    img->gameObject()->SetActive(false);
    npc->npcChatBox = box;
    return root;
}

// Appends without clearing, so a second call on the same pool would add another pair. The female
// template goes in first, then the male.
void BuildCustomerTemplates(PoolingObj& pool) {
    const std::vector<std::string> lines = StoreTexts::LoadBubbleLines(StoreTexts::DefaultPath());
    for (TypeGender gender : {TypeGender::Famale, TypeGender::Male})
        pool.listNPC.emplace_back(BuildCustomerTemplate(gender, lines));
}

} // namespace scenes
