/*
 * Assembles the player's object tree and the touch and desktop controls that drive it, joining
 * scripts through their public fields. BuildPlayer makes the body, the view below it and a
 * separate root camera. BuildHudControls fills the fields of UIInGame, orders the elements so that
 * touches reach the right one, and ends by looking up the CharacterControl in the scene, so the
 * player must be built before the controls to be found. Cards, popup and corner buttons the HUD
 * already holds are kept, while the action buttons are made on each call.
 */
#include "scenes/PlayerBuilder.h"

#include "engine/Camera.h"
#include "engine/CameraRig.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Transform.h"
#include "engine/VirtualCamera.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Ui.h"
#include "game/ui/ShowInforItems.h"
#include "game/ui/ShowInforPet.h"
#include "game/ui/UIInGame.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/BtnPickUp.h"
#include "game/world/MobileInput/BtnPlace.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MobileInput/DesktopKeys.h"
#include "game/world/MobileInput/FixedTouchField.h"
#include "game/world/MobileInput/FloatingJoystick.h"
#include "game/world/MobileInput/MobileInput.h"
#include "game/world/PanelSellShelves.h"
#include "scenes/SceneKit.h"

#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Label;
using kit::Panel;
using kit::Place;

// Measured from the feet. The capsule set up in BuildPlayer spans 0.95 - 0.85 = 0.10 to 0.95 +
// 0.85 = 1.80, so the eye stays inside the body, 0.2 below its top.
constexpr float kEyeHeight = 1.6f;
// A person's pace in a shop, not the body's defaults: the store is 18 m across.
constexpr float kWalkingSpeed = 4.0f;
// Crossing the 18 m store takes 3 s at this speed, against 4.5 s at the walking pace.
constexpr float kRunningSpeed = 6.0f;

// The name is resolved once, at the call, so a scene must name its layers before BuildPlayer runs;
// naming them later leaves the stored masks as they were.
int MaskOf(const char* layerName) { return LayerMask::Of(Layers::NameToLayer(layerName)); }

// Both anchors are the same point and the pivot is the middle, so `pos` is the offset of the
// button's centre from that point and `size` is its real size. The button comes back hidden:
// whoever needs it must activate it, or activate its parent as well.
Button* ActionButton(const std::string& name, Transform* parent, const std::string& text, Vector2 anchor, Vector2 pos,
                     Vector4 colour, Vector2 size = {190, 110}) {
    Button* b = kit::LabelButton(name, parent, text, colour, size, 28);
    Place(b->gameObject(), anchor, anchor, Vector2(0.5f), pos, size);
    b->gameObject()->SetActive(false);
    return b;
}

// An element that takes the pointer but draws nothing.
Image* Catcher(const std::string& name, Transform* parent) {
    Image* img = Ui::Create<Image>(name, parent);
    // Zero alpha rather than an inactive object: an inactive one would stop taking touches too.
    img->SetColor(Vector4(1, 1, 1, 0));
    return img;
}

