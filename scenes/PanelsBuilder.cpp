// The HUD's popup panels: the price panel, the end-of-day report and the level-up popup, each a
// full-screen shade that takes every tap while it is up, and the stand-ins of the panels still
// to come.
//
// Element paths under the HUD canvas:
//   PanelChangePrice/Body/BtnMinus | BtnPlus | BtnSetPrice | BtnExit | Slider
//   PanelEndDay/BtnX2iIncome | BtnStartNewDay
//   PanelLevelUp/Body/BtnExit, PanelLevelUp/Body/Panel_1/BtnContinue, PanelLevelUp/Body/Panel_2/BtnContinue_2
#include "scenes/PanelsBuilder.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Ui.h"
#include "game/people/PanelService.h"
#include "game/ui/ListDataSlotUnlock.h"
#include "game/ui/PanelChangePrice.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelLevelUp.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/SlotUnlockedInLevelUp.h"
#include "game/ui/UIInGame.h"
#include "scenes/SceneKit.h"
#include "scenes/ShopBuilder.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Label;
using kit::Panel;
using kit::Place;

// Black at 70% opacity, so the HUD still shows faintly through. Each popup's root is a shade in
// this colour, and the visible card is a child of it.
const Vector4 kShade(0.0f, 0.0f, 0.0f, 0.7f);

template <class T>
T* HudPanel(const std::string& name, Transform* parent) {
    Image* img = Panel(name, parent, Vector4(0.08f, 0.10f, 0.15f, 0.92f));
    img->rectTransform()->Stretch();
    img->gameObject()->SetActive(false);
    return img->gameObject()->AddComponent<T>();
}

// The whole screen, dimmed: it takes the taps meant for what lies under it.
Image* Shade(const std::string& name, Transform* parent) {
    Image* shade = Panel(name, parent, kShade);
    shade->rectTransform()->Stretch();
    return shade;
}

