/*
 * Fits out the gift visitor and the mascot that the GameController already holds, and adds the
 * hire buttons to the morning offer. BuildVisitors places each visitor's root, hangs animators and
 * figures on it, adds the components it needs and stores them in the visitor's own fields. The
 * animator controllers are made on first use and kept for later calls. BuildHireOfferButtons works
 * on the HUD alone and does not depend on the visitors. Each builder returns without changes when
 * the object it should fill is absent.
 */
#include "scenes/VisitorsBuilder.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"
#include "game/people/NPCGift.h"
#include "game/people/NPCMascot.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "scenes/SceneKit.h"

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Place;

const Vector3 kFigureSize{0.5f, 1.8f, 0.35f};
// Inside, by the door, facing into the store where the player works.
const Vector3 kGiftSpot{-2.8f, -0.15f, 4.2f};
constexpr float kGiftYaw = 90.0f;
// On the pavement beside the door, turned to the passers-by, where the player sees it from
// inside the store too (the front wall hides anything further along).
const Vector3 kMascotSpot{-6.0f, -0.2f, 2.7f};
constexpr float kMascotYaw = 245.0f;

// Without the last argument the state carries no events, as in the gift visitor's Idle and Walk.
AnimatorStateData State(const char* name, float length, bool loop, std::vector<AnimationEventMark> events = {}) {
    AnimatorStateData s;
    s.name = name;
    s.length = length;
    s.loop = loop;
    s.events = std::move(events);
    return s;
}

// One controller serves both bodies of the visitor. It is built on the first call and handed out
// as const, so a change meant for one body cannot be made through it.
std::shared_ptr<const AnimatorController> VisitorController() {
    static const std::shared_ptr<const AnimatorController> c = [] {
        auto controller = std::make_shared<AnimatorController>();
        controller->name = "GiftVisitor";
        controller->defaultState = "Idle";
        controller->states = {State("Idle", 2.4f, true), State("Walk", 1.0f, true)};
        return std::shared_ptr<const AnimatorController>(controller);
    }();
    return c;
}

// Neither state loops; each carries a ResetAnim mark instead, so what follows a dance or a
// greeting is up to the handler of that event.
std::shared_ptr<const AnimatorController> MascotController() {
    static const std::shared_ptr<const AnimatorController> c = [] {
        auto controller = std::make_shared<AnimatorController>();
        controller->name = "Mascot";
        controller->defaultState = "Dance";
        controller->states = {State("Dance", 1.2f, false, {{1.0f, "ResetAnim"}}),
                              State("Hello", 1.6f, false, {{1.0f, "ResetAnim"}})};
        return std::shared_ptr<const AnimatorController>(controller);
    }();
    return c;
}

// The same object is passed as parent and as poser. Both callers add its Animator before they call
// this.
GameObject* Figure(const std::string& file, const std::string& name, const char* variant, GameObject* poser) {
    return kit::PosedFigure(file, kFigureSize, name, poser->transform(), variant, poser);
}

// The gift over the head: a small red box with a gold band, always facing up.
GameObject* Bubble(const std::string& name, Transform* parent) {
    // At 2.2 the canvas sits 0.4 above the head of a figure 1.8 tall.
    GameObject* canvas = kit::WorldCanvas(name, {0.0f, 2.2f, 0.0f}, {60, 60}, parent);
    Image* back = kit::Panel("Back", canvas->transform(), Vector4(1.0f, 1.0f, 1.0f, 0.95f));
    back->rectTransform()->Stretch();
    back->SetRaycastTarget(false);
    Image* box = kit::Panel("Gift", back->transform(), Hex(0xE63946));
    Place(box->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -4}, {36, 30});
    box->SetRaycastTarget(false);
    Image* band = kit::Panel("Ribbon", box->transform(), Hex(0xFFD166));
    Place(band->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {8, 30});
    band->SetRaycastTarget(false);
    Image* bow = kit::Panel("Bow", back->transform(), Hex(0xFFD166));
    // The bow rests just over the box: the box is 30 high and centred at -4, so its top is at 11,
    // and the bow, 8 high at 16, starts at 12.
    Place(bow->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 16}, {20, 8});
    bow->SetRaycastTarget(false);
    return canvas;
}