// Both cards hang at the same place, their left edge 60 right of the screen's middle and their
// centre 120 above it, so showing them together would make them overlap.
void BuildCards(Transform* root, UIInGame& hud) {
    if (!hud.showInforItems) {
        Image* back = Panel("ShowInforItems", root, Vector4(0.08f, 0.10f, 0.15f, 0.85f));
        Place(back->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {60, 120}, {360, 130});
        // The card lies over the look field; as a pointer target it would swallow drags that start
        // on it.
        back->SetRaycastTarget(false);
        auto* card = back->gameObject()->AddComponent<ShowInforItems>();
        card->imgIcon = Panel("Icon", back->transform(), Vector4(1));
        Place(card->imgIcon->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12, 0}, {100, 100});
        card->imgIcon->SetRaycastTarget(false);
        card->txtNameItems = Label("Name", back->transform(), "", 28, TextAnchor::UpperLeft);
        // The text begins at 124 = 12 margin + 100 icon + 12 gap and ends at 354, just inside the
        // card's 360.
        Place(card->txtNameItems->gameObject(), {0, 1}, {0, 1}, {0, 1}, {124, -12}, {230, 50});
        card->txtCountItems = Label("Count", back->transform(), "", 26, TextAnchor::LowerLeft, Hex(0xFFE08A));
        Place(card->txtCountItems->gameObject(), {0, 0}, {0, 0}, {0, 0}, {124, 12}, {230, 50});
        back->gameObject()->SetActive(false);
        hud.showInforItems = card;
    }
    if (!hud.showInforPet) {
        Image* back = Panel("ShowInforPet", root, Vector4(0.08f, 0.10f, 0.15f, 0.85f));
        Place(back->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {60, 120}, {380, 170});
        back->SetRaycastTarget(false);
        auto* card = back->gameObject()->AddComponent<ShowInforPet>();
        Transform* t = back->transform();
        card->imgIcon = Panel("Icon", t, Vector4(1));
        Place(card->imgIcon->gameObject(), {0, 1}, {0, 1}, {0, 1}, {12, -12}, {90, 90});
        card->txtName = Label("Name", t, "", 28, TextAnchor::UpperLeft);
        Place(card->txtName->gameObject(), {0, 1}, {0, 1}, {0, 1}, {114, -12}, {250, 44});
        Image* bar = Panel("HappyBar", t, Vector4(1, 1, 1, 0.15f));
        Place(bar->gameObject(), {0, 0}, {0, 0}, {0, 0}, {12, 14}, {240, 22});
        card->imgFillHappy = Panel("Fill", bar->transform(), Hex(0xFF8FB1));
        card->imgFillHappy->rectTransform()->Stretch();
        // The image keeps the bar's full rectangle and is cut by its fill amount, so the happiness
        // can change without any resizing.
        card->imgFillHappy->SetFillMethod(Image::FillMethod::Horizontal);
        card->txtStatHappy = Label("Happy", t, "", 24, TextAnchor::LowerRight);
        Place(card->txtStatHappy->gameObject(), {1, 0}, {1, 0}, {1, 0}, {-12, 10}, {110, 30});
        card->imgHungry = Panel("Hungry", t, Hex(0xF2B134));
        // The three need icons are 36 wide and start at 114, 158 and 202, which leaves 8 between
        // them.
        Place(card->imgHungry->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {114, 0}, {36, 36});
        card->imgCaress = Panel("Caress", t, Hex(0xFF8FB1));
        Place(card->imgCaress->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {158, 0}, {36, 36});
        card->imgCleanUp = Panel("CleanUp", t, Hex(0x8C5E3C));
        Place(card->imgCleanUp->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {202, 0}, {36, 36});
        // Has to come after the last element of the card: the sweep reaches only graphics that
        // exist now, and `true` takes in inactive ones as well.
        for (auto* g : back->gameObject()->GetComponentsInChildren<Graphic>(true)) g->SetRaycastTarget(false);
        back->gameObject()->SetActive(false);
        hud.showInforPet = card;
    }
}

// The shade is stretched over the whole canvas and stands later in the order than the controls, so
// while the popup is open it lies between the finger and the buttons below.
void BuildSellPopup(Transform* root, UIInGame& hud) {
    if (hud.panelSellShelves) return;
    Image* shade = Panel("PanelSellShelves", root, Vector4(0, 0, 0, 0.6f));
    shade->rectTransform()->Stretch();
    auto* panel = shade->gameObject()->AddComponent<PanelSellShelves>();
    Image* body = Panel("Body", shade->transform(), Vector4(0.12f, 0.14f, 0.2f, 1));
    Place(body->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 380});
    panel->img = body->gameObject();
    Label("Title", body->transform(), "Sell this fixture?", 36, TextAnchor::MiddleCenter)
        ->rectTransform()
        ->SetAnchoredPosition({0, 120});
    panel->txtPriceSell = Label("Price", body->transform(), "$0.00", 48, TextAnchor::MiddleCenter, Hex(0xFFE08A));
    Place(panel->txtPriceSell->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {400, 80});
    // The price label is handed over twice, as the text to write and as an object of its own, so
    // both fields must go on pointing to the same element.
    panel->objScale = panel->txtPriceSell->gameObject();
    panel->btnSell = kit::LabelButton("BtnSell", body->transform(), "Sell", Hex(0x7CC66A), {220, 80}, 30);
    // Centres 260 apart with buttons 220 wide leave a gap of 40 between Sell and Keep.
    RectTransform::Of(panel->btnSell->gameObject())->SetAnchoredPosition({-130, -120});
    panel->btnExit = kit::LabelButton("BtnExit", body->transform(), "Keep", Hex(0xE8553D), {220, 80}, 30);
    RectTransform::Of(panel->btnExit->gameObject())->SetAnchoredPosition({130, -120});
    shade->gameObject()->SetActive(false);
    hud.panelSellShelves = panel;
}

} // namespace

