/*
 * Builds the checkout's objects in code and leaves references to them in the fields of CheckOut
 * and UIInGame, through which the rest of the game reaches them. BuildCheckout runs the world
 * builders first, which hang everything under the counter's transform, then the HUD builders,
 * which hang everything under the HUD's. Pieces that belong to one moment of a sale, such as the
 * payment panels and the cash board, are created switched off. The hire prompt's fields on the HUD
 * are read here, so they must be set before the call.
 */
#include "scenes/CheckoutBuilder.h"

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Transform.h"
#include "engine/VirtualCamera.h"
#include "engine/ui/Ui.h"
#include "game/people/BtnBankCard.h"
#include "game/people/BtnMoney.h"
#include "game/people/CheckOut.h"
#include "game/people/PanelBankCard.h"
#include "game/people/PanelCastPayment.h"
#include "game/ui/PanelNpcVipTip.h"
#include "game/ui/UIInGame.h"
#include "scenes/SceneKit.h"

#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Label;
using kit::Mesh;
using kit::Panel;
using kit::Place;

// The desk's top, in the counter's space (the store builds the desk 1 m high with a 5 cm top).
constexpr float kDeskTop = 1.045f;

const Vector4 kBoard = Hex(0x18222C);
const Vector4 kGreen = Hex(0x3DBE6A);
const Vector4 kRed = Hex(0xE5533D);
const Vector4 kOrange = Hex(0xF29F3D);

// The position is relative to the parent, so nested points add up: PointMoveGoods at 0.18 inside
// the bag, which stands at 1.045, ends up 1.225 above the counter's origin.
GameObject* Point(const std::string& name, Transform* parent, Vector3 local) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(local);
    return go;
}

// A world label that never takes the pointer (the counter's taps go through to the goods).
Text* WorldLabel(const std::string& name, Transform* canvas, const std::string& text, int size, TextAnchor align,
                 Vector2 pos, Vector2 box, Vector4 colour = Vector4(1.0f)) {
    Text* t = Label(name, canvas, text, size, align, colour);
    // Anchors and pivot are all at the centre, so pos counts from the middle of the canvas, with y
    // upward.
    Place(t->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    return t;
}

// Callers make the backing before the labels, so it comes first among the canvas's children and
// lies behind the text. Like the labels, it lets taps through.
Image* WorldBack(const std::string& name, Transform* canvas, Vector4 colour) {
    Image* img = Panel(name, canvas, colour);
    img->rectTransform()->Stretch();
    img->SetRaycastTarget(false);
    return img;
}

// --- in the world -----------------------------------------------------------------------------

void BuildQueueAndPlaces(CheckOut& c, Transform* counter) {
    // From the head in front of the desk toward the door, a little under a metre apart.
    const Vector3 queue[] = {{0.15f, 0.0f, 1.0f}, {-0.75f, 0.0f, 1.35f}, {-1.6f, 0.0f, 1.8f}, {-2.35f, 0.0f, 2.35f}};
    c.queuingPoint.clear();
    // The count is written out here and has to match the entries in queue.
    for (int i = 0; i < 4; ++i) c.queuingPoint.emplace_back(Point("QueuePoint" + std::to_string(i), counter, queue[i]));
    // One empty slot for each queue point, so slot i belongs to QueuePoint i and slot 0 is the
    // customer at the head.
    c.listSlotsNPC.assign(c.queuingPoint.size(), {});

    // Three rows of three on the customers' half of the desk, clear of where cash lands.
    c.listPointGoods.clear();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Columns give x of -0.3, 0 and 0.3; rows give z of 0.3, 0.12 and -0.06, going away
            // from the customer. Row 2, column 1 is PointGoods7 at x 0, z -0.06.
            Vector3 p(-0.3f + 0.3f * float(col), kDeskTop, 0.3f - 0.18f * float(row));
            c.listPointGoods.emplace_back(Point("PointGoods" + std::to_string(row * 3 + col), counter, p));
        }

    // The bag at the desk's right end, open side up.
    GameObject* bag = Point("Bag", counter, {1.02f, kDeskTop, 0.0f});
    // A cube is placed by its centre: half of the 0.26 height is 0.13, which rests the bag's
    // bottom on the desk.
    Mesh("Body", PrimitiveMesh::Cube, {0.0f, 0.13f, 0.0f}, {0.34f, 0.26f, 0.22f}, Hex(0xC89B6D), bag->transform());
    Mesh("Rim", PrimitiveMesh::Cube, {0.0f, 0.265f, 0.0f}, {0.36f, 0.02f, 0.24f}, Hex(0x9C7148), bag->transform());
    c.pointMoveGoods = Point("PointMoveGoods", bag->transform(), {0.0f, 0.18f, 0.0f});

    GameObject* cashier = Point("PointNpcSalesperson", counter, {0.0f, 0.0f, -0.95f});
    c.pointNpcSalesperson = cashier;
}

