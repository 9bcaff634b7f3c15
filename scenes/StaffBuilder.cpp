/*
 * Builds the store's staff in code: the cashier's figure with its animator, walking agent and
 * camera, and the UI for services and hiring. BuildCashier dresses the cashier object the
 * GameController already holds. BuildStaffPanels loads the two prices, builds both popups hidden,
 * adds the HUD button that opens the services panel and moves the day strip's hire buttons onto
 * their lines. The builders hand what they make to the game through component fields, so list
 * orders and indices here must agree with the code that reads them. Portraits and the cashier's
 * animator controller are made on first use and then shared.
 */
#include "scenes/StaffBuilder.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/TextFormat.h"
#include "engine/ui/Ui.h"
#include "game/people/BtnService.h"
#include "game/people/BtnStaff.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelService.h"
#include "game/people/Staff.h"
#include "game/ui/PanelStoreEmployee.h"
#include "game/ui/UIInGame.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "scenes/SceneKit.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Label;
using kit::Panel;
using kit::Place;

const Vector4 kShade(0.0f, 0.0f, 0.0f, 0.6f);
// Width, height and depth given to each staff figure. The height matches the 1.8 that
// AddStaffAgent sets on the agent, so change the two together.
const Vector3 kFigureSize{0.5f, 1.8f, 0.35f};

// --- the cashier ------------------------------------------------------------------------------

AnimatorStateData State(NPCSalesperson::TypeAnim type, float length, bool loop,
                        std::vector<AnimationEventMark> events = {}) {
    // The name comes from TypeAnimName, as does the controller's default state below, so the two
    // match without a spelling kept by hand.
    AnimatorStateData s;
    s.name = NPCSalesperson::TypeAnimName(type);
    s.length = length;
    s.loop = loop;
    s.events = std::move(events);
    return s;
}

std::shared_ptr<const AnimatorController> CashierController() {
    // A static local: the lambda runs on the first call and later calls return the same
    // controller. It is handed out as const because whoever holds it shares it.
    static const std::shared_ptr<const AnimatorController> c = [] {
        using T = NPCSalesperson::TypeAnim;
        auto controller = std::make_shared<AnimatorController>();
        controller->name = "Cashier";
        controller->defaultState = NPCSalesperson::TypeAnimName(T::Idle_2);
        // Working is the one state that does not loop and the one with an event mark. The mark is
        // found by its text, so renaming EndAnimWorking here means renaming it wherever it is
        // handled.
        controller->states = {
            State(T::Idle_1, 3.0f, true),
            State(T::Idle_2, 2.5f, true),
            State(T::Walk, 1.0f, true),
            State(T::Working, 1.2f, false, {{1.0f, "EndAnimWorking"}}),
        };
        return std::shared_ptr<const AnimatorController>(controller);
    }();
    return c;
}

// --- the panels -------------------------------------------------------------------------------