// The body itself is never turned here. The yaw goes to the view, the hand and the aim
// controller's starting rotation, and the three must agree or the look would start from a
// different heading than the one shown.
CharacterControl* BuildPlayer(Vector3 position, float yaw) {
    GameObject* body = GameObject::Create("Player");
    body->SetTag(Tags::kPlayer);
    body->transform()->SetPosition(position);
    auto* cc = body->AddComponent<CharacterController>();
    // Twice this radius, 0.7, is the least width of passage the player can fit through.
    cc->SetRadius(0.35f);
    cc->SetHeight(1.7f);
    // The capsule (grown by its skin) clears the floor, so the first sweep does not start in it.
    cc->SetCenter({0.0f, 0.95f, 0.0f});
    auto* steps = body->AddComponent<AudioSource>();
    steps->SetPlayOnAwake(false);
    auto* player = body->AddComponent<CharacterControl>();
    player->characterController = cc;
    player->walkingSpeed = kWalkingSpeed;
    player->runningSpeed = kRunningSpeed;
    int goods = MaskOf("Goods");
    // Pets and droppings are taken out of the general mask and given one of their own, so a ray
    // cast with layerMask passes through them to what lies behind.
    player->layerMask = LayerMask::kDefaultRaycastLayers & ~goods;
    player->layerMaskPet = goods;
    player->layerMaskGround = MaskOf("Ground");
    player->layerMaskShelves = MaskOf("Shootable");

    GameObject* view = GameObject::Create("View", body->transform());
    view->transform()->SetLocalPosition({0.0f, kEyeHeight, 0.0f});
    view->transform()->SetLocalRotation(Quat::Euler(0.0f, yaw, 0.0f));
    auto* vcam = view->AddComponent<VirtualCamera>();
    auto* aim = view->AddComponent<AimController>();
    aim->player = player;
    aim->virtualCamera = vcam;
    // x is the pitch and y the yaw, the same order as in the Euler angles given to the view above.
    aim->currentRotation = Vector2(0.0f, yaw);
    aim->lookXLimit = 80.0f;
    aim->smoothSpeed = 0.5f;
    GameObject* aimPoint = GameObject::Create("AimPoint", view->transform());
    aim->animPoint = aimPoint->transform();
    GameObject* hold = GameObject::Create("HoldPoint", view->transform());
    // A child of the view, so what is held follows the look up and down. With a level look the
    // point is at 1.6 - 0.45 = 1.15 above the feet.
    hold->transform()->SetLocalPosition({0.0f, -0.45f, 0.9f});
    player->point_PickUp = hold->transform();
    GameObject* hand = GameObject::Create("Hand", body->transform());
    // Under the body instead of the view, so tilting the look does not carry the hand along; it
    // sits 1.3 above the feet.
    hand->transform()->SetLocalPosition({0.25f, kEyeHeight - 0.3f, 0.3f});
    hand->transform()->SetLocalRotation(Quat::Euler(0.0f, yaw, 0.0f));
    aim->hand = hand->transform();
    player->aimControl = aim;

    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag(Tags::kMainCamera);
    // The camera is a root object, so it is given the view's world pose here and the first picture
    // already comes from the player's eye.
    camera->transform()->SetPositionAndRotation(view->transform()->position(), view->transform()->rotation());
    auto* cam = camera->AddComponent<Camera>();
    // Well below the capsule's 0.35 radius, so a wall the body is pressed against is not cut open
    // by the near plane.
    cam->SetNearClipPlane(0.05f);
    cam->SetFieldOfView(60.0f);
    camera->AddComponent<CameraRig>()->SetDefaultBlendTime(0.5f);
    return player;
}

