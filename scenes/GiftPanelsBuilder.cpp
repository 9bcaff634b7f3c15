// Popups made on the HUD canvas:
//   PanelGift/Body/Title | Text | Glow | Slots/Slot0..3 (Icon, TxtNumber) | BtnBuyFree | BtnExit
//   PanelGiftVali/Body/Title | Text | IconVali1 | IconVali2 | TxtMoney | BtnBuy | BtnExit
//   PanelRateUs/Body/Title | Text | Stars/Star1..5 (Fill) | BtnSubmit | BtnExit (Later)
//   PanelHackGame/Window/... (developer builds; F10 shows and hides it)
#include "scenes/GiftPanelsBuilder.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/TextFormat.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Ui.h"
#include "game/services/SplashScene.h"
#include "game/ui/BtnStarRateUs.h"
#include "game/ui/PanelGift.h"
#include "game/ui/PanelGiftVali.h"
#include "game/ui/PanelHackGame.h"
#include "game/ui/PanelRateUs.h"
#include "game/ui/SlotGift.h"
#include "game/ui/UIInGame.h"
#include "game/ui/valiMoney.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "scenes/SceneKit.h"

#include <cmath>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Label;
using kit::Panel;
using kit::Place;

const Vector2 kCentre{0.5f, 0.5f};

// --- pictures --------------------------------------------------------------------------------

void PaintSuitcase(const std::string& name, Vector4 leather, Vector4 trim) {
    // Shapes are given by their left, top, right and bottom edges, not by a size, and y grows
    // downwards: the body fills x 8 to 184 and y 30 to 152 of the 192 by 160 picture. Later shapes
    // go over earlier ones, so the order of the calls matters.
    kit::Painter p(192, 160);
    p.RoundRect(66, 8, 126, 40, 10, trim);     // the handle
    p.RoundRect(80, 18, 112, 34, 5, Vector4(0)); // its opening
    // Starts at y 30, above the lower ends of the handle (40) and its opening (34), so the leather
    // covers both and the handle seems to grow out of the case.
    p.RoundRect(8, 30, 184, 152, 18, leather);
    p.Rect(8, 84, 184, 92, trim);
    p.RoundRect(84, 76, 108, 100, 4, Vector4(1.0f, 0.85f, 0.35f, 1)); // the clasp
    p.Rect(40, 30, 52, 152, trim);
    p.Rect(140, 30, 152, 152, trim);
    Sprites::Register(p.Make(name));
}