Button* Btn(const std::string& name, Transform* parent, const std::string& text, Vector4 colour, Vector2 pos,
            Vector2 size, int font = 28) {
    // Both anchors and the pivot are the middle, so `pos` runs from the parent's centre to the
    // button's centre, with y upwards. Caption and Card use the same convention. For example, the
    // two 260 wide tabs at x -140 and 140 cover -270 to -10 and 10 to 270, which leaves a gap of
    // 20.
    Button* b = kit::LabelButton(name, parent, text, colour, size, font, "Kit_Pill");
    Place(b->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    return b;
}

Text* Caption(const std::string& name, Transform* parent, const std::string& text, int size, Vector2 pos,
              Vector2 box, TextAnchor align = TextAnchor::MiddleCenter, Vector4 colour = Vector4(1.0f)) {
    Text* t = Label(name, parent, text, size, align, colour);
    Place(t->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    return t;
}

Image* Card(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, Vector4 colour) {
    Image* card = Panel(name, parent, colour);
    Place(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    return card;
}

// A head and shoulders: skin, hair and the store's shirt.
SpritePtr Portrait(const std::string& name, bool male, Vector4 skin) {
    // Shapes are painted in order and later ones cover earlier ones: long hair goes down before
    // the face, the fringe after it, then eyes and mouth. Here y grows downwards, unlike in the
    // panel layout. The shirt runs to y 140 on a 128 high picture, so its bottom edge lies
    // outside.
    kit::Painter p(128, 128);
    const Vector4 hair = male ? Hex(0x3B2A20) : Hex(0x6B3E26);
    p.Disc(64, 64, 62, Hex(0x3A4660));
    if (!male) p.RoundRect(30, 30, 98, 100, 30, hair); // long hair behind the face
    p.RoundRect(22, 96, 106, 140, 30, Hex(0x2A9D8F));
    p.Rect(56, 80, 72, 100, skin);
    p.Disc(64, 56, 26, skin);
    p.RoundRect(38, 26, 90, 46, 12, hair);
    p.Disc(55, 58, 3, Hex(0x1E1612));
    p.Disc(73, 58, 3, Hex(0x1E1612));
    p.Line({56, 70}, {72, 70}, 3, Hex(0x9C4A3A));
    return p.Make(name);
}

struct Portraits {
    // Both lists are indexed by skin, the lighter one first, in the same order as the variants in
    // StaffBody.
    std::vector<SpritePtr> female, male;
};

const Portraits& StaffPortraits() {
    // Painted and registered once, on the first call, under the names Staff_F0, Staff_M0, Staff_F1
    // and Staff_M1. Later panels reuse the same sprites.
    static const Portraits p = [] {
        Portraits out;
        const Vector4 skins[2] = {Hex(0xC68E62), Hex(0x7A4E32)}; // the figures' two skins
        for (int s = 0; s < 2; ++s) {
            out.female.push_back(Portrait("Staff_F" + std::to_string(s), false, skins[s]));
            out.male.push_back(Portrait("Staff_M" + std::to_string(s), true, skins[s]));
            Sprites::Register(out.female.back());
            Sprites::Register(out.male.back());
        }
        return out;
    }();
    return p;
}

// The dim backing, the body that pops in, its title and close button.
template <class T>
T* Popup(Transform* root, const std::string& name, const std::string& title, Vector2 size) {
    // The component T sits on the dim backing, not on the body, so switching the panel's object
    // off hides the backing, body, title and buttons together. T must have `img` and `btnExit`
    // fields.
    Image* dim = Panel(name, root, kShade);
    dim->rectTransform()->Stretch();
    auto* panel = dim->gameObject()->AddComponent<T>();
    Image* body = Card("Body", dim->transform(), {0, 0}, size, Vector4(0.10f, 0.12f, 0.18f, 0.97f));
    // Callers reach the body through `img` and parent their own content to it.
    panel->img = body;
    // Title and close button are set from the body's size. For 1000 by 660 the title sits at y 280
    // in a box 840 wide, and the close button at (450, 280), 50 in from the top and right edges.
    Text* t = Caption("Title", body->transform(), title, 40, {0, size.y * 0.5f - 50}, {size.x - 160, 60},
                      TextAnchor::MiddleCenter, kit::Popup().title);
    t->SetBold(true);
    panel->btnExit = Btn("BtnExit", body->transform(), "X", Hex(0xE8553D), {size.x * 0.5f - 50, size.y * 0.5f - 50},
                         {64, 64}, 30);
    return panel;
}

Button* Tab(const std::string& name, Transform* parent, const std::string& text, Vector2 pos) {
    Button* b = Btn(name, parent, text, kit::Popup().grey, pos, {260, 64}, 28);
    // Its selected look is its first child: a bright band under the label.
    Image* selected = Panel("Selected", b->transform(), kit::Popup().title);
    // The band is decoration and should not take pointer hits meant for the button.
    selected->SetRaycastTarget(false);
    // Anchored to the whole bottom edge, so the width is the button's own less 40: 220 on a 260
    // wide tab. It hangs below the button, from 10 to 4 under its edge.
    Place(selected->gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, -10}, {-40, 6});
    // LabelButton may already have added children of its own, so the band is moved to the front to
    // keep the first-child rule.
    selected->transform()->SetAsFirstSibling();
    selected->gameObject()->SetActive(false);
    return b;
}

void ServiceRow(Transform* page, int index, const char* title, const char* text, float y) {
    Image* row = Card("Row" + std::to_string(index), page, {0, y}, {900, 120}, kit::Popup().row);
    Transform* r = row->transform();
    Text* name = Caption("Name", r, title, 30, {-160, 22}, {540, 40}, TextAnchor::MiddleLeft);
    name->SetBold(true);
    Caption("Text", r, text, 22, {-160, -22}, {540, 36}, TextAnchor::MiddleLeft, kit::Popup().caption);
    auto* service = row->gameObject()->AddComponent<BtnService>();
    // The index also picks the price from BtnService::kEnergyPrice, so a new row needs an entry
    // there first; there is no range check.
    service->index = index;
    const std::string price = std::to_string(BtnService::kEnergyPrice[index]) + " energy";
    service->btnBuy = Btn("BtnBuy", r, price, kit::Popup().green, {320, 0}, {220, 72}, 26);
    // The three buttons share one spot and size, so at most one should be active at a time. This
    // one and the owned one only show a state and cannot be pressed.
    service->btnCommingSoon = Btn("BtnCommingSoon", r, "Coming soon", kit::Popup().grey, {320, 0}, {220, 72}, 24);
    service->btnCommingSoon->SetInteractable(false);
    service->btnOwned = Btn("BtnOwned", r, "Owned", kit::Popup().blue, {320, 0}, {220, 72}, 26);
    service->btnOwned->SetInteractable(false);
    // Row 0 is always for sale; the others choose their button each time they show.
    service->btnCommingSoon->gameObject()->SetActive(false);
    service->btnOwned->gameObject()->SetActive(false);
    service->btnBuy->gameObject()->SetActive(index == 0);
}

BtnStaff* StaffRow(Transform* page, int index, const char* role, float price, float x) {
    // The cards are 430 wide at x -230 and 230, covering -445 to -15 and 15 to 445, which fits the
    // 960 wide page with 30 between them.
    Image* row = Card(index == 0 ? "Cashier" : "Cleaner", page, {x, 0}, {430, 380}, kit::Popup().row);
    Transform* r = row->transform();
    auto* staff = row->gameObject()->AddComponent<BtnStaff>();
    staff->index = index;
    // The same `price` goes into the component and onto the hire button's label, so the amount
    // shown and the amount held start out equal.
    staff->price = price;
    Text* title = Caption("Role", r, role, 30, {0, 160}, {400, 40});
    title->SetBold(true);
    Image* icon = Ui::Create<Image>("Icon", r);
    Place(icon->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {128, 128});
    icon->SetRaycastTarget(false);
    const Portraits& p = StaffPortraits();
    // The whole lists go to the component, while the icon starts on the first female portrait and
    // the name starts blank.
    staff->listSprFmale = p.female;
    staff->listSprMale = p.male;
    icon->SetSprite(p.female.front());
    staff->imgIconNpc = icon;
    staff->txtNameNPC = Caption("Name", r, "", 28, {0, -22}, {400, 40}, TextAnchor::MiddleCenter, kit::Popup().title);
    staff->btnHire = Btn("BtnHire", r, "$" + engine::FormatGeneral(price), kit::Popup().green, {0, -90}, {300, 64}, 28);
    staff->btnHireFree = Btn("BtnHireFree", r, "Free with a video", kit::Popup().gold, {0, -160}, {300, 64}, 24);
    return staff;
}

PanelService* BuildServicePanel(Transform* root, const StaffPrices& prices) {
    auto* panel = Popup<PanelService>(root, "PanelService", "Store services", {1000, 660});
    Transform* b = panel->img->transform();
    panel->btnService = Tab("BtnService", b, "Services", {-140, 215});
    panel->btnStaff = Tab("BtnStaff", b, "Staff", {140, 215});
    GameObject* services = Ui::CreateElement("PageService", b);
    // Both pages take the same rectangle, so only one may be active. It reaches up to y 170 in the
    // body, while the tabs' bands end at 173, so the page stays clear of them.
    Place(services, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -50}, {960, 440});
    // Rows are 120 high and 130 apart, which leaves 10 between them.
    ServiceRow(services->transform(), 0, "Clear the empty boxes", "Every emptied box leaves the store.", 130);
    ServiceRow(services->transform(), 1, "Staff", "Hire a cashier and a pet sitter.", 0);
    ServiceRow(services->transform(), 2, "Delivery van", "Faster deliveries for the store.", -130);
    panel->objService = services;
    GameObject* staff = Ui::CreateElement("PageStaff", b);
    Place(staff, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -50}, {960, 440});
    // Pushed in index order, so btnStaffs[0] is the cashier and btnStaffs[1] the pet sitter, in
    // step with the index each row holds.
    panel->btnStaffs.emplace_back(StaffRow(staff->transform(), 0, "Cashier", prices.cashier, -230));
    panel->btnStaffs.emplace_back(StaffRow(staff->transform(), 1, "Pet Sitter", prices.cleaner, 230));
    panel->objStaff = staff;
    // The panel starts on the services page, with the staff page and its tab button switched off.
    staff->SetActive(false);
    panel->btnStaff->gameObject()->SetActive(false);
    panel->gameObject()->SetActive(false);
    return panel;
}