// Anchors and pivot all sit at the middle, so `pos` runs from the parent's centre to the card's
// centre, with y growing upwards. The price body at {0, -40} and 640 high therefore spans y from
// -360 to 280.
Image* Card(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, Vector4 colour = kit::Popup().card) {
    Image* card = Panel(name, parent, colour);
    Place(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    return card;
}

// Puts a label in the same centre-based coordinates as Card and hands the same pointer back, so a
// label can be made, placed and stored in a panel field in one expression.
Text* At(Text* t, Vector2 pos, Vector2 size) {
    Place(t->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    return t;
}

// The size goes to LabelButton, and only the position is set here, so `pos` is measured from
// whatever anchors LabelButton chose. The caption is the button's first child, which BuildEndDay
// relies on.
Button* Btn(const std::string& name, Transform* parent, const std::string& text, Vector4 colour, Vector2 pos,
            Vector2 size, int font = 30) {
    Button* b = kit::LabelButton(name, parent, text, colour, size, font, "Kit_Pill");
    RectTransform::Of(b->gameObject())->SetAnchoredPosition(pos);
    return b;
}

// A glow of soft rays for the level badge.
void RegisterGlow() {
    kit::Painter p(256, 256);
    const float c = 128.0f;
    // Six discs with radii 120, 104, 88, 72, 56 and 40 share one centre. All six overlap only
    // within the innermost 40 pixels.
    for (int i = 0; i < 6; ++i) p.Disc(c, c, 120.0f - float(i) * 16.0f, Vector4(1.0f, 0.86f, 0.45f, 0.06f));
    // Twelve rays, one every 30 degrees. `w` is half a ray's angle, so each ray covers 14 degrees
    // and leaves a gap of 16 to the next. The tips end 124 pixels from the centre, inside the
    // canvas's half width of 128.
    for (int i = 0; i < 12; ++i) {
        float a = float(i) * 30.0f * Mathf::Deg2Rad, w = 7.0f * Mathf::Deg2Rad;
        p.Polygon({{c, c},
                   {c + 124.0f * std::cos(a - w), c + 124.0f * std::sin(a - w)},
                   {c + 124.0f * std::cos(a + w), c + 124.0f * std::sin(a + w)}},
                  Vector4(1.0f, 0.9f, 0.55f, 0.35f));
    }
    // BuildLevelUp looks the sprite up by this exact name, so the two strings have to change
    // together.
    Sprites::Register(p.Make("Panel_Glow"));
}

// --- the price panel ---------------------------------------------------------------------------

PanelChangePrice* BuildChangePrice(Transform* root) {
    Image* shade = Shade("PanelChangePrice", root);
    auto* panel = shade->gameObject()->AddComponent<PanelChangePrice>();
    panel->colorRed = kit::Popup().red;
    panel->colorGreen = kit::Popup().green;
    // Low enough for the toasts under the strip to stay clear of it.
    Image* body = Card("Body", shade->transform(), {0, -40}, {900, 640});
    panel->img = body;
    Transform* b = body->transform();

    panel->imgIcon = Panel("ImgIcon", b, Vector4(1.0f));
    Place(panel->imgIcon->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-340, 220}, {130, 130});
    panel->imgIcon->SetPreserveAspect(true);
    // A picture laid over the card should not catch taps itself. The other purely decorative
    // images in these popups are switched off in the same way.
    panel->imgIcon->SetRaycastTarget(false);
    // The box is 560 wide and centred on x = 20, so it starts at -260, just past the icon's right
    // edge at -275. The name itself is left empty until the panel is filled.
    panel->txtNameItems = At(Label("TxtNameItems", b, "", 40, TextAnchor::MiddleLeft), {20, 236}, {560, 60});
    panel->txtNameItems->SetBold(true);
    At(Label("Caption", b, "Set the selling price", 24, TextAnchor::MiddleLeft, kit::Popup().caption), {20, 190}, {560, 36});
    panel->btnExit = Btn("BtnExit", b, "X", kit::Popup().grey, {400, 270}, {72, 72}, 32);

    // Cost, market price and profit side by side, each a caption over its figure.
    struct Figure {
        const char* name;
        const char* caption;
        Ref<Text> PanelChangePrice::*field;
        float x;
    };
    // Each entry names the panel field its text goes into, so adding a figure takes a new row here
    // and a matching Ref<Text> member. Boxes 260 wide at steps of 290 leave gaps of 30, and the
    // outer edges at 420 stay inside the card's half width of 450.
    const Figure figures[] = {{"TxtCost", "Unit cost", &PanelChangePrice::txtCost, -290.0f},
                              {"TxtMarketPrice", "Market price", &PanelChangePrice::txtMarketPrice, 0.0f},
                              {"TxtProfit", "Profit", &PanelChangePrice::txtProfit, 290.0f}};
    for (const Figure& f : figures) {
        Image* box = Card(std::string("Row") + f.name, b, {f.x, 80}, {260, 110}, kit::Popup().row);
        At(Label("Caption", box->transform(), f.caption, 24, TextAnchor::MiddleCenter, kit::Popup().caption), {0, 28}, {240, 34});
        Text* value = At(Label(f.name, box->transform(), "$0", 36, TextAnchor::MiddleCenter), {0, -18}, {240, 50});
        value->SetBold(true);
        // Writes through the member pointer: for the first entry this is the same as assigning
        // panel->txtCost.
        panel->*f.field = value;
    }

    // The chosen price over its slider, a cent down and up on either side.
    panel->txtPrice = At(Label("TxtPrice", b, "$0", 56, TextAnchor::MiddleCenter, Hex(0xFFE08A)), {0, -20}, {400, 70});
    panel->txtPrice->SetBold(true);
    panel->btnMinus = Btn("BtnMinus", b, "-", kit::Popup().blue, {-380, -100}, {84, 84}, 44);
    panel->btnPlus = Btn("BtnPlus", b, "+", kit::Popup().blue, {380, -100}, {84, 84}, 44);
    // The track ends at x = 290 and the plus button starts at 338. A 52 wide knob centred on the
    // track's end reaches 316, so it stays 22 clear of the button; the minus side mirrors this.
    // Widening the track or the knob eats into that gap.
    Image* track = Panel("Slider", b, Vector4(1, 1, 1, 0.15f));
    Place(track->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -100}, {580, 22});
    auto* slider = track->gameObject()->AddComponent<Slider>();
    GameObject* fillArea = Ui::CreateElement("Fill Area", track->transform());
    fillArea->GetComponent<RectTransform>()->Stretch();
    // The slider is handed this empty rect, while the coloured bar is stretched inside it.
    // Whatever size the slider gives the rect, the bar follows without being known to the slider.
    GameObject* fill = Ui::CreateElement("Fill", fillArea->transform());
    fill->GetComponent<RectTransform>()->Stretch();
    Image* bar = Panel("Bar", fill->transform(), Hex(0xFFD166));
    bar->SetRaycastTarget(false);
    bar->rectTransform()->Stretch();
    slider->SetFillRect(fill->GetComponent<RectTransform>());
    // A separate area spanning the whole track, so the knob is not a child of the fill and does
    // not get resized along with it.
    GameObject* handleArea = Ui::CreateElement("Handle Area", track->transform());
    handleArea->GetComponent<RectTransform>()->Stretch();
    auto* knob = Ui::Create<Image>("Handle", handleArea->transform(), {}, {52, 52});
    knob->SetSprite("Kit_Knob");
    slider->SetHandleRect(knob->rectTransform());
    panel->slider = slider;

    // What the price costs, then Set.
    Image* energyBox = Card("RowTxtEnergy", b, {-220, -232}, {300, 90}, kit::Popup().row);
    At(Label("Caption", energyBox->transform(), "Energy", 26, TextAnchor::MiddleLeft, kit::Popup().caption), {-40, 0}, {180, 40});
    auto* bolt = Ui::Create<Image>("Icon", energyBox->transform(), {60, 0}, {48, 48});
    bolt->SetSprite("Kit_Bolt");
    bolt->SetPreserveAspect(true);
    bolt->SetRaycastTarget(false);
    panel->txtEnergy = At(Label("TxtEnergy", energyBox->transform(), "0", 36, TextAnchor::MiddleLeft, Hex(0x7CF29A)),
                          {130, 0}, {60, 50});
    panel->txtEnergy->SetBold(true);
    panel->btnSetPrice = Btn("BtnSetPrice", b, "Set price", kit::Popup().green, {200, -232}, {300, 90}, 34);

    // Hidden only once every field is set, so the popup starts closed but complete.
    shade->gameObject()->SetActive(false);
    return panel;
}