// Each picture is painted on a thread of its own while the panels are built; none reads another.
std::vector<std::future<void>> PaintPictures() {
    // A future from std::async waits for its thread when it is destroyed, so the caller has to
    // keep this vector while it does other work; dropping it would wait on the spot. The jobs call
    // Sprites::Register from several threads at once, and a change to that function has to allow
    // for this.
    std::vector<std::future<void>> jobs;
    jobs.push_back(std::async(std::launch::async, [] {
        kit::Painter p(256, 256); // soft rays for the glow behind the gifts
        for (int i = 0; i < 12; ++i) {
            // Rays start every 30 degrees and are PI/14, about 12.9 degrees, wide. Ray 1 runs from
            // 30 to 42.9 degrees, which leaves a gap of about 17 degrees before ray 2 at 60.
            const float a0 = float(i) * Mathf::PI / 6.0f, a1 = a0 + Mathf::PI / 14.0f;
            p.Polygon({{128, 128},
                       {128 + std::cos(a0) * 128.0f, 128 + std::sin(a0) * 128.0f},
                       {128 + std::cos(a1) * 128.0f, 128 + std::sin(a1) * 128.0f}},
                      Vector4(1.0f, 0.92f, 0.55f, 0.35f));
        }
        p.Disc(128, 128, 60, Vector4(1.0f, 0.95f, 0.7f, 0.35f));
        Sprites::Register(p.Make("Gift_Glow"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        kit::Painter p(192, 192); // a coin, drawn large: the slots show it at a third
        // The dark disc of radius 90 goes down first and the lighter one of radius 76 over it,
        // which leaves a rim 14 pixels wide.
        p.Disc(96, 96, 90, Vector4(0.80f, 0.55f, 0.10f, 1));
        p.Disc(96, 96, 76, Vector4(1.0f, 0.80f, 0.22f, 1));
        p.Disc(80, 76, 24, Vector4(1.0f, 0.93f, 0.60f, 0.8f));
        p.RoundRect(88, 48, 104, 144, 6, Vector4(0.80f, 0.55f, 0.10f, 1));
        Sprites::Register(p.Make("Gift_Money"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        kit::Painter p(192, 192); // a bolt on a green disc
        p.Disc(96, 96, 90, Vector4(0.12f, 0.55f, 0.32f, 1));
        p.Disc(96, 96, 76, Vector4(0.30f, 0.80f, 0.50f, 1));
        p.Polygon({{112, 24}, {52, 108}, {92, 108}, {76, 172}, {140, 80}, {100, 80}, {120, 24}},
                  Vector4(1.0f, 0.95f, 0.55f, 1));
        Sprites::Register(p.Make("Gift_Energy"));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        kit::Painter p(96, 96); // a white star, tinted empty or filled
        std::vector<Vector2> star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart, starting straight up because y grows downwards; even
            // corners are tips at radius 44 and odd ones notches at 19. Corner 0 lands at (48, 7).
            // The centre is at 51, not 48, because the two lower tips reach only about 35.6 below
            // it, so the star covers y 7 to 86.6 of the 96.
            const float a = -Mathf::PI * 0.5f + float(i) * Mathf::PI / 5.0f;
            const float r = i % 2 ? 19.0f : 44.0f;
            star.emplace_back(48.0f + std::cos(a) * r, 51.0f + std::sin(a) * r);
        }
        p.Polygon(star, Vector4(1.0f));
        Sprites::Register(p.Make("Gift_Star"));
    }));
    // The two colour pairs are repeated in BuildSuitcases for the meshes in the store. Change them
    // together, or the popup's icon no longer matches the suitcase.
    jobs.push_back(std::async(std::launch::async, [] { PaintSuitcase("Gift_Vali1", Hex(0x8C5A2B), Hex(0x5E3A1A)); }));
    jobs.push_back(std::async(std::launch::async, [] { PaintSuitcase("Gift_Vali2", Hex(0x9AA7B8), Hex(0x5A6478)); }));
    return jobs;
}

// --- popup pieces ----------------------------------------------------------------------------

using kit::At;
using kit::Card;
const auto Btn = kit::CentredButton;

// A green claim button with the video badge on its corner.
Button* VideoBtn(const std::string& name, Transform* parent, const std::string& text, Vector2 pos) {
    Button* b = Btn(name, parent, text, kit::Popup().green, pos, {340, 96}, 36);
    // The badge is a child of the button and moves with it. The button reaches 170 by 48 from its
    // middle and the badge ends at 187 by 60, so it hangs over the corner by 17 and 12.
    Image* badge = Card("AdBadge", b->transform(), {150, 40}, {74, 40}, kit::Popup().red, "Kit_Pill");
    Text* ad = Label("Text", badge->transform(), "AD", 22, TextAnchor::MiddleCenter);
    ad->SetBold(true);
    ad->rectTransform()->Stretch();
    return b;
}

// The dim backing and the body with its title and (`cross`) the close cross in its corner; the
// popup's component sits on the backing, which starts hidden.
template <class T>
T* GiftPopup(Transform* root, const std::string& name, Vector2 size, const char* title, bool cross = true) {
    // T must have `img` and `btnExit` members even for a popup without a cross, because `cross` is
    // tested at run time and the assignment is compiled either way.
    Image* dim = Panel(name, root, Vector4(0.0f, 0.0f, 0.0f, 0.55f));
    dim->rectTransform()->Stretch();
    auto* panel = dim->gameObject()->AddComponent<T>();
    Image* body = Card("Body", dim->transform(), {0, 0}, size, kit::Popup().card);
    // The builders get back to the body through this field: they hang their own texts and buttons
    // on panel->img->transform(), not on the dim backing.
    panel->img = body;
    Transform* b = body->transform();
    // Offsets count from the middle of the body, with y upwards. For a body of 980 by 560, top is
    // 280, the title sits at y 218 and the cross at (438, 228). The title is 200 narrower than the
    // body, so it ends at x 390, short of the cross, which starts at 402.
    const float top = size.y * 0.5f;
    Text* t = At(Label("Title", b, title, 44, TextAnchor::MiddleCenter, kit::Popup().title), {0, top - 62},
                 {size.x - 200, 64});
    t->SetBold(true);
    if (cross) panel->btnExit = Btn("BtnExit", b, "X", kit::Popup().grey, {size.x * 0.5f - 52, top - 52}, {72, 72}, 32);
    // Whatever a builder adds after GiftPopup returns goes into a hidden popup.
    dim->gameObject()->SetActive(false);
    return panel;
}

PanelGift* BuildGift(Transform* root, const GiftOffers& data) {
    auto* panel = GiftPopup<PanelGift>(root, "PanelGift", {980, 560}, "A gift for you!");
    Transform* b = panel->img->transform();
    At(Label("Text", b, "Watch a video and take every gift home.", 28, TextAnchor::MiddleCenter,
             kit::Popup().caption),
       {0, 150}, {860, 44});
    // The painter of Gift_Glow may still be at work when the card is given the name;
    // BuildGiftPanels waits for it before it returns.
    Image* glow = Card("Glow", b, {0, 10}, {420, 420}, Vector4(1.0f), "Gift_Glow");
    // The glow is decoration, but its square reaches from y -200 to 220 and so overlaps the
    // caption, the slots and the claim button. It must not take presses.
    glow->SetRaycastTarget(false);
    panel->imgGlow = glow;
    panel->sprMoney = "Gift_Money";
    panel->sprEnergy = "Gift_Energy";
    GameObject* row = Ui::CreateElement("Slots", b);
    Place(row, kCentre, kCentre, kCentre, {0, 10}, {860, 200});
    auto* align = row->AddComponent<Utilities::Components::HorizontalAlignmentUI>();
    align->alignmentType = Utilities::Components::Alignment::Center;
    // The same 210 is the step between the cards in the loop below; change both together.
    align->cellDistance = 210.0f;
    panel->alignSlots = align;
    for (int k = 0; k < GiftOffers::kSlots; ++k) {
        // The cards land at x -315, -105, 105 and 315. The 315 is one and a half steps, which
        // centres exactly four slots, so another kSlots needs another offset. The outer cards end
        // at 405, inside the row's half width of 430.
        Image* card = Card("Slot" + std::to_string(k), row->transform(), {float(k) * 210.0f - 315.0f, 0}, {180, 180},
                           kit::Popup().row);
        auto* slot = card->gameObject()->AddComponent<SlotGift>();
        Image* icon = Card("Icon", card->transform(), {0, 24}, {96, 96}, Vector4(1.0f));
        icon->SetRaycastTarget(false);
        slot->imgIcon = icon;
        Text* number = At(Label("TxtNumber", card->transform(), "", 36, TextAnchor::MiddleCenter, kit::Popup().gold),
                          {0, -54}, {170, 50});
        number->SetBold(true);
        slot->txtNumber = number;
        // Pushed from left to right, so slotGifts[k] is the object named Slot followed by k.
        panel->slotGifts.emplace_back(slot);
    }
    panel->btnBuyFree = VideoBtn("BtnBuyFree", b, "Claim all", {0, -190});
    panel->listDataGifts = data.tiers;
    return panel;
}

PanelGiftVali* BuildSuitcaseOffer(Transform* root, const GiftOffers& data) {
    auto* panel = GiftPopup<PanelGiftVali>(root, "PanelGiftVali", {800, 520}, "A suitcase of money!");
    Transform* b = panel->img->transform();
    At(Label("Text", b, "Someone left it in your shop. Watch a video to keep it.", 26, TextAnchor::MiddleCenter,
             kit::Popup().caption),
       {0, 140}, {720, 44});
    // Both icons are put on the same spot and neither is hidden here, so the panel has to leave
    // just one of them active for the suitcase it is opened with.
    panel->objIconVali1 = Card("IconVali1", b, {-130, 10}, {192, 160}, Vector4(1.0f), "Gift_Vali1")->gameObject();
    panel->objIconVali2 = Card("IconVali2", b, {-130, 10}, {192, 160}, Vector4(1.0f), "Gift_Vali2")->gameObject();
    Text* money = At(Label("TxtMoney", b, "", 64, TextAnchor::MiddleCenter, kit::Popup().gold), {130, 10}, {300, 90});
    money->SetBold(true);
    panel->txtMoney = money;
    panel->money1 = data.money1;
    panel->money2 = data.money2;
    panel->btnBuy = VideoBtn("BtnBuy", b, "Claim", {0, -170});
    return panel;
}

PanelRateUs* BuildRateUs(Transform* root, const GiftOffers& data) {
    // Later is the popup's way out; no cross beside it.
    auto* panel = GiftPopup<PanelRateUs>(root, "PanelRateUs", {860, 520}, "Enjoying your shop?", false);
    Transform* b = panel->img->transform();
    At(Label("Text", b, "Tap a star to tell us how you like it.", 28, TextAnchor::MiddleCenter, kit::Popup().caption),
       {0, 120}, {780, 44});
    GameObject* row = Ui::CreateElement("Stars", b);
    Place(row, kCentre, kCentre, kCentre, {0, 20}, {650, 120});
    for (int k = 0; k < GiftOffers::kStars; ++k) {
        // The object's name counts places, while the rating comes from the data. With starIndices
        // of 1, 2, 3, 5, 4 the object Star4 gives a rating of 5. The list must hold kStars
        // entries, which is why ReadStars replaces it only with a full one.
        const int index = data.starIndices[std::size_t(k)];
        Button* btn = kit::LabelButton("Star" + std::to_string(k + 1), row->transform(), "", kit::Popup().grey,
                                       {110, 110}, 10, "Gift_Star");
        // The 2 is the middle place of five, so the stars stand at x -250, -125, 0, 125 and 250.
        Place(btn->gameObject(), kCentre, kCentre, kCentre, {float(k - 2) * 125.0f, 0}, {110, 110});
        auto* star = btn->gameObject()->AddComponent<BtnStarRateUs>();
        star->index = index;
        star->btn = btn;
        star->panelRateUs = panel;
        // The gold fill lies exactly over the grey star and uses the same picture. Scale 0 hides
        // it without switching it off, and with raycasts off the press goes to the button beneath
        // it.
        Image* fill = Card("Fill", btn->transform(), {0, 0}, {110, 110}, kit::Popup().gold, "Gift_Star");
        fill->SetRaycastTarget(false);
        fill->transform()->SetLocalScale(Vector3(0.0f));
        // Both lists grow in the same pass, so the same index means the same star in btnStarRateUs
        // and in listStar.
        panel->btnStarRateUs.emplace_back(star);
        panel->listStar.emplace_back(fill->gameObject());
    }
    panel->btnSubmit = Btn("BtnSubmit", b, "Submit", kit::Popup().green, {150, -160}, {260, 90}, 34);
    Button* later = Btn("BtnExit", b, "Later", kit::Popup().grey, {-150, -160}, {260, 90}, 34);
    // One button fills both fields, since GiftPopup was told to make no cross and left btnExit
    // unset.
    panel->btnExit = later;
    panel->btnLater = later;
    return panel;
}

#if PETSHOP_DEV_TOOLS
void BuildHackGame(Transform* root) {
    GameObject* go = Ui::CreateElement("PanelHackGame", root);
    go->GetComponent<RectTransform>()->Stretch();
    // Stays in sight while its own HUD switch fades the HUD out.
    go->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    auto* hack = go->AddComponent<PanelHackGame>();
    Image* window = Panel("Window", go->transform(), Vector4(0.08f, 0.08f, 0.12f, 0.94f));
    Place(window->gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {480, 780});
    Transform* w = window->transform();
    Text* title = Label("Title", w, "Developer", 30, TextAnchor::MiddleCenter, kit::Popup().title);
    title->SetBold(true);
    Place(title->gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {300, 44});
    hack->btnClose = Btn("BtnClose", w, "X", kit::Popup().grey, {200, 350}, {56, 56}, 26);
    // One line of the developer window: a caption and the two PanelHackGame fields that receive
    // its buttons. Member pointers let a single loop fill different fields, so a new pair of
    // buttons needs only a new entry in `rows`.
    struct Row {
        const char* caption;
        Ref<Button> PanelHackGame::*minus;
        Ref<Button> PanelHackGame::*plus;
        const char* minusText;
        const char* plusText;
    };
    const Row rows[] = {
        {"Level", &PanelHackGame::btnMinusStore, &PanelHackGame::btnPlusStore, "-1", "+1"},
        {"Day", &PanelHackGame::btnMinusDay, &PanelHackGame::btnPlusDay, "-1", "+1"},
        {"Money", &PanelHackGame::btnMinusMoney, &PanelHackGame::btnPlusMoney, "-500", "+500"},
        {"Energy", &PanelHackGame::btnMinusEnergy, &PanelHackGame::btnPlusEnergy, "-100", "+100"},
        {"HUD", &PanelHackGame::btnTurnOffUI, &PanelHackGame::btnTurnOnUI, "Off", "On"},
    };
    // The five rows stand at y 270, 188, 106, 24 and -58, which leaves y at -140 and the wide
    // buttons at -150, -230 and -310. The window ends at -390, so a sixth row would push the last
    // button's middle to -392 and needs a taller window.
    float y = 270.0f;
    for (const Row& r : rows) {
        At(Label(std::string("Txt") + r.caption, w, r.caption, 28, TextAnchor::MiddleLeft), {-130, y}, {180, 60});
        hack->*r.minus = Btn(std::string("BtnMinus") + r.caption, w, r.minusText, kit::Popup().red, {45, y}, {116, 64}, 26);
        hack->*r.plus = Btn(std::string("BtnPlus") + r.caption, w, r.plusText, kit::Popup().green, {175, y}, {116, 64}, 26);
        y -= 82.0f;
    }
    hack->btnSkipTut = Btn("BtnSkipTut", w, "Skip tutorial", kit::Popup().blue, {0, y - 10}, {420, 64}, 26);
    hack->btnUnlockAllLicenes = Btn("BtnUnlockAllLicenses", w, "Own every licence", kit::Popup().blue, {0, y - 90},
                                    {420, 64}, 26);
    hack->btnUnlockAllSection = Btn("BtnUnlockAllSection", w, "Own every expansion", kit::Popup().blue, {0, y - 170},
                                    {420, 64}, 26);
    // Only the window is hidden. The object that carries PanelHackGame stays active, so the
    // component can go on running and bring the window back.
    hack->objPanel = window->gameObject();
    window->gameObject()->SetActive(false);
}
#endif

// --- the data --------------------------------------------------------------------------------

bool ReadSum(const nlohmann::json& gifts, const char* key, int& out, const std::string& source) {
    // Reads one whole number into `out`. A key that is absent, of another type (2.0 counts as a
    // fraction) or out of range is logged, and `out` keeps the value it came with, which the
    // message prints.
    auto it = gifts.find(key);
    // The range is checked as long long before the value becomes an int: 5000000000 is refused
    // here instead of being cut down to some other number. For the same reason kMostMoney has to
    // fit an int.
    if (it == gifts.end() || !it->is_number_integer() || it->get<long long>() < 1 ||
        it->get<long long>() > GiftOffers::kMostMoney) {
        Log::Error(Str(source, ": \"gifts\".\"", key, "\" must be a whole number from 1 to ", GiftOffers::kMostMoney,
                       "; it keeps ", out));
        return false;
    }
    out = it->get<int>();
    return true;
}

// One tier: a list of sets, each a list of kSlots gift ids 0 to 6. A bad set shows no gifts, so
// the sets after it keep their places in the roll table.
bool ReadTier(const nlohmann::json& tier, int t, ListDataGift& out, const std::string& source) {
    if (!tier.is_array()) {
        Log::Error(Str(source, ": gift tier ", t, " is not a list of sets; it keeps its built-in sets"));
        return false;
    }
    // Sets are gathered here and moved to `out` at the end. A tier that is a list replaces the
    // built-in sets as a whole; the two are not mixed.
    ListDataGift read;
    for (std::size_t s = 0; s < tier.size(); ++s) {
        const nlohmann::json& set = tier[s];
        DataGift gift;
        bool ok = set.is_array() && set.size() == std::size_t(GiftOffers::kSlots);
        // A wrong length skips this loop and the first bad id ends it. The set 6, 5, 9, 0 stops at
        // the 9 with 6 and 5 already stored, so the failure branch below overwrites the list with
        // kNone instead of adding to it.
        for (std::size_t k = 0; ok && k < set.size(); ++k) {
            ok = set[k].is_number_integer() && set[k].get<long long>() >= SlotGift::kNone &&
                 set[k].get<long long>() <= SlotGift::kMoney;
            if (ok) gift.listIdGift.push_back(set[k].get<int>());
        }
        if (!ok) {
            Log::Error(Str(source, ": gift tier ", t, " set ", s, " must be ", GiftOffers::kSlots,
                           " gift ids from 0 to 6; it gives nothing"));
            gift.listIdGift.assign(std::size_t(GiftOffers::kSlots), SlotGift::kNone);
        }
        read.dataGifts.push_back(std::move(gift));
    }
    // A short tier is reported but still taken, and no empty sets are added. Code that picks a set
    // by number must allow for a number past the end. A longer tier passes without a message.
    if (int(read.dataGifts.size()) < GiftOffers::kLeastSets[t])
        Log::Error(Str(source, ": gift tier ", t, " has ", read.dataGifts.size(), " sets of the ",
                       GiftOffers::kLeastSets[t], " its rolls reach; the missing ones give nothing"));
    out = std::move(read);
    return true;
}

// Each part stands alone: a bad money1 does not stop money2 or the tiers from being read, and what
// cannot be read keeps the value already in `out`.
void ReadGifts(const nlohmann::json& doc, GiftOffers& out, const std::string& source) {
    auto it = doc.find("gifts");
    if (it == doc.end() || !it->is_object()) {
        Log::Error(source + ": \"gifts\" is missing or not an object; the gifts keep their built-in sets and sums");
        return;
    }
    ReadSum(*it, "money1", out.money1, source);
    ReadSum(*it, "money2", out.money2, source);
    auto tiers = it->find("tiers");
    if (tiers == it->end() || !tiers->is_array()) {
        Log::Error(source + ": \"gifts\".\"tiers\" is missing or not a list; the gifts keep their built-in sets");
        return;
    }
    if (tiers->size() != std::size_t(GiftOffers::kTiers))
        Log::Error(Str(source, ": \"gifts\".\"tiers\" has ", tiers->size(), " tiers, not ", GiftOffers::kTiers,
                       "; the ones missing keep their built-in sets"));
    // Bounded by both counts. If the file gives three tiers, tiers 0 to 2 are read and the later
    // ones stay as they were; tiers beyond kTiers are ignored. out.tiers must already hold kTiers
    // entries, since they are assigned by index.
    for (int t = 0; t < GiftOffers::kTiers && t < int(tiers->size()); ++t)
        ReadTier((*tiers)[std::size_t(t)], t, out.tiers[std::size_t(t)], source);
}

void ReadStars(const nlohmann::json& doc, GiftOffers& out, const std::string& source) {
    auto it = doc.find("rateUs");
    // Stays null when "rateUs" is absent, is not an object or has no "starIndices", so one check
    // and one message below cover all three cases.
    const nlohmann::json* list = nullptr;
    if (it != doc.end() && it->is_object()) {
        auto s = it->find("starIndices");
        if (s != it->end()) list = &*s;
    }
    bool ok = list && list->is_array() && list->size() == std::size_t(GiftOffers::kStars);
    std::vector<int> read;
    // All or nothing: one bad rating drops the whole list. kStars is both the length wanted and
    // the highest rating. Repeats are allowed, so 5, 5, 5, 5, 5 passes.
    for (std::size_t k = 0; ok && k < list->size(); ++k) {
        ok = (*list)[k].is_number_integer() && (*list)[k].get<long long>() >= 1 &&
             (*list)[k].get<long long>() <= GiftOffers::kStars;
        if (ok) read.push_back((*list)[k].get<int>());
    }
    if (!ok) {
        Log::Error(Str(source, ": \"rateUs\".\"starIndices\" must be ", GiftOffers::kStars,
                       " ratings from 1 to 5; the stars rate by their places"));
        return;
    }
    out.starIndices = std::move(read);
}

// --- the look-at scene ------------------------------------------------------------------------

constexpr const char* kDemoScene = "GiftPanels";
constexpr const char* kDemoKey = "GiftPanelsShow"; // 0 gift, 1 suitcase 0, 2 suitcase 1, 3 rate us,
                                                    // 4 the suitcases in the store, 5 the developer panel

// Both suitcases out, the player a few steps off, looking at them.
void LookAtSuitcases(GameController& gc) {
    CharacterControl* player = CharacterControl::ins;
    AimController* aim = player ? player->aimControl.Get() : nullptr;
    valiMoney* first = gc.valiMoney1.Get();
    // The first suitcase sets the spot and the aim, so nothing happens without it. The second is
    // optional and is only switched on when it exists.
    if (!aim || !first) return;
    for (auto* ref : {&gc.valiMoney1, &gc.valiMoney2})
        if (valiMoney* v = ref->Get()) v->gameObject()->SetActive(true);
    const Vector3 at = first->transform()->position();
    player->transform()->SetPosition(Vector3(at.x + 2.6f, -0.15f, at.z - 1.2f));
    // Aims from 1.6 above the player's position. With the suitcase where BuildSuitcases puts it,
    // the player stands at (-0.75, -0.15, 5.7) and d is (-2.6, -1.6, 1.2). That gives a yaw of
    // about -65 degrees and a pitch of about 29; the minus sign on the pitch makes looking down
    // positive.
    const Vector3 d = at - (player->transform()->position() + Vector3(0.0f, 1.6f, 0.0f));
    const float yaw = std::atan2(d.x, d.z) * Mathf::Rad2Deg;
    const float pitch = -std::atan2(d.y, std::hypot(d.x, d.z)) * Mathf::Rad2Deg;
    // The controller's stored angles and the transform are set to the same values; keep the two in
    // step.
    aim->currentRotation = Vector2(pitch, yaw);
    aim->transform()->SetLocalRotation(Quat::Euler(pitch, yaw, 0.0f));
}

// Opens the popup asked for once the store has started, as the player's tap would.
struct GiftPanelsDemo : Component {
    ENGINE_COMPONENT(GiftPanelsDemo)

    void Start() override { StartCoroutine(Show()); }

    Routine Show() {
        // The HUD and the controller are looked up only after this wait, which gives the store's
        // objects time to start. If either is still absent, the routine ends without opening
        // anything.
        co_await WaitForSeconds{0.5f};
        UIInGame* hud = UIInGame::ins;
        GameController* gc = GameController::ins;
        if (!hud || !gc) co_return;
        switch (PlayerPrefs::GetInt(kDemoKey, 0)) {
        case 1:
        case 2: {
            valiMoney* suitcase = (PlayerPrefs::GetInt(kDemoKey, 0) == 1 ? gc->valiMoney1 : gc->valiMoney2).Get();
            // The suitcase is switched on before its popup opens, because OpenPanel is handed that
            // very object.
            if (suitcase) suitcase->gameObject()->SetActive(true);
            if (PanelGiftVali* panel = hud->panelGiftVali.Get()) panel->OpenPanel(suitcase);
            break;
        }
        case 3:
            if (PanelRateUs* panel = hud->panelRateUs.Get()) panel->OpenPanel();
            break;
        case 4:
            LookAtSuitcases(*gc);
            break;
        case 5:
            if (PanelHackGame* hack = FindObjectOfType<PanelHackGame>(true)) hack->Toggle();
            else Log::Warning("gift panels: this build has no developer panel");
            break;
        // Takes 0, which is also the value when the key was never set, and every number without a
        // case of its own.
        default:
            if (PanelGift* panel = hud->panelGift.Get()) panel->OpenPanel();
            break;
        }
    }
};

void BuildDemo(Scene& scene) {
    // Looked up when the demo scene is built, not when it is registered, so the two registrations
    // may come in either order. The demo runs whatever builder is registered for the game scene
    // and then adds its own object on top.
    const SceneBuilder* store = SceneManager::FindBuilder(SplashScene::kGameScene);
    if (!store) {
        Log::Error("gift panels: no store scene to show them in");
        return;
    }
    (*store)(scene);
    GameObject::Create("GiftPanelsDemo")->AddComponent<GiftPanelsDemo>();
}

} // namespace

void RegisterGiftPanelsScene() { SceneManager::Register(kDemoScene, BuildDemo); }

// Each line is a tier and each inner group of four is a set, one id per slot, with 0 for a slot
// without a gift: 6, 5, 0, 0 is money, energy and two empty slots. Sets are found by their place,
// so inserting one shifts those after it. These lists do not pass through ReadTier, so its checks
// have to be kept by hand.
std::vector<ListDataGift> GiftOffers::Defaults() {
    // 1 single fixture, 2 double fixture, 3 product, 4 pet, 5 energy, 6 money.
    return {
        {{{{6, 5, 0, 0}}, {{6, 3, 0, 0}}}},
        {{{{6, 5, 3, 0}}, {{6, 3, 1, 0}}, {{6, 5, 4, 0}}}},
        {{{{6, 5, 3, 0}}, {{6, 3, 3, 0}}, {{6, 5, 1, 4}}}},
        {{{{6, 5, 3, 3}}, {{6, 5, 1, 3}}, {{6, 5, 2, 4}}}},
        {{{{6, 5, 3, 3}}, {{6, 5, 1, 4}}, {{6, 5, 2, 3}}, {{6, 5, 2, 4}}}},
    };
}

// Gives back a full GiftOffers whatever the text holds: it starts from the built-in data and the
// readers replace only what they accept. `source` serves only to name the file in messages.
GiftOffers GiftOffers::Parse(const std::string& text, const std::string& source) {
    GiftOffers out;
    // With false as the last argument the parser does not throw on broken or empty text but
    // returns a discarded value, which the next line checks.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error(source + ": not a JSON object; the gifts and the rate-us stars keep their built-in data");
        return out;
    }
    ReadGifts(doc, out, source);
    ReadStars(doc, out, source);
    return out;
}

GiftOffers GiftOffers::Load(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Error("gifts: cannot open " + path.string() + "; the gifts and the rate-us stars keep their built-in data");
        return GiftOffers{};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), path.string());
}