PanelStoreEmployee* BuildGreeterPanel(Transform* root) {
    auto* panel = Popup<PanelStoreEmployee>(root, "PanelStoreEmployee", "Hire staff for today", {860, 600});
    Transform* b = panel->img->transform();
    const Portraits& p = StaffPortraits();
    // The male picture has the first skin and the female one the second, so StaffPortraits must
    // keep at least two skins.
    panel->sprMale = p.male.front();
    panel->sprFmale = p.female[1];

    // The single hire is slot2, on the left, and the pair is slot1, on the right. Keep each card's
    // button and captions with its own slot when moving them.
    Image* single = Card("Slot2", b, {-200, -10}, {380, 360}, kit::Popup().row);
    panel->slot2 = single->gameObject();
    Image* icon = Ui::Create<Image>("Icon", single->transform());
    Place(icon->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {128, 128});
    icon->SetRaycastTarget(false);
    // The opening picture and the name "Cashier" are starting values; the icon and the caption are
    // kept in fields so they can be changed later.
    icon->SetSprite(panel->sprMale);
    panel->imgIconSlot2 = icon;
    panel->txtNameSlot2 = Caption("Name", single->transform(), "Cashier", 30, {0, -10}, {340, 40});
    panel->txtNameSlot2->SetBold(true);
    panel->btnHire = Btn("BtnHire", single->transform(), "Hire with a video", kit::Popup().gold, {0, -110}, {300, 70}, 24);

    Image* both = Card("Slot1", b, {200, -10}, {380, 360}, kit::Popup().row);
    panel->slot1 = both->gameObject();
    Image* left = Ui::Create<Image>("IconCashier", both->transform());
    Place(left->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-60, 80}, {112, 112});
    left->SetRaycastTarget(false);
    left->SetSprite(p.female.front());
    Image* right = Ui::Create<Image>("IconPetSitter", both->transform());
    Place(right->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {60, 80}, {112, 112});
    right->SetRaycastTarget(false);
    right->SetSprite(p.male.front());
    Text* pair = Caption("Name", both->transform(), "Cashier + Pet Sitter", 28, {0, -10}, {360, 40});
    pair->SetBold(true);
    panel->btnHireX2 = Btn("BtnHireX2", both->transform(), "Hire both with a video", kit::Popup().gold, {0, -110}, {330, 70}, 22);

    panel->btnNoThanks = Btn("BtnNoThanks", b, "No thanks", kit::Popup().grey, {0, -250}, {260, 64}, 26);
    panel->gameObject()->SetActive(false);
    return panel;
}