// --- the end-of-day report ---------------------------------------------------------------------

PanelEndDay* BuildEndDay(Transform* root) {
    Image* shade = Shade("PanelEndDay", root);
    auto* panel = shade->gameObject()->AddComponent<PanelEndDay>();
    panel->colorRed = kit::Popup().red;
    panel->colorGreen = kit::Popup().green;
    Transform* s = shade->transform();
    // Clear of the banner the report shows along the bottom edge.
    Card("Body", s, {0, 60}, {760, 840});

    // Row 0 is the day's title; each other row a caption and its figure.
    GameObject* title = Ui::CreateElement("RowDay", s, {0, 420}, {700, 80});
    panel->txtDay = At(Label("TxtDay", title->transform(), "Day1", 52, TextAnchor::MiddleCenter, kit::Popup().gold), {0, 0}, {700, 80});
    panel->txtDay->SetBold(true);
    // The title must go into listObj before the loop below runs: it takes index 0, and the six
    // rows follow as 1 to 6.
    panel->listObj.emplace_back(title);
    struct Row {
        const char* name;
        const char* caption;
        Ref<Text> PanelEndDay::*field;
        Vector4 colour;
    };
    // The order here fixes two things at once: the rows' places from top to bottom and their
    // indices in listObj. Moving an entry changes both.
    const Row rows[] = {
        {"TxtsatisfiedCustomers", "Customers", &PanelEndDay::txtsatisfiedCustomers, Vector4(1.0f)},
        {"Txtincome", "Income", &PanelEndDay::txtincome, kit::Popup().green},
        {"TxtsupplyCosts", "Supply costs", &PanelEndDay::txtsupplyCosts, kit::Popup().red},
        {"TxtotherCosts", "Tax (10%)", &PanelEndDay::txtotherCosts, kit::Popup().red},
        {"TxttotalProfit", "Profit", &PanelEndDay::txttotalProfit, kit::Popup().green},
        {"Txtbalance", "Balance", &PanelEndDay::txtbalance, Hex(0xFFE08A)},
    };
    // Centre of the first row. Steps of 86 with rows 72 high leave gaps of 14, so the centres run
    // 330, 244, 158, 72, -14, -100. The last row ends at -136, 22 above the first button's top
    // edge at -158; a seventh row would run into that button.
    float y = 330.0f;
    for (const Row& r : rows) {
        // The + 3 skips the "Txt" prefix, so "Txtincome" gives an object called "Rowincome". A
        // name in the table must therefore start with a prefix of exactly three characters.
        Image* row = Card(std::string("Row") + (r.name + 3), s, {0, y}, {680, 72}, kit::Popup().row);
        Text* caption = Label("Caption", row->transform(), r.caption, 30, TextAnchor::MiddleLeft, kit::Popup().caption);
        // The zero size means the anchors alone set the extent: the left 60% of the row at full
        // height, shifted 28 to the right. The figure takes the right 60% in the same way. The two
        // boxes overlap in the middle, which works because the texts are aligned to opposite
        // edges.
        Place(caption->gameObject(), {0, 0}, {0.6f, 1}, {0, 0.5f}, {28, 0}, {0, 0});
        Text* value = Label(r.name, row->transform(), "", 34, TextAnchor::MiddleRight, r.colour);
        Place(value->gameObject(), {0.4f, 0}, {1, 1}, {1, 0.5f}, {-28, 0}, {0, 0});
        value->SetBold(true);
        panel->*r.field = value;
        panel->listObj.emplace_back(row->gameObject());
        y -= 86.0f;
    }

    panel->btnX2iIncome = Btn("BtnX2iIncome", s, "", kit::Popup().gold, {0, -200}, {520, 84}, 32);
    // LabelButton makes the caption even for an empty text, and it is fetched as child 0 here.
    // Should the button ever gain another child ahead of its caption, this would pick the wrong
    // object.
    panel->txtFreeTax = panel->btnX2iIncome->transform()->GetChild(0)->GetComponent<Text>();
    panel->txtFreeTax->gameObject()->SetName("TxtFreeTax");
    panel->txtFreeTax->SetText("Free Tax +$0.00");
    auto* ad = Label("AdBadge", panel->btnX2iIncome->transform(), "AD", 20, TextAnchor::UpperRight);
    // Anchored and pivoted at the button's top right corner, then moved 30 inwards and 8 down, so
    // the badge keeps to that corner if the button's size changes.
    Place(ad->gameObject(), {1, 1}, {1, 1}, {1, 1}, {-30, -8}, {60, 30});
    panel->btnStartNewDay = Btn("BtnStartNewDay", s, "Start new day", kit::Popup().green, {0, -300}, {520, 84}, 34);

    shade->gameObject()->SetActive(false);
    return panel;
}