// Starts the painters, then reads offers.json and builds the popups on the calling thread while
// they work. A popup the HUD already has is kept, and new ones are stored in the HUD's own fields,
// where GiftPanelsDemo finds them.
void BuildGiftPanels(UIInGame& hud, Transform* root) {
    std::vector<std::future<void>> pictures = PaintPictures();
    // offers.json is expected in the same folder as the price file. If it cannot be opened, Load
    // logs that and the popups use the built-in data.
    const GiftOffers data = GiftOffers::Load(DataPriceGoods::DefaultPath().parent_path() / "offers.json");
    if (!hud.panelGift) hud.panelGift = BuildGift(root, data);
    if (!hud.panelGiftVali) hud.panelGiftVali = BuildSuitcaseOffer(root, data);
    if (!hud.panelRateUs) hud.panelRateUs = BuildRateUs(root, data);
#if PETSHOP_DEV_TOOLS
    BuildHackGame(root);
#endif
    // Besides waiting, get() passes on any exception thrown in a painter's thread.
    for (std::future<void>& picture : pictures) picture.get(); // registered before anything draws them
}

// Dresses suitcases that already exist in the controller: it makes none itself and skips an empty
// reference. idVali counts from 0, so valiMoney1 gets 0 and valiMoney2 gets 1.
void BuildSuitcases(GameController& gc) {
    struct Look {
        Ref<valiMoney>& ref;
        Vector3 spot;
        float yaw;
        Vector4 leather, trim;
    };
    Look looks[] = {
        {gc.valiMoney1, {-3.35f, -0.15f, 6.9f}, 80.0f, Hex(0x8C5A2B), Hex(0x5E3A1A)},
        {gc.valiMoney2, {-3.35f, -0.15f, 7.6f}, 100.0f, Hex(0x9AA7B8), Hex(0x5A6478)},
    };
    for (int i = 0; i < 2; ++i) {
        valiMoney* suitcase = looks[i].ref.Get();
        if (!suitcase) continue;
        suitcase->idVali = i;
        GameObject* go = suitcase->gameObject();
        go->SetTag("ValiMoney");
        Transform* t = go->transform();
        t->SetPosition(looks[i].spot);
        t->SetEulerAngles({0.0f, looks[i].yaw, 0.0f});
        // The parts are children of the suitcase, so they follow its place and turn. The band is
        // 0.02 wider and deeper than the case; with equal sizes their faces would lie in one plane
        // and flicker. Each part also joins outlinables, and a new part has to be added to this
        // list to be outlined with the rest.
        for (auto* r : {kit::Mesh("Case", PrimitiveMesh::Cube, {0.0f, 0.27f, 0.0f}, {0.62f, 0.46f, 0.2f},
                                  looks[i].leather, t),
                        kit::Mesh("Band", PrimitiveMesh::Cube, {0.0f, 0.27f, 0.0f}, {0.64f, 0.05f, 0.22f},
                                  looks[i].trim, t),
                        kit::Mesh("Handle", PrimitiveMesh::Cube, {0.0f, 0.54f, 0.0f}, {0.2f, 0.06f, 0.05f},
                                  looks[i].trim, t)})
            suitcase->outlinables.emplace_back(r);
        // One box on the tagged object itself covers all the parts: it reaches from 0 to 0.6 in
        // height, above the handle's top at 0.57, and is slightly wider and deeper than the band.
        // Enlarge it if the parts grow.
        auto* col = go->AddComponent<BoxCollider>();
        col->SetSize({0.66f, 0.6f, 0.26f});
        col->SetCenter({0.0f, 0.3f, 0.0f});
    }
}

} // namespace scenes
