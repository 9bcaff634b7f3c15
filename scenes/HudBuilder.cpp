// The HUD of the game scene: the top bar, the information strip, the boosts and the hire prompt,
// the toasts and the floating money, the on-screen controls (under all of it), the catalogue,
// the settings and the registry of panels.
#include "scenes/HudBuilder.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Ui.h"
#include "game/ui/PanelSetting.h"
#include "game/ui/Tutorial.h"
#include "game/ui/TxtInforWrong.h"
#include "game/ui/UIInGame.h"
#include "game/ui/UIMoney.h"
#include "game/world/InforNewDay.h"
#include "scenes/OfferPanelsBuilder.h"
#include "scenes/PanelsBuilder.h"
#include "scenes/PlayerBuilder.h"
#include "scenes/SceneKit.h"
#include "scenes/ShopBuilder.h"
#include "scenes/StaffBuilder.h"
#include "scenes/VisitorsBuilder.h"
#include "scenes/StoreTexts.h"

#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Label;
using kit::Panel;

// Only the anchored position is set after creation; the anchors and pivot stay as kit::LabelButton
// leaves them. The calls in BuildHud form one column at x -820 with a step of 90: 190, 100, 10,
// then -80 and -170 in developer builds. At a height of 72 that leaves 18 between neighbours.
Button* HudButton(const std::string& name, Transform* parent, const std::string& text, Vector2 pos, Vector4 colour,
                  bool shown = true) {
    Button* b = kit::LabelButton(name, parent, text, colour, {220, 72}, 26);
    b->GetComponent<RectTransform>()->SetAnchoredPosition(pos);
    b->gameObject()->SetActive(shown);
    return b;
}

// A small tag on a button's top-right corner (the video or free offer).
void Badge(const std::string& name, Button* button, const std::string& text, Vector4 colour) {
    Image* tag = Panel(name, button->transform(), colour);
    tag->SetSprite("Kit_Pill");
    // The tag overlaps the button, so it must not catch the tap meant for it.
    tag->SetRaycastTarget(false);
    // Anchored to the corner by its own centre, so the tag sticks out of the button: 76 wide and
    // shifted by -8, it runs from 46 left of the corner to 30 right of it.
    kit::Place(tag->gameObject(), {1, 1}, {1, 1}, {0.5f, 0.5f}, {-8, -2}, {76, 32});
    Text* label = Label("Label", tag->transform(), text, 20, TextAnchor::MiddleCenter);
    label->SetBold(true);
    label->rectTransform()->Stretch();
}

// A round "+" beside a HUD value.
Button* PlusButton(const std::string& name, Transform* bar, float x) {
    // `x` is the button's centre measured from the bar's left edge, so 296 with a width of 54
    // covers 269 to 323.
    Button* b = kit::LabelButton(name, bar, "+", Hex(0x7CC66A), {54, 54}, 36, "Kit_Knob");
    kit::Place(b->gameObject(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {x, 0}, {54, 54});
    return b;
}

} // namespace

// Builds a template, not an object on the canvas; BuildHud stores it in txtInforWrongPref. The
// line is empty here, and the component holds the references needed to fill and fade it.
TxtInforWrong* MakeToastTemplate() {
    GameObject* go = GameObject::CreateTemplate("TxtInforWrong");
    go->AddComponent<RectTransform>()->SetSizeDelta({840, 70});
    auto* back = go->AddComponent<Image>();
    back->SetColor(Vector4(0.05f, 0.06f, 0.09f, 0.85f));
    back->SetRaycastTarget(false);
    auto* toast = go->AddComponent<TxtInforWrong>();
    toast->canvasGroup = go->AddComponent<CanvasGroup>();
    // A toast can appear over buttons, so the whole group lets taps through to what lies beneath.
    toast->canvasGroup->SetBlocksRaycasts(false);
    toast->txtInfor = Label("TxtInfor", go->transform(), "", 30, TextAnchor::MiddleCenter);
    toast->txtInfor->rectTransform()->Stretch();
    toast->txtInfor->SetBold(true);
    toast->colorRed = Hex(0xFF6B57);
    return toast;
}