// The strip's hire buttons sit on the lines that ask for them: the cleaner on the two dirty-store
// lines and the unhappy-pets line, the cashier on the customers-waiting line, at the strip's right
// end where the end-of-day button shows only on its own line.
void PlaceStripHireButtons(InforNewDay& day) {
    struct OnLine {
        // Points at the day's own reference, so the table below can be walked in a loop without
        // copying the buttons.
        engine::Ref<Button>* button;
        std::size_t line;
    };
    // Lines count from 0 in listObjInfor, so all four buttons need at least seven lines there.
    // Reordering the strip's lines means changing these numbers.
    const OnLine placed[] = {{&day.btnHireCleaner_1, 3}, {&day.btnHireCleaner_2, 4}, {&day.btnHireCleaner_3, 5},
                             {&day.btnHireCashier, 6}};
    GameObject* holder = nullptr;
    for (const OnLine& o : placed) {
        Button* b = o.button->Get();
        // The size is tested before indexing, so a short list gives null here and the button is
        // skipped with a warning while the others are still placed.
        GameObject* line = o.line < day.listObjInfor.size() ? day.listObjInfor[o.line].Get() : nullptr;
        if (!b || !line) {
            engine::Log::Warning(engine::Str("staff: the strip has no line ", o.line, " for a hire button"));
            continue;
        }
        // The old parent has to be read before SetParent replaces it. Only the first button placed
        // supplies it.
        if (!holder) holder = b->transform()->parent() ? b->transform()->parent()->gameObject() : nullptr;
        b->transform()->SetParent(line->transform(), false);
        // Hung on the middle of the line's right edge with the pivot on the button's own right
        // side. Shifted by 230 and 160 wide, it covers 70 to 230 beyond that edge.
        Place(b->gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {230, 0}, {160, 50});
        // The button itself stays active from now on; being a child of its line, it shows and
        // hides with that line.
        b->gameObject()->SetActive(true);
    }
    // The old parent is removed only once it is empty, so a button that was skipped, or any other
    // child, keeps it alive.
    if (holder && holder->transform()->childCount() == 0) engine::Destroy(holder);
}

} // namespace