// --- the level-up popup ------------------------------------------------------------------------

// What each store level unlocks: the licence rows of the catalogue, by the level they need.
std::vector<ListDataSlotUnlock> UnlocksByLevel() {
    // Keyed by level, the map merges licences that share a level and yields the groups in rising
    // order. Levels that unlock nothing get no entry, so the result must be searched by
    // levelUnlock, not indexed by level.
    std::map<int, ListDataSlotUnlock> byLevel;
    const ShopLayout layout = DefaultShopLayout();
    for (std::size_t i = 0; i < layout.licences.size(); ++i) {
        const ShopLicenceRow& row = layout.licences[i];
        if (row.indexLicenses == 0 || row.level <= 1) continue; // owned from the first start
        ListDataSlotUnlock& list = byLevel[row.level];
        list.levelUnlock = row.level;
        // `i` is the row's place in the whole catalogue, skipped rows included. If row 0 is owned
        // and rows 1 and 2 both need level 3, the result is one group for level 3 with
        // Icon_License_1 and Icon_License_2.
        list.dataSlotUnlocks.push_back({AssetRef{"Icon_License_" + std::to_string(i)}, row.name});
    }
    std::vector<ListDataSlotUnlock> out;
    for (auto& [level, list] : byLevel) out.push_back(std::move(list));
    return out;
}