namespace {

// The settings popup: sound, music and look speed, each a slider with its caption.
PanelSetting* BuildSettings(Transform* root) {
    // The component sits on the full-screen dim and `img` points at the body, so switching the
    // dim's object on or off shows or hides the whole popup.
    Image* dim = Panel("PanelSetting", root, Vector4(0.0f, 0.0f, 0.0f, 0.55f));
    dim->rectTransform()->Stretch();
    auto* panel = dim->gameObject()->AddComponent<PanelSetting>();
    Image* body = Panel("Body", dim->transform(), Vector4(0.10f, 0.12f, 0.18f, 0.97f));
    kit::Place(body->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {820, 560});
    panel->img = body;
    Transform* b = body->transform();
    Text* title = Label("Title", b, "Settings", 44, TextAnchor::MiddleCenter, Hex(0xFFE08A));
    title->SetBold(true);
    kit::Place(title->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 220}, {700, 70});
    // Builds one slider line at height `y` and returns the slider for the caller to store. The
    // caption runs from -360 to -140 and the track, 440 wide around 100, from -120 to 320, which
    // keeps 20 between them inside the 820 wide body.
    auto row = [&](const std::string& name, const std::string& caption, float y, float max) {
        Text* label = Label("Caption" + name, b, caption, 32, TextAnchor::MiddleLeft);
        kit::Place(label->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {-360, y}, {220, 60});
        Image* track = Panel(name, b, Vector4(1, 1, 1, 0.15f));
        kit::Place(track->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, y}, {440, 22});
        auto* slider = track->gameObject()->AddComponent<Slider>();
        GameObject* fillArea = Ui::CreateElement("Fill Area", track->transform());
        fillArea->GetComponent<RectTransform>()->Stretch();
        Image* fill = Panel("Fill", fillArea->transform(), Hex(0x7CF29A));
        // The fill lies on the track, so it must leave the press to the track and the knob.
        fill->SetRaycastTarget(false);
        fill->rectTransform()->Stretch();
        slider->SetFillRect(fill->rectTransform());
        GameObject* handleArea = Ui::CreateElement("Handle Area", track->transform());
        handleArea->GetComponent<RectTransform>()->Stretch();
        auto* knob = Ui::Create<Image>("Handle", handleArea->transform(), {}, {52, 52});
        knob->SetSprite("Kit_Knob");
        slider->SetHandleRect(knob->rectTransform());
        // The range is set before the value, so the value lies inside the range when it arrives.
        // The knob starts at the full end, and setting it without notification keeps this from
        // passing as a change made by the player.
        slider->SetMinValue(0.0f);
        slider->SetMaxValue(max);
        slider->SetValueWithoutNotify(max);
        return slider;
    };
    panel->sliderSound = row("SliderSound", "Sound", 110, 1.0f);
    panel->sliderMusic = row("SliderMusic", "Music", 10, 1.0f);
    // Its range is set from the look speed when the panel first opens.
    panel->sliderSensitivity = row("SliderSensitivity", "Look speed", -90, 0.1f);
    panel->btnExit = kit::LabelButton("BtnExit", b, "Close", Hex(0x3FA7D6), {300, 90}, 32, "Kit_Pill");
    kit::Place(panel->btnExit->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -205}, {300, 90});
    // Hidden only once all the sliders and the button are in their fields.
    dim->gameObject()->SetActive(false);
    return panel;
}

} // namespace

// Returns the object and not its UIMoney, unlike the toast, whose maker returns the component. The
// text is left empty here.
GameObject* MakeFloatingMoneyTemplate() {
    GameObject* go = GameObject::CreateTemplate("UIMoney");
    go->AddComponent<RectTransform>()->SetSizeDelta({240, 50});
    go->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    auto* floating = go->AddComponent<UIMoney>();
    floating->txtMoney = Label("TxtMoney", go->transform(), "", 36, TextAnchor::MiddleCenter);
    floating->txtMoney->rectTransform()->Stretch();
    floating->txtMoney->SetBold(true);
    return go;
}