void BuildView(CheckOut& c, Transform* counter) {
    // The cashier's eyes behind the desk, looking over it at the customer at the head.
    GameObject* cam = Point("CamCheckOut", counter, {0.1f, 2.0f, -1.45f});
    // Pitched 34 degrees down from 2 m, the line of sight falls about 0.67 m per metre and meets
    // the desk top some 1.4 m ahead, close to the desk's middle.
    cam->transform()->SetLocalEulerAngles({34.0f, 0.0f, 0.0f});
    cam->AddComponent<VirtualCamera>()->SetPriority(20);
    // Its priority outranks the player's camera, so it has to start inactive or it would take the
    // view at once.
    cam->SetActive(false);
    c.camCheckOut = cam;
}

void BuildCashBoard(CheckOut& c, Transform* counter) {
    // A board on a post at the desk's left, facing the cashier above the cash that lands there.
    GameObject* stand = Point("CashBoard", counter, {-0.7f, kDeskTop, -0.3f});
    Mesh("Post", PrimitiveMesh::Cylinder, {0.0f, 0.15f, 0.0f}, {0.03f, 0.3f, 0.03f}, Hex(0x2F3B45), stand->transform());
    GameObject* canvas = kit::WorldCanvas("Board", {0.0f, 0.42f, 0.0f}, {48, 32}, stand->transform());
    canvas->transform()->SetLocalEulerAngles({-10.0f, 0.0f, 0.0f});
    Transform* b = canvas->transform();
    WorldBack("Back", b, kBoard);
    const char* names[] = {"Received", "Total", "Change", "Giving"};
    // Pointers to the counter's own fields, in the order of names, so the loop fills each field
    // directly. Reordering one array alone would put amounts beside the wrong captions.
    Ref<Text>* values[] = {&c.txtReceived, &c.txtTotal, &c.txtChange, &c.txtGiving};
    for (int i = 0; i < 4; ++i) {
        // The rows fall at 11, 3.7, -3.6 and -10.9; with boxes 7 high the last ends at -14.4,
        // inside the canvas's lower edge at -16.
        float y = 11.0f - 7.3f * float(i);
        WorldLabel(std::string(names[i]) + "Label", b, names[i], 4, TextAnchor::MiddleLeft, {-10.0f, y}, {26, 7},
                   Hex(0xB8C7D6));
        *values[i] = WorldLabel(names[i], b, "0.00", 5, TextAnchor::MiddleRight, {10.0f, y}, {26, 7});
        values[i]->Get()->SetBold(true);
    }
    // The field holds the whole stand, so switching it shows or hides the post and the board
    // together.
    stand->SetActive(false);
    c.InforCashPayment = stand;
    c.colorRed = kRed;
    c.colorGreen = kGreen;
}