// Builds two alternative lower halves for one card: Panel_1 with a tile for each unlocked licence,
// and Panel_2 with a plain message for a level that unlocks none. Each has its own continue
// button.
PanelLevelUp* BuildLevelUp(Transform* root) {
    // Painted on another thread while the panel is built.
    std::future<void> glow = std::async(std::launch::async, RegisterGlow);
    Image* shade = Shade("PanelLevelUp", root);
    auto* panel = shade->gameObject()->AddComponent<PanelLevelUp>();
    Image* body = Card("Body", shade->transform(), {0, 0}, {820, 820});
    // Here `img` holds the card's GameObject, whereas the field of the same name in
    // PanelChangePrice is given the Image.
    panel->img = body->gameObject();
    Transform* b = body->transform();

    panel->txtLv1 = At(Label("TxtLv1", b, "Level 1", 56, TextAnchor::MiddleCenter, kit::Popup().gold), {0, 350}, {600, 80});
    panel->txtLv1->SetBold(true);
    panel->btnExit = Btn("BtnExit", b, "X", kit::Popup().grey, {360, 360}, {72, 72}, 32);
    panel->imgGlow = Ui::Create<Image>("ImgGlow", b, {0, 170}, {330, 330});
    // Only the name is handed over here, as the painting may still be running. The wait at the end
    // of this function ensures the sprite is registered by the time the panel is returned.
    panel->imgGlow->SetSprite("Panel_Glow");
    panel->imgGlow->SetRaycastTarget(false);
    auto* star = Ui::Create<Image>("Badge", b, {0, 180}, {170, 170});
    star->SetSprite("Kit_Star");
    star->SetColor(kit::Popup().gold);
    star->SetPreserveAspect(true);
    star->SetRaycastTarget(false);
    Image* ribbon = Card("Ribbon", b, {0, 60}, {320, 64}, Hex(0xC0392B));
    panel->txtLv2 = At(Label("TxtLv2", ribbon->transform(), "Level 1", 36, TextAnchor::MiddleCenter), {0, 0}, {300, 60});
    panel->txtLv2->SetBold(true);

    panel->dataSlotUnlock = UnlocksByLevel();
    std::size_t tiles = 3;
    // Makes enough tiles for the level with the most unlocks, but at least three. Groups of 1, 5
    // and 2 licences give five tiles, so no level has more licences than tiles to show them.
    for (const ListDataSlotUnlock& list : panel->dataSlotUnlock) tiles = std::max(tiles, list.dataSlotUnlocks.size());

    GameObject* withTiles = Ui::CreateElement("Panel_1", b, {0, -180}, {780, 400});
    panel->panel_1 = withTiles;
    At(Label("Caption", withTiles->transform(), "New licence unlocked!", 30, TextAnchor::MiddleCenter, kit::Popup().caption),
       {0, 150}, {700, 44});
    // The shown tiles stand centred in their row, however many the level unlocks.
    const float gap = 20.0f, tileW = std::min(210.0f, (760.0f - gap * float(tiles - 1)) / float(tiles));
    // Three tiles would come to (760 - 40) / 3 = 240 each and are capped at 210; five come to (760
    // - 80) / 5 = 136. Either way a full row fits the width of 760.
    GameObject* row = Ui::CreateElement("Tiles", withTiles->transform(), {0, 10}, {760, 200});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->SetSpacing(gap);
    layout->SetChildAlignment(TextAnchor::MiddleCenter);
    for (std::size_t i = 0; i < tiles; ++i) {
        // The {0, 0} is only a starting value, since the row's layout group decides where a tile
        // stands.
        Image* tile = Card("Slot" + std::to_string(i), row->transform(), {0, 0}, {tileW, 200}, kit::Popup().row);
        auto* slot = tile->gameObject()->AddComponent<SlotUnlockedInLevelUp>();
        slot->imgIcon = Ui::Create<Image>("ImgIcon", tile->transform(), {0, 26}, {96, 96});
        slot->imgIcon->SetRaycastTarget(false);
        slot->txtNameUnLock = At(Label("TxtNameUnLock", tile->transform(), "", 24, TextAnchor::MiddleCenter), {0, -70},
                                 {tileW - 10, 50});
        // Tiles start hidden and without a name or icon. They go into slotUnlockeds in index
        // order, so entry i is the object "Slot" + i.
        tile->gameObject()->SetActive(false);
        panel->slotUnlockeds.emplace_back(slot);
    }
    panel->btnContinue = Btn("BtnContinue", withTiles->transform(), "Continue", kit::Popup().green, {0, -150}, {320, 86}, 34);

    // Same place and size as Panel_1, with the continue button at the same spot, so only one of
    // the two may be active at a time. The popup starts with Panel_1 on and this one off.
    GameObject* plain = Ui::CreateElement("Panel_2", b, {0, -180}, {780, 400});
    panel->panel_2 = plain;
    At(Label("Caption", plain->transform(), "Your store is growing.\nKeep serving customers!", 32,
             TextAnchor::MiddleCenter, kit::Popup().caption),
       {0, 60}, {700, 120});
    panel->btnContinue_2 = Btn("BtnContinue_2", plain->transform(), "Continue", kit::Popup().green, {0, -150}, {320, 86}, 34);
    plain->SetActive(false);

    shade->gameObject()->SetActive(false);
    // An exception thrown while painting also surfaces here, on the building thread, because get()
    // rethrows it.
    glow.get(); // registered before anything draws it
    return panel;
}

} // namespace

// The first three fields are assigned without a check, so a second call would build another set of
// popups under the canvas and point the registry at those. The fields after them are filled only
// while empty.
void BuildStorePanels(UIInGame& hud, Transform* root) {
    hud.panelChangePrice = BuildChangePrice(root);
    hud.panelEndDay = BuildEndDay(root);
    hud.panelLevelUp = BuildLevelUp(root);

    // Panels still to come stand as inactive objects, so the registry is complete; one the HUD
    // already made is left as it is.
    if (!hud.panelHireCashier) hud.panelHireCashier = HudPanel<PanelHireCashier>("PanelHireCashier", root);
    if (!hud.panelService) hud.panelService = HudPanel<PanelService>("PanelService", root);
    if (!hud.panelWelcomePack) hud.panelWelcomePack = HudPanel<PanelWelcomePack>("PanelWelcomePack", root);
}

} // namespace scenes