// Fills two objects from one canvas: the registry on the canvas and the fields of `day`, which
// must already exist. The order of the calls near the end matters, because later builders read
// fields that earlier steps have set.
UIInGame* BuildHud(const StoreTexts& texts, InforNewDay& day) {
    GameObject* canvas = Ui::CreateCanvas("HUD");
    Transform* root = canvas->transform();
    auto* hud = canvas->AddComponent<UIInGame>();
    // The group sits on the canvas itself, so it acts on the whole HUD, including the popups built
    // under the same root.
    hud->canvasGroup = canvas->AddComponent<CanvasGroup>();

    // Top bar: money, energy, level and the clock, each with its icon.
    Image* bar = Panel("TopBar", root, Vector4(0.08f, 0.10f, 0.15f, 0.80f));
    // The anchors span the full width, so the width of 0 means "exactly as wide as the canvas";
    // only the height of 90 is a real size.
    kit::Place(bar->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 90});
    Transform* b = bar->transform();
    // `anchor` serves as both corners, so the icon keeps its size whatever the parent's. By
    // default `x` counts from the parent's left edge; the ring's children pass the centre and the
    // clock passes the right edge, where `x` is negative.
    auto icon = [&](const std::string& name, const std::string& sprite, float x, float size, Transform* parent,
                    Vector2 anchor = {0, 0.5f}) {
        auto* img = Ui::Create<Image>(name, parent);
        img->SetSprite(sprite);
        img->SetPreserveAspect(true);
        img->SetRaycastTarget(false);
        kit::Place(img->gameObject(), anchor, anchor, {0.5f, 0.5f}, {x, 0}, {size, size});
        return img;
    };
    icon("MoneyIcon", "Kit_Coin", 54, 62, b);
    hud->txtMoneyCurrent = Label("Money", b, "$0", 38, TextAnchor::MiddleLeft, Hex(0xFFE08A));
    // Anchored to the bar's full height, so the height of 0 follows the bar. The text has its left
    // edge at 96 and a width of 170, ending at 266, just before the plus button that begins at
    // 269.
    kit::Place(hud->txtMoneyCurrent->gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {96, 0}, {170, 0});
    hud->btnPlusMoney = PlusButton("BtnPlusMoney", b, 296);
    icon("EnergyIcon", "Kit_Bolt", 384, 62, b);
    hud->txtEnergyCurrent = Label("Energy", b, "0", 34, TextAnchor::MiddleLeft, Hex(0x7CF29A));
    kit::Place(hud->txtEnergyCurrent->gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {426, 0}, {100, 0});
    hud->btnPlusEnergy = PlusButton("BtnPlusEnergy", b, 556);
    // The level: a star in a ring that fills with the experience towards the next level.
    Image* ringBack = icon("ExpBar", "Kit_Ring", 650, 76, b);
    ringBack->SetColor(Vector4(1, 1, 1, 0.18f));
    hud->imgFillTotalExp = icon("Fill", "Kit_Ring", 0, 76, ringBack->transform(), {0.5f, 0.5f});
    hud->imgFillTotalExp->SetColor(Hex(0x7CF29A));
    hud->imgFillTotalExp->SetFillMethod(Image::FillMethod::Radial360);
    hud->imgFillTotalExp->SetFillOrigin(2);
    // The progress is shown through the fill amount, not the size, and begins empty.
    hud->imgFillTotalExp->SetFillAmount(0.0f);
    icon("LevelIcon", "Kit_Star", 0, 44, ringBack->transform(), {0.5f, 0.5f});
    hud->txtLvCurrent = Label("Level", b, "store lv1", 30, TextAnchor::MiddleLeft);
    kit::Place(hud->txtLvCurrent->gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {700, 0}, {220, 0});
    // These three are placed from the right edge so they stay there at any canvas width: the day
    // covers -460 to -300, the clock icon -274 to -218 and the time -210 to -30.
    day.txtNewDay = Label("Day", b, "Day 1", 32, TextAnchor::MiddleRight);
    kit::Place(day.txtNewDay->gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-300, 0}, {160, 0});
    icon("ClockIcon", "Kit_Clock", -246, 56, b, {1, 0.5f});
    day.txtTimeCurrent = Label("Clock", b, "06:00", 36, TextAnchor::MiddleRight, Hex(0xFFE9A8));
    kit::Place(day.txtTimeCurrent->gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-30, 0}, {180, 0});
    // Experience totals, which must stay in rising order. The steps grow too: 25, 35 and 50 at the
    // start, 500 at the end.
    hud->listTotalExp = {20, 45, 80, 130, 200, 290, 400, 540, 700, 900, 1150, 1450, 1800, 2200, 2700};

    // The information strip under the bar.
    Image* strip = Panel("InforStrip", root, Vector4(0.10f, 0.13f, 0.18f, 0.85f));
    // Hangs by its top edge 100 below the canvas top, which leaves 10 under the 90 high bar.
    kit::Place(strip->gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {1100, 70});
    day.panelInforEndDay = strip->gameObject();
    // The lines lie on top of each other and all start hidden, so one can be shown at a time.
    // Entry i of listObjInfor belongs to entry i of inforLines; keep both in the same order.
    for (int i = 0; i < int(texts.inforLines.size()); ++i) {
        Text* line = Label("Line" + std::to_string(i), strip->transform(), texts.inforLines[std::size_t(i)], 26,
                           TextAnchor::MiddleLeft);
        // The size is relative to the strip: 1100 - 260 gives 840, and the shift of -110 places it
        // from 20 to 860. The button, from 890 to 1090, stays clear of the text.
        kit::Place(line->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-110, 0}, {-260, 0});
        line->gameObject()->SetActive(false);
        day.listObjInfor.emplace_back(line->gameObject());
    }
    day.btnEndDay = kit::LabelButton("BtnEndDay", strip->transform(), "End day", Hex(0xE8553D), {200, 54}, 24);
    kit::Place(day.btnEndDay->gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {200, 54});
    // These four buttons fill the day clock's fields but get no position, as their parent is
    // switched off.
    Transform* staff = GameObject::Create("Staff", strip->transform())->transform();
    day.btnHireCleaner_1 = kit::LabelButton("BtnCleaner1", staff, "Cleaner", Hex(0x4ECDC4), {160, 50}, 22);
    day.btnHireCleaner_2 = kit::LabelButton("BtnCleaner2", staff, "Cleaner", Hex(0x4ECDC4), {160, 50}, 22);
    day.btnHireCleaner_3 = kit::LabelButton("BtnCleaner3", staff, "Cleaner", Hex(0x4ECDC4), {160, 50}, 22);
    day.btnHireCashier = kit::LabelButton("BtnCashier", staff, "Cashier", Hex(0x4ECDC4), {160, 50}, 22);
    staff->gameObject()->SetActive(false);
    strip->gameObject()->SetActive(false);

    // The boosts and the hire prompt, shown by the day clock.
    hud->btnX2Speed = HudButton("BtnX2Speed", root, "x2 speed", {-820, 190}, Hex(0xF2B134), false);
    // Both badges take the same corner of the button, so they are alternatives: only one can be
    // read at a time.
    Badge("AdBadge", hud->btnX2Speed, "AD", Hex(0xE8553D));
    Badge("FreeBadge", hud->btnX2Speed, "FREE", Hex(0x2E9E5B));
    hud->btnCustomer = HudButton("BtnCustomer", root, "x2 customers", {-820, 100}, Hex(0xF2B134), false);
    // The hire button itself stays active; the prompt is hidden and shown through this parent,
    // which the registry keeps as salePerson.
    GameObject* salePerson = Ui::CreateElement("SalePerson", root);
    hud->btnHireCashier = HudButton("BtnHireCashier", salePerson->transform(), "Hire cashier", {-820, 10},
                                    Hex(0x4ECDC4));
    Badge("AdBadge", hud->btnHireCashier, "AD", Hex(0xE8553D));
    Badge("FreeBadge", hud->btnHireCashier, "FREE", Hex(0x2E9E5B));
    salePerson->SetActive(false);
    hud->salePerson = salePerson;