void BuildRegister(CheckOut& c, Transform* counter) {
    // The register's screen on the desk's right, facing the cashier: the running total, the
    // last item's name and price.
    GameObject* stand = Point("Register", counter, {0.58f, kDeskTop, -0.3f});
    Mesh("Base", PrimitiveMesh::Cube, {0.0f, 0.04f, 0.0f}, {0.34f, 0.08f, 0.22f}, Hex(0x2F3B45), stand->transform());
    Mesh("Neck", PrimitiveMesh::Cube, {0.0f, 0.15f, 0.04f}, {0.05f, 0.18f, 0.04f}, Hex(0x2F3B45), stand->transform());
    GameObject* canvas = kit::WorldCanvas("Screen", {0.0f, 0.3f, 0.0f}, {44, 26}, stand->transform());
    canvas->transform()->SetLocalEulerAngles({-20.0f, 0.0f, 0.0f});
    Transform* s = canvas->transform();
    WorldBack("Back", s, Hex(0x0E2A1E));
    // One line each: a total or a long goods name wrapping would run into the line below.
    c.txtSalesRevenue = WorldLabel("Total", s, "", 5, TextAnchor::MiddleCenter, {0, 7}, {42, 9}, Hex(0x8CF2B0));
    c.txtSalesRevenue->SetBold(true);
    c.txtNameGoods = WorldLabel("Name", s, "", 4, TextAnchor::MiddleLeft, {0, -2}, {40, 6});
    c.txtPriceGoods = WorldLabel("Price", s, "", 4, TextAnchor::MiddleRight, {0, -8}, {40, 6}, Hex(0xFFE08A));
    for (Text* t : {c.txtSalesRevenue.Get(), c.txtNameGoods.Get(), c.txtPriceGoods.Get()}) t->SetWrap(false);

    // The card terminal beside it, its display shown while a card payment is open.
    GameObject* terminal = Point("Terminal", counter, {-1.05f, kDeskTop, -0.3f});
    Mesh("Body", PrimitiveMesh::Cube, {0.0f, 0.03f, 0.0f}, {0.12f, 0.06f, 0.2f}, Hex(0x444C56), terminal->transform());
    GameObject* display = kit::WorldCanvas("Display", {0.0f, 0.16f, 0.0f}, {30, 10}, terminal->transform());
    display->transform()->SetLocalEulerAngles({-20.0f, 0.0f, 0.0f});
    WorldBack("Back", display->transform(), Hex(0x1B3A5C));
    c.txtCardPayment = WorldLabel("Text", display->transform(), "Card", 5, TextAnchor::MiddleCenter, {0, 0}, {30, 10});
    c.txtCardPayment->SetBold(true);
    // Only the text is switched off; the terminal and its blank display stay in view.
    c.txtCardPayment->gameObject()->SetActive(false);

    // The payment-confirmed label pops over the desk.
    GameObject* label = kit::WorldCanvas("PaymentConnect", {0.0f, kDeskTop + 0.45f, 0.1f}, {90, 12}, counter);
    c.txtPaymentConnect =
        WorldLabel("Text", label->transform(), "PAYMENT CONFIRMED", 7, TextAnchor::MiddleCenter, {0, 0}, {90, 12}, kGreen);
    c.txtPaymentConnect->SetBold(true);
    // Here too the text's own object is the switch, while its canvas stays active.
    c.txtPaymentConnect->gameObject()->SetActive(false);
}

// --- on the HUD -------------------------------------------------------------------------------