// Sibling order decides who gets a touch: later elements lie over earlier ones. Keep the look
// field first within the controls and the controls first within the canvas when adding anything.
void BuildHudControls(Transform* hudCanvas, UIInGame& hud) {
    GameObject* controls = Ui::CreateElement("Controls", hudCanvas);
    controls->GetComponent<RectTransform>()->Stretch();
    // Under every other element of the HUD: its look field covers the screen, and the HUD's own
    // buttons (the strip, the boosts, the hire prompt) must take their taps first.
    controls->transform()->SetAsFirstSibling();
    Transform* c = controls->transform();
    hud.uiControll = controls;

    // Under everything else, so buttons and the stick take their own taps.
    Image* lookArea = Catcher("LookField", c);
    lookArea->rectTransform()->Stretch();
    auto* field = lookArea->gameObject()->AddComponent<FixedTouchField>();

    Image* stickArea = Catcher("Joystick", c);
    // The area reaches 760 by 620 from the corner, far beyond the visible 280 disc, whose resting
    // centre is at (380 - 60, 310 - 60) = (320, 250).
    Place(stickArea->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {760, 620});
    auto* stick = stickArea->gameObject()->AddComponent<FloatingJoystick>();
    // Round, dark under light: it reads on a bright floor as on a dark one.
    Image* background = Panel("Background", stickArea->transform(), Vector4(0.08f, 0.10f, 0.15f, 0.35f));
    background->SetSprite("Kit_Knob");
    Place(background->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-60, -60}, {280, 280});
    Image* knob = Panel("Handle", background->transform(), Vector4(1, 1, 1, 0.75f));
    knob->SetSprite("Kit_Knob");
    // A 120 knob centred in a 280 disc has (280 - 120) / 2 = 80 to move before its edge meets the
    // rim.
    Place(knob->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120});
    knob->SetRaycastTarget(false);
    stick->background = background->rectTransform();
    stick->handle = knob->rectTransform();

    // The crosshair and the long-press fill around it.
    // A light dot in a dark ring, seen on any background.
    Image* cross = Panel("Crosshair", c, Vector4(0.05f, 0.06f, 0.08f, 0.7f));
    cross->SetSprite("Kit_Knob");
    Place(cross->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {18, 18});
    // Crosshair and dot lie over the middle of the look field; as pointer targets they would leave
    // a dead spot there for drags.
    cross->SetRaycastTarget(false);
    Image* dot = Panel("Dot", cross->transform(), Vector4(1, 1, 1, 0.95f));
    dot->SetSprite("Kit_Knob");
    Place(dot->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    dot->SetRaycastTarget(false);
    if (!hud.imgLoadingChangePosShelves) {
        Image* fill = Panel("ImgLoadingChangePosShelves", c, Hex(0x7CF29A, 0.85f));
        Place(fill->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120});
        fill->SetFillMethod(Image::FillMethod::Radial360);
        fill->SetFillOrigin(2);
        fill->SetFillAmount(0.0f);
        fill->SetRaycastTarget(false);
        fill->gameObject()->SetActive(false);
        hud.imgLoadingChangePosShelves = fill;
    }

    // Offsets from this corner run left with negative x and up with positive y. BtnPickUp at -150
    // and 220 wide covers 40 to 260 from the right edge.
    const Vector2 br(1, 0);
    const Vector4 blue = Hex(0x3FA7D6), green = Hex(0x7CC66A), orange = Hex(0xF2B134), red = Hex(0xE8553D);
    hud.btnPickUp = ActionButton("BtnPickUp", c, "Pick up", br, {-150, 330}, green, {220, 130});
    hud.btnPickUp->gameObject()->AddComponent<BtnPickUp>();
    hud.btnPlace = ActionButton("BtnPlace", c, "Place", br, {-150, 500}, blue, {220, 130});
    hud.btnPlace->gameObject()->AddComponent<BtnPlace>();
    hud.btnThrow = ActionButton("BtnThrow", c, "Throw", br, {-390, 200}, orange);
    hud.btnOpenBox = ActionButton("BtnOpenBox", c, "Open", br, {-390, 340}, orange);
    hud.btnRotateLeft = ActionButton("BtnRotateLeft", c, "Turn left", br, {-600, 200}, blue);
    // Takes the same place as BtnThrow, so the two must not be active at once.
    hud.btnRotateRight = ActionButton("BtnRotateRight", c, "Turn right", br, {-390, 200}, blue);

    // The fixture panel: put down, sell, cancel.
    GameObject* drag = Ui::CreateElement("InforDragShelves", c);
    Place(drag, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 40}, {720, 110});
    hud.btnPlaceShelves = ActionButton("BtnPlaceShelves", drag->transform(), "Put down", {0.5f, 0.5f}, {-240, 0}, green);
    hud.btnSellShelves = ActionButton("BtnSellShelves", drag->transform(), "Sell", {0.5f, 0.5f}, {0, 0}, orange);
    hud.btnCanelShelves = ActionButton("BtnCanelShelves", drag->transform(), "Cancel", {0.5f, 0.5f}, {240, 0}, red);
    // ActionButton hides what it makes. These three are switched on again because the panel around
    // them is what gets shown and hidden.
    for (auto* b : {hud.btnPlaceShelves.Get(), hud.btnSellShelves.Get(), hud.btnCanelShelves.Get()})
        b->gameObject()->SetActive(true);
    drag->SetActive(false);
    hud.inforDragShelves = drag;

    // The pet care buttons.
    GameObject* interact = Ui::CreateElement("InteractBtn", c);
    // Stretched to the size of the controls, so the corner anchor means the same for these buttons
    // as for those placed directly under the controls.
    interact->GetComponent<RectTransform>()->Stretch();
    hud.btnEat = ActionButton("BtnEat", interact->transform(), "Feed", br, {-390, 480}, orange);
    hud.btnCaress = ActionButton("BtnCaress", interact->transform(), "Stroke", br, {-600, 480}, green);
    hud.btnCleanUp = ActionButton("BtnCleanUp", interact->transform(), "Clean", br, {-810, 480}, blue);
    if (!hud.interactBtn) hud.interactBtn = interact;

    // The catalogue and settings stay outside the controls: they are hidden on their own.
    if (!hud.btnShop) {
        hud.btnShop = kit::LabelButton("BtnShop", hudCanvas, "Shop", blue, {170, 80}, 28, "Kit_Pill");
        // Shop ends 220 from the right edge and Settings begins 30 + 170 = 200 from it, which
        // leaves 20 between them.
        Place(hud.btnShop->gameObject(), {1, 1}, {1, 1}, {1, 1}, {-220, -110}, {170, 80});
    }
    if (!hud.btnSetting) {
        hud.btnSetting = kit::LabelButton("BtnSetting", hudCanvas, "Settings", Hex(0x6C7A89), {170, 80}, 26, "Kit_Pill");
        Place(hud.btnSetting->gameObject(), {1, 1}, {1, 1}, {1, 1}, {-30, -110}, {170, 80});
    }
    BuildCards(hudCanvas, hud);
    BuildSellPopup(hudCanvas, hud);

    // Outside the controls: hidden controls must still be read, as giving nothing. The keys
    // go first so the stick they push is read in the same frame.
    auto* keys = Ui::CreateElement("DesktopKeys", hudCanvas)->AddComponent<DesktopKeys>();
    // Keeps a plain pointer, so `hud` must outlive this component.
    keys->hud = &hud;
    keys->joystick = stick;
    keys->lookField = field;
    auto* input = Ui::CreateElement("MobileInput", hudCanvas)->AddComponent<MobileInput>();
    // The same stick and look field that the desktop keys were given: keys and touches meet there,
    // and only this script has to read them.
    input->moveJoyStick = stick;
    input->touchField = field;
    // `true` finds an inactive player too. The search runs just once, here.
    input->player = FindObjectOfType<CharacterControl>(true);
}

} // namespace scenes