#if PETSHOP_DEV_TOOLS
    // Other builds leave these two fields unset here, so code that uses them must accept them
    // empty.
    hud->btnHackLv = HudButton("BtnHackLv", root, "Level +1", {-820, -80}, Hex(0x8E7CC3));
    hud->btnCleaningStaff = HudButton("BtnCleaningStaff", root, "Cleaner", {-820, -170}, Hex(0x8E7CC3));
#endif
    GameObject* breakTime = Panel("BreakTime", root, Vector4(0.1f, 0.1f, 0.1f, 0.8f))->gameObject();
    kit::Place(breakTime, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {420, 70});
    // The right-aligned caption ends at 65, exactly where the box of the count begins.
    kit::Place(Label("Caption", breakTime->transform(), "Ad break in", 30, TextAnchor::MiddleRight)->gameObject(),
               {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-85, 0}, {300, 70});
    hud->txtBreakTime = Label("Count", breakTime->transform(), "3", 34, TextAnchor::MiddleCenter, Hex(0xFFE08A));
    hud->txtBreakTime->SetBold(true);
    kit::Place(hud->txtBreakTime->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {70, 70});
    breakTime->SetActive(false);
    hud->objBreakTime = breakTime;

    // Where the floating money (under the money) and the toasts (under the strip) appear.
    GameObject* money = Ui::CreateElement("PointSpawnMoney", root);
    // Only the position of this element and the next one matters, not their size. This one lies 60
    // below the bar.
    kit::Place(money, {0, 1}, {0, 1}, {0.5f, 0.5f}, {200, -150}, {10, 10});
    hud->pointSpawnMoney = money->transform();
    GameObject* toasts = Ui::CreateElement("PointTxtInfor", root);
    // The strip ends 170 below the canvas top, so a 70 high toast centred on this point begins at
    // 180 and does not cover it.
    kit::Place(toasts, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -215}, {10, 10});
    hud->pointTxtInfor = toasts->transform();
    hud->txtInforWrongPref = MakeToastTemplate();

    // The on-screen controls, the catalogue and the delivery widget.
    BuildHudControls(root, *hud);
    // Must be stored before BuildOfferPanels runs, which takes the reward page out of this
    // catalogue.
    hud->panelShop = BuildShopPanel(root);
    BuildDeliveryTime(root);

    hud->panelSetting = BuildSettings(root);
    // The staff panels come before the offers: BuildOfferPanels makes a popup only where its
    // registry field is still empty, so one set earlier is kept.
    BuildStaffPanels(*hud, day, root);
    BuildOfferPanels(*hud, root);
    BuildHireOfferButtons(*hud);
    BuildStorePanels(*hud, root);

    GameObject* tutGo = Ui::CreateElement("Tutorial", root);
    tutGo->GetComponent<RectTransform>()->Stretch();
    auto* tutorial = tutGo->AddComponent<Tutorial>();
    hud->tutorial = tutorial;
    return hud;
}

} // namespace scenes