// staff.json is looked for in the same folder as the goods price file, so the two move together.
std::filesystem::path StaffPrices::DefaultPath() { return DataPriceGoods::DefaultPath().parent_path() / "staff.json"; }

StaffPrices StaffPrices::Load(const std::filesystem::path& path) {
    StaffPrices prices;
    std::ifstream in(path);
    if (!in) {
        engine::Log::Error("staff prices: cannot open " + path.string() + "; the default prices stand");
        return prices;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches, instead of throwing.
    nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::Error(path.string() + ": not a JSON object; the default staff prices stand");
        return prices;
    }
    // Each key stands alone: a bad one leaves `out` at its default, which is the amount logged.
    // {"cashierPrice": 150, "cleanerPrice": "90"} gives 150 and 100, since "90" is text. Zero is
    // accepted, negative values and 1e9 or more are not. The number test must come first, because
    // get<double>() throws on other types.
    auto read = [&](const char* key, float& out) {
        auto it = doc.find(key);
        if (it != doc.end() && it->is_number() && it->get<double>() >= 0.0 && it->get<double>() < 1e9) {
            out = it->get<float>();
            return;
        }
        engine::Log::Error(engine::Str(path.string(), ": \"", key, "\" is missing or not a price; $",
                                       engine::FormatGeneral(out), " stands"));
    };
    read("cashierPrice", prices.cashier);
    read("cleanerPrice", prices.cleaner);
    return prices;
}

GameObject* StaffBody(int body, const std::string& file, GameObject* root, std::vector<Ref<GameObject>>& skins) {
    const char* variants[2] = {"tan", "dark"};
    // Both skins hang under this one object, so switching it off hides the body whichever skin is
    // in use.
    GameObject* bodyGo = GameObject::Create(body == 0 ? "BodyFemale" : "BodyMale", root->transform());
    for (int skin = 0; skin < 2; ++skin)
        skins.emplace_back(kit::PosedFigure(file, kFigureSize, "Skin" + std::to_string(skin), bodyGo->transform(),
                                            variants[skin], root));
    return bodyGo;
}