Button* PanelButton(const std::string& name, Transform* parent, const std::string& text, Vector4 colour, Vector2 pos,
                    Vector2 size, int font = 30) {
    Button* b = kit::LabelButton(name, parent, text, colour, size, font);
    // Centre anchors make pos an offset from the middle of the panel's body, which the layout
    // numbers below rely on.
    Place(b->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    return b;
}

// A root that stretches over the HUD without catching the pointer: the counter stays tappable
// around the panel's body.
GameObject* PanelRoot(const std::string& name, Transform* hud) {
    GameObject* root = Ui::CreateElement(name, hud);
    RectTransform::Of(root)->Stretch();
    return root;
}

void BuildCashPanel(UIInGame& hud, Transform* root) {
    GameObject* go = PanelRoot("PanelCastPayment", root);
    auto* panel = go->AddComponent<PanelCastPayment>();
    Image* body = Panel("Body", go->transform(), Vector4(0.08f, 0.10f, 0.15f, 0.92f));
    // Anchored to the middle of the HUD's bottom edge and raised 20 from it.
    Place(body->gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 20}, {1560, 250});
    panel->img = body;
    Transform* b = body->transform();

    struct Cash {
        const char* label;
        float value;
    };
    // Coins are cash templates 0 to 4, notes 5 to 10.
    const Cash coins[] = {{"0.01", 0.01f}, {"0.05", 0.05f}, {"0.10", 0.10f}, {"0.25", 0.25f}, {"0.50", 0.50f}};
    const Cash notes[] = {{"1", 1.0f}, {"2", 2.0f}, {"5", 5.0f}, {"10", 10.0f}, {"20", 20.0f}, {"50", 50.0f}};
    // Matched to coins by index, so a coin added there needs a colour here.
    const Vector4 coinColours[] = {Hex(0xB87333), Hex(0x9EA7AD), Hex(0x9EA7AD), Hex(0xC9A227), Hex(0xC9A227)};
    auto add = [&](const Cash& cash, int index, Vector2 pos, Vector4 colour) {
        // The object's name is built from the label, and the checkout demo finds the buttons by
        // it, for example BtnMoney_0.25. Changing a label changes that path.
        Button* btn = PanelButton(std::string("BtnMoney_") + cash.label, b, std::string("$") + cash.label, colour, pos,
                                  {160, 90});
        auto* money = btn->gameObject()->AddComponent<BtnMoney>();
        money->btn = btn;
        money->indexBtn = index;
        money->money = cash.value;
    };
    // Buttons 160 wide every 180 leave gaps of 20. The sixth note is centred at 240 and ends at
    // 320, clear of the Reset and OK column, which starts at 410.
    for (int i = 0; i < 5; ++i) add(coins[i], i, {-660.0f + 180.0f * float(i), 58.0f}, coinColours[i]);
    // Notes carry on after the five coins: the 50 note, i = 5, gets index 10.
    for (int i = 0; i < 6; ++i) add(notes[i], 5 + i, {-660.0f + 180.0f * float(i), -58.0f}, Hex(0x4E9F5B));
    panel->btnReset = PanelButton("BtnReset", b, "Reset", kOrange, {560, 58}, {300, 90});
    panel->btnOk = PanelButton("BtnOk", b, "OK", kGreen, {560, -58}, {300, 90}, 36);
    // This root carries the panel component, so its active state tells whether the panel is open;
    // the demo checks exactly that.
    go->SetActive(false);
    hud.panelCastPayment = panel;
}

void BuildCardPanel(UIInGame& hud, Transform* root) {
    GameObject* go = PanelRoot("PanelBankCard", root);
    auto* panel = go->AddComponent<PanelBankCard>();
    Image* body = Panel("Body", go->transform(), Vector4(0.08f, 0.10f, 0.15f, 0.92f));
    Place(body->gameObject(), {1, 0}, {1, 0}, {1, 0}, {-40, 20}, {470, 640});
    panel->img = body;
    Transform* b = body->transform();

    Image* screen = Panel("Display", b, Hex(0x0E2A1E));
    Place(screen->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 250}, {410, 90});
    panel->txtMoney = Label("Amount", screen->transform(), "", 52, TextAnchor::MiddleRight, Hex(0x8CF2B0));
    // With anchors on opposite corners the size is a difference from the parent: 410 - 24 gives
    // 386 wide, and the shift of -8 leaves 4 free on the left and 20 on the right, where the
    // digits end.
    Place(panel->txtMoney->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-8, 0}, {-24, 0});
    panel->txtMoney->SetBold(true);

    const char* keys[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {".", "0", "x"}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            std::string k = keys[row][col];
            // The delete key is recognised by its text, so its entry in keys must equal kDelete.
            Vector4 colour = k == BtnBankCard::kDelete ? Hex(0x8A5A44) : Hex(0x3A4A5A);
            // Row 1, column 1 puts "5" at (0, 45). The bottom row is centred at -155 and ends at
            // -199, above the Reset and OK buttons, whose tops are at -220.
            Button* btn = PanelButton("Key_" + k, b, k, colour, {-140.0f + 140.0f * float(col), 145.0f - 100.0f * float(row)},
                                      {125, 88}, 40);
            auto* key = btn->gameObject()->AddComponent<BtnBankCard>();
            key->btn = btn;
            // The same string serves as label, object name and key value. The demo types an amount
            // by turning each character into such a name, "7" into Key_7.
            key->str = k;
        }
    panel->btnReset = PanelButton("BtnReset", b, "Reset", kOrange, {-105, -262}, {200, 84});
    panel->btnOk = PanelButton("BtnOk", b, "OK", kGreen, {105, -262}, {200, 84}, 36);
    go->SetActive(false);
    hud.panelBankCard = panel;
}