// The figures hang under two bodies, and the collider and agent sit on the shared root, so they
// serve whichever body is shown.
void BuildGiftVisitor(GameController& gc) {
    NPCGift* gift = gc.npcGift.Get();
    if (!gift) return;
    GameObject* root = gift->gameObject();
    Transform* t = root->transform();
    t->SetPosition(kGiftSpot);
    // The yaw is stored in the visitor as well as applied to the root, so the facing that belongs
    // to this spot is still known after the visitor has turned.
    gift->spotYaw = kGiftYaw;
    t->SetEulerAngles({0.0f, kGiftYaw, 0.0f});

    const char* variants[2] = {"tan", "dark"};
    // Pass 0 fills the female fields and pass 1 the male ones. In both skin lists index 0 is "tan"
    // and index 1 is "dark", so one skin number means the same for either body.
    for (int body = 0; body < 2; ++body) {
        GameObject* bodyGo = GameObject::Create(body == 0 ? "BodyFemale" : "BodyMale", t);
        auto* anim = bodyGo->AddComponent<Animator>(VisitorController());
        for (int skin = 0; skin < 2; ++skin) {
            GameObject* figure = Figure("models/gift_visitor.glb", "Skin" + std::to_string(skin), variants[skin], bodyGo);
            (body == 0 ? gift->listSkinFmale : gift->listSkinMale).emplace_back(figure);
        }
        GameObject* bubble = Bubble(body == 0 ? "BubbleFemale" : "BubbleMale", t);
        if (body == 0) {
            gift->fmale = bodyGo;
            gift->m_AnimFmale = anim;
            gift->bubleFmale = bubble;
        } else {
            gift->male = bodyGo;
            gift->m_AnimMale = anim;
            gift->bubleMale = bubble;
        }
    }

    root->SetTag("NPCGift");
    auto* col = root->AddComponent<BoxCollider>();
    col->SetSize({0.7f, 1.9f, 0.7f});
    // Half the height of 1.9, so the collider stands on the root's origin instead of reaching
    // below the floor.
    col->SetCenter({0.0f, 0.95f, 0.0f});
    gift->m_coll = col;

    auto* agent = root->AddComponent<NavMeshAgent>();
    agent->SetRadius(0.3f);
    agent->SetHeight(1.8f);
    agent->SetSpeed(gc.speedNpc);
    agent->SetAngularSpeed(360.0f);
    agent->SetAcceleration(8.0f);
    // Starts switched off, so the visitor stays where it was put until something enables the
    // agent.
    agent->SetEnabled(false);
    gift->navMeshAgent = agent;
}

// Unlike the gift visitor, the mascot has a single figure, so its Animator sits on the root
// itself.
void BuildMascot(GameController& gc) {
    NPCMascot* mascot = gc.npcMascot.Get();
    if (!mascot) return;
    GameObject* root = mascot->gameObject();
    Transform* t = root->transform();
    t->SetPosition(kMascotSpot);
    t->SetEulerAngles({0.0f, kMascotYaw, 0.0f});
    mascot->m_Anim = root->AddComponent<Animator>(MascotController());
    Figure("models/mascot.glb", "Figure", "blue", root);
    auto* voice = root->AddComponent<AudioSource>();
    voice->SetClip(AudioClips::Get("mascot_voice"));
    // Loops and starts by itself once the mascot wakes, so no call to play it is needed here.
    voice->SetLoop(true);
    voice->SetPlayOnAwake(true);
    mascot->aus = voice;
    // Registered now, though it wakes only with the boost: a volume change before then reaches it.
    mascot->Register();
}

} // namespace

void BuildVisitors(GameController& gc) {
    BuildGiftVisitor(gc);
    BuildMascot(gc);
}

// Needs the offer's panel image, since text and buttons are placed relative to it. Each call
// creates both buttons anew, so it should run once per HUD.
void BuildHireOfferButtons(UIInGame& hud) {
    PanelHireCashier* offer = hud.panelHireCashier.Get();
    Image* body = offer ? offer->img.Get() : nullptr;
    if (!body) return;
    Transform* b = body->transform();
    // The text is optional: without it the buttons are still made. At height 65 and 60 tall it
    // ends at 35, which is 15 above the buttons' top edge at 20.
    if (Transform* text = b->Find("Text")) {
        if (auto* label = text->GetComponent<Text>()) label->SetText("Hire help for today with a video.");
        Place(text->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 65}, {680, 60});
    }
    auto make = [&](const char* name, const char* text, float x) {
        Button* btn = kit::LabelButton(name, b, text, kit::Popup().gold, {320, 80}, 26, "Kit_Pill");
        Place(btn->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, -20}, {320, 80});
        return btn;
    };
    // At 170 either side and 320 wide, the buttons span -330 to -10 and 10 to 330, leaving 20
    // between them.
    offer->btnHireCashierADS = make("BtnHireCashierADS", "Hire a cashier", -170);
    offer->btnHireCleanerADS = make("BtnHireCleanerADS", "Hire a pet sitter", 170);
}

} // namespace scenes