void AddStaffAgent(GameObject* root, float speed) {
    // Adds a new agent on each call, so call it once per figure.
    auto* agent = root->AddComponent<NavMeshAgent>();
    agent->SetRadius(0.3f);
    agent->SetHeight(1.8f);
    agent->SetSpeed(speed);
    agent->SetAngularSpeed(360.0f);
    agent->SetAcceleration(8.0f);
}

void BuildCashier(GameController& gc) {
    NPCSalesperson* cashier = gc.npcSalesperson.Get();
    // Without a cashier in the controller nothing is built.
    if (!cashier) return;
    GameObject* root = cashier->gameObject();
    Transform* t = root->transform();
    t->SetPosition({-7.0f, 0.0f, 0.0f});

    // The animator comes before the bodies, because StaffBody passes this root on as the object
    // whose animator poses the figures.
    auto* anim = root->AddComponent<Animator>(CashierController());
    auto* relay = root->AddComponent<Staff>();
    relay->salesperson = cashier;
    relay->m_Anim = anim;

    // Two bodies (female, male), each in the figure's two skins; every figure is posed from the
    // cashier's own animator, like the customers.
    for (int body = 0; body < 2; ++body) {
        cashier->listNpc.emplace_back(
            StaffBody(body, "models/cashier.glb", root, body == 0 ? cashier->listSkinFmale : cashier->listSkinMale));
        // The same animator is added for both bodies, so listAnim has an entry for each body in
        // listNpc.
        cashier->listAnim.emplace_back(anim);
    }
    cashier->m_Anim = anim;
    // Runs once the bodies, skins and animator are in place, but before navMeshAgent and cam are
    // assigned below, so SetWork cannot count on those two from here.
    cashier->SetWork();

    AddStaffAgent(root, gc.speedNpc);
    cashier->navMeshAgent = root->GetComponent<NavMeshAgent>();

    // Its own camera over its shoulder; kept below the main camera, so it never takes the screen.
    GameObject* cam = GameObject::Create("CashierCamera", t);
    cam->transform()->SetLocalPosition({0.0f, 2.2f, -2.0f});
    cam->transform()->SetLocalEulerAngles({20.0f, 0.0f, 0.0f});
    cam->AddComponent<Camera>()->SetDepth(-10.0f);
    // The camera starts switched off. As a child of the cashier it moves and turns with it.
    cam->SetActive(false);
    cashier->cam = cam;
}

void BuildStaffPanels(UIInGame& hud, InforNewDay& day, Transform* root) {
    // Read when the panels are built, so a changed file takes effect the next time they are built.
    const StaffPrices prices = StaffPrices::Load(StaffPrices::DefaultPath());
    PanelService* services = BuildServicePanel(root, prices);
    hud.panelService = services;
    hud.panelStoreEmployee = BuildGreeterPanel(root);
    // Under the settings button, right of the delivery widget, which covers whatever sits under
    // the shop button while an order is on its way.
    Button* open = kit::LabelButton("BtnService", root, "Services", Hex(0x4ECDC4), {165, 80}, 26);
    // Anchored to the top right corner of `root`: the button covers 20 to 185 in from the right
    // edge and 205 to 285 down from the top.
    Place(open->gameObject(), {1, 1}, {1, 1}, {1, 1}, {-20, -205}, {165, 80});
    // With the other HUD buttons, under every window and popup made before it.
    if (Button* setting = hud.btnSetting.Get(); setting && setting->transform()->parent() == root)
        open->transform()->SetSiblingIndex(setting->transform()->GetSiblingIndex() + 1);
    // The listener keeps a Ref, not the raw pointer, and a click does nothing when Get() returns
    // null.
    engine::Ref<PanelService> ref(services);
    open->onClick().AddListener([ref] {
        if (PanelService* p = ref.Get()) p->Open();
    });
    PlaceStripHireButtons(day);
}

} // namespace scenes