void BuildVipTip(UIInGame& hud, Transform* root) {
    // Modal: the dim backing takes the pointer while the popup is open.
    Image* dim = Panel("PanelNpcVipTip", root, Vector4(0.0f, 0.0f, 0.0f, 0.55f));
    dim->rectTransform()->Stretch();
    // The component sits on the dim backing itself, so hiding that one object closes the popup and
    // frees the pointer. The demo also knows the popup by this object's name.
    auto* panel = dim->gameObject()->AddComponent<PanelNpcVipTip>();
    Image* body = Panel("Body", dim->transform(), Vector4(0.10f, 0.12f, 0.18f, 0.97f));
    Place(body->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {760, 430});
    panel->img = body;
    Transform* b = body->transform();
    Text* title = Label("Title", b, "The VIP guest would like to tip you", 34, TextAnchor::MiddleCenter);
    Place(title->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 150}, {720, 60});
    panel->txtTotalVip = Label("Tip", b, "$0", 72, TextAnchor::MiddleCenter, Hex(0xFFE08A));
    Place(panel->txtTotalVip->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 50}, {720, 100});
    panel->txtTotalVip->SetBold(true);
    panel->btnVipAds = PanelButton("BtnVipAds", b, "Take it (video)", kGreen, {-170, -110}, {300, 96});
    panel->btnNoThanks = PanelButton("BtnNoThanks", b, "No thanks", Hex(0x6C7A89), {170, -110}, {300, 96});
    dim->gameObject()->SetActive(false);
    hud.panelNpcVipTip = panel;
}

void BuildHudPieces(UIInGame& hud, Transform* root) {
    Button* leave = kit::LabelButton("BtnLeaveCheckOut", root, "Leave counter", kRed, {260, 80}, 28);
    // Under the floating money, which rises under the wallet.
    Place(leave->gameObject(), {0, 1}, {0, 1}, {0, 1}, {30, -190}, {260, 80});
    leave->gameObject()->SetActive(false);
    hud.btnLeaveCheckOut = leave;

    // The hire prompt's attention ring: its first child, switched on while goods wait.
    if (GameObject* prompt = hud.salePerson.Get()) {
        Image* ring = Panel("Attention", prompt->transform(), Hex(0xFFD166, 0.7f));
        // The ring copies the hire button's anchored position, which fits a button anchored to the
        // prompt's centre as the ring is. With no button it goes to the centre.
        Vector2 at = hud.btnHireCashier ? RectTransform::Of(hud.btnHireCashier->gameObject())->anchoredPosition()
                                        : Vector2(0.0f);
        Place(ring->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {244, 96});
        ring->SetRaycastTarget(false);
        // As first child it lies behind the prompt's other children and shows around the button
        // instead of covering it.
        ring->transform()->SetAsFirstSibling();
        ring->gameObject()->SetActive(false);
    }
}

} // namespace

void BuildCheckout(CheckOut& checkOut, UIInGame& hud) {
    Tags::Register("Money");
    Tags::Register("BankCard");
    Transform* counter = checkOut.transform();
    BuildQueueAndPlaces(checkOut, counter);
    BuildView(checkOut, counter);
    BuildCashBoard(checkOut, counter);
    BuildRegister(checkOut, counter);

    Transform* root = hud.transform();
    // Sibling order decides what lies on top, so the VIP popup is built last: its dim backing has
    // to cover the leave button and both payment panels.
    BuildHudPieces(hud, root);
    BuildCashPanel(hud, root);
    BuildCardPanel(hud, root);
    BuildVipTip(hud, root);
}

} // namespace scenes
