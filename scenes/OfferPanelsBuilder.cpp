// Popups made on the HUD canvas:
//   <Panel>/Body/Title | Text | BtnExit (PanelHireCashier: BtnNoThanks)
//   the offers add   Body/BtnBuy (remove ads, starter, welcome, out of money or energy),
//                    Body/Money/TxtMoney and Body/Energy/TxtEnergy (starter, welcome),
//                    Body/Pack1..3/TxtValue | Icon | TxtAmount | BtnBuy (money and energy packs)
// Each dims the screen behind it, so nothing under it takes a tap while it is open.
#include "scenes/OfferPanelsBuilder.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/ui/Ui.h"
#include "game/ui/PanelEnergyPack.h"
#include "game/ui/PanelGift.h"
#include "game/ui/PanelGiftVali.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelIAP.h"
#include "game/ui/PanelMoneyPack.h"
#include "game/ui/PanelOutOfEnergy.h"
#include "game/ui/PanelOutOfMoney.h"
#include "game/ui/PanelRateUs.h"
#include "game/ui/PanelRemoveADS.h"
#include "game/ui/PanelStarterPack.h"
#include "game/ui/PanelStoreEmployee.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/UIInGame.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/PanelShop.h"
#include "scenes/GiftPanelsBuilder.h"
#include "scenes/SceneKit.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Label;
using kit::Panel;
using kit::Place;

// Plain pointers that own nothing. The callers pass string literals, and the struct is needed only
// while the popup is being built.
struct Words {
    const char* title;
    const char* text;
    const char* close;
};

// The dim backing with the body, its title, a line of text and the close button (named
// `closeName`, entered in `closeField`); the popup's component sits on the backing, which
// starts hidden.
template <class T, class Field>
T* Popup(Transform* root, const std::string& name, const Words& w, Field closeField,
         const std::string& closeName = "BtnExit") {
    // T must have an `img` field for the body and a button field that `closeField` points to. The
    // layout is fixed for a body of 760 by 400, unlike OfferPopup, which works from a given size.
    Image* dim = Panel(name, root, Vector4(0.0f, 0.0f, 0.0f, 0.55f));
    dim->rectTransform()->Stretch();
    auto* panel = dim->gameObject()->AddComponent<T>();
    Image* body = Panel("Body", dim->transform(), Vector4(0.10f, 0.12f, 0.18f, 0.97f));
    Place(body->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {760, 400});
    panel->img = body;
    Transform* b = body->transform();
    Text* title = Label("Title", b, w.title, 40, TextAnchor::MiddleCenter, Hex(0xFFE08A));
    title->SetBold(true);
    Place(title->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 130}, {700, 60});
    Text* text = Label("Text", b, w.text, 28, TextAnchor::MiddleCenter);
    Place(text->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {680, 100});
    Button* btn = kit::LabelButton(closeName, b, w.close, Hex(0x3FA7D6), {300, 90}, 32, "Kit_Pill");
    Place(btn->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -115}, {300, 90});
    // `closeField` is a pointer to member, so one builder can fill btnExit in one popup and
    // btnNoThanks in PanelHireCashier.
    panel->*closeField = btn;
    dim->gameObject()->SetActive(false);
    return panel;
}

template <class T>
void Offer(Ref<T>& field, Transform* root, const std::string& name, const Words& w) {
    // A field already filled is left alone, so callers need no check of their own. btnExit is
    // named through the base class PopupPanel, which therefore must be a base of T.
    if (!field) field = Popup<T>(root, name, w, &PopupPanel::btnExit);
}

// --- the offers -------------------------------------------------------------------------------

const Vector2 kCentre{0.5f, 0.5f};

using kit::At;
using kit::Card;
// A function cannot be renamed with `using`, so this is a constant pointer to it. Default
// arguments do not work through a pointer, which is why each call spells out the font size.
const auto Btn = kit::CentredButton;

// The dim backing and the body with its title, a line under it and the close cross in its
// corner; the popup's component sits on the backing, which starts hidden.
template <class T>
T* OfferPopup(Transform* root, const std::string& name, Vector2 size, const char* title, const char* line) {
    Image* dim = Panel(name, root, Vector4(0.0f, 0.0f, 0.0f, 0.55f));
    dim->rectTransform()->Stretch();
    auto* panel = dim->gameObject()->AddComponent<T>();
    Image* body = Card("Body", dim->transform(), {0, 0}, size, kit::Popup().card);
    panel->img = body;
    Transform* b = body->transform();
    // Positions count from the body's centre, so this is its top edge. With a height of 440 it is
    // 220, which puts the title at 158 and the line at 98; the header thus keeps its distance from
    // the top at any size.
    const float top = size.y * 0.5f;
    Text* t = At(Label("Title", b, title, 44, TextAnchor::MiddleCenter, kit::Popup().title), {0, top - 62},
                 {size.x - 200, 64});
    t->SetBold(true);
    At(Label("Text", b, line, 28, TextAnchor::MiddleCenter, kit::Popup().caption), {0, top - 122}, {size.x - 120, 44});
    // The cross stays 16 from the top and right edges (52 less half of 72). The title is 200
    // narrower than the body, so it ends 12 before the cross whatever the width.
    panel->btnExit = Btn("BtnExit", b, "X", kit::Popup().grey, {size.x * 0.5f - 52, top - 52}, {72, 72}, 32);
    dim->gameObject()->SetActive(false);
    return panel;
}

// Works only on a popup whose `img` is set, which OfferPopup does before it returns.
Transform* BodyOf(PopupPanel* panel) { return panel->img->transform(); }

PanelRemoveADS* BuildRemoveAds(Transform* root) {
    auto* panel = OfferPopup<PanelRemoveADS>(root, "PanelRemoveADS", {800, 440}, "No more ads",
                                             "Run your shop without a single break.");
    Transform* b = BodyOf(panel);
    At(Label("Perks", b, "No ads between your moves  -  rewards stay yours", 26, TextAnchor::MiddleCenter),
       {0, -2}, {720, 44});
    panel->btnBuy = Btn("BtnBuy", b, "Remove ads", kit::Popup().green, {0, -120}, {380, 100}, 38);
    return panel;
}

// A row of the starter and welcome packs: the icon and the amount.
Text* AmountRow(const std::string& name, Transform* body, const std::string& icon, Vector2 pos) {
    // `name` also names the text: "Money" gives Money/TxtMoney. The amount is left empty here; the
    // builder puts the numbers in the popup's own fields and returns the text so the popup can
    // hold it.
    Image* row = Card(name, body, pos, {300, 120}, kit::Popup().row);
    Card("Icon", row->transform(), {-92, 0}, {72, 72}, Vector4(1.0f), icon);
    Text* amount = At(Label("Txt" + name, row->transform(), "", 46, TextAnchor::MiddleCenter, kit::Popup().gold),
                      {40, 0}, {190, 70});
    amount->SetBold(true);
    return amount;
}

template <class T>
T* BuildMoneyEnergyPack(Transform* root, const std::string& name, const char* title, const char* line,
                        const OfferPacks::Pair& amounts) {
    auto* panel = OfferPopup<T>(root, name, {800, 480}, title, line);
    Transform* b = BodyOf(panel);
    // Two rows of 300 centred at -170 and 170 leave 40 between them.
    panel->txtMoney = AmountRow("Money", b, "Kit_Coin", {-170, -10});
    panel->txtEnergy = AmountRow("Energy", b, "Kit_Bolt", {170, -10});
    // The amounts are copied into the popup, so the OfferPacks they came from may go away
    // afterwards.
    panel->money = amounts.money;
    panel->energy = amounts.energy;
    panel->btnBuy = Btn("BtnBuy", b, "Take it", kit::Popup().green, {0, -160}, {340, 96}, 36);
    return panel;
}

// The three cards of a pack popup; the texts and buttons go into the popup's lists.
template <class T>
T* BuildPacks(Transform* root, const std::string& name, const char* title, const char* line, const std::string& icon,
              std::vector<Ref<Text>> T::*amountTexts) {
    auto* panel = OfferPopup<T>(root, name, {1120, 600}, title, line);
    Transform* b = BodyOf(panel);
    // Pointers to members let the loop reach btnPack1 to btnPack3 by index. The array has three
    // entries, so kPacks must not exceed 3 unless a button is added here.
    Ref<Button> T::*buttons[] = {&T::btnPack1, &T::btnPack2, &T::btnPack3};
    for (int i = 0; i < OfferPacks::kPacks; ++i) {
        const std::string n = std::to_string(i + 1);
        // The cards stand at -350, 0 and 350; at 320 wide they leave 30 between them and 50 to the
        // edges of the 1120 wide body.
        Image* card = Card("Pack" + n, b, {float(i - 1) * 350.0f, -70}, {320, 360}, kit::Popup().row);
        Transform* c = card->transform();
        Image* badge = Card("Badge", c, {0, 140}, {240, 56}, kit::Popup().gold, "Kit_Pill");
        Text* value = Label("TxtValue", badge->transform(), "", 26, TextAnchor::MiddleCenter, kit::Popup().card);
        value->SetBold(true);
        value->rectTransform()->Stretch();
        // The icon grows with the pack: 90, 105 and 120.
        Card("Icon", c, {0, 50}, {float(90 + 15 * i), float(90 + 15 * i)}, Vector4(1.0f), icon);
        Text* amount = At(Label("TxtAmount", c, "", 48, TextAnchor::MiddleCenter, Vector4(1.0f)), {0, -40}, {290, 64});
        amount->SetBold(true);
        // Both text lists are filled in card order, so index i means the same pack here as in the
        // amount and value lists that BuildOfferPanels sets.
        panel->listTxtRateValue.emplace_back(value);
        (panel->*amountTexts).emplace_back(amount);
        panel->*buttons[i] = Btn("BtnBuy", c, "Get", kit::Popup().green, {0, -126}, {220, 80}, 34);
    }
    return panel;
}

template <class T>
T* BuildOutOf(Transform* root, const std::string& name, const char* title, const char* line, const char* button) {
    // Needs no amounts: these popups carry just the message and one button.
    auto* panel = OfferPopup<T>(root, name, {800, 360}, title, line);
    panel->btnBuy = Btn("BtnBuy", BodyOf(panel), button, kit::Popup().blue, {0, -70}, {400, 100}, 36);
    return panel;
}

// --- the pack amounts ---------------------------------------------------------------------------

bool ReadInt(const nlohmann::json& obj, const char* key, int least, int most, int& out, const std::string& where) {
    // Reads the number as long long before comparing, so a value too big for int is refused
    // instead of being cut down to one that fits. A number written as 5.0 is not an integer to the
    // parser and is refused too. On failure the error is logged and `out` keeps its value.
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number_integer() || it->get<long long>() < least || it->get<long long>() > most) {
        engine::Log::Error(engine::Str(where, ": \"", key, "\" must be a whole number from ", least, " to ", most));
        return false;
    }
    out = it->get<int>();
    return true;
}

void ReadPair(const nlohmann::json& packs, const char* key, OfferPacks::Pair& out, const std::string& source) {
    const std::string where = source + ": packs." + key;
    auto it = packs.find(key);
    if (it == packs.end() || !it->is_object()) {
        engine::Log::Error(where + " is missing or not an object; it keeps its built-in amounts");
        return;
    }
    // Read into a copy first so the pair changes as a whole or not at all. With money 500 and
    // energy 0, the energy is refused and the money is dropped with it. If the money is bad, the
    // energy is not looked at.
    OfferPacks::Pair read;
    if (ReadInt(*it, "money", 1, OfferPacks::kMostAmount, read.money, where) &&
        ReadInt(*it, "energy", 1, OfferPacks::kMostAmount, read.energy, where))
        out = read;
    else
        engine::Log::Error(where + " keeps its built-in amounts");
}

// Replaces both lists or neither, so amounts and values keep the same length and order. `packs`
// must be an object, which Parse checks before it calls.
void ReadPacks(const nlohmann::json& packs, const char* key, std::vector<int>& amounts, std::vector<int>& values,
               const std::string& source) {
    const std::string where = source + ": packs." + key;
    auto it = packs.find(key);
    // The count must match exactly, since the popup builds one card per pack and its buttons are
    // fixed fields.
    if (it == packs.end() || !it->is_array() || it->size() != std::size_t(OfferPacks::kPacks)) {
        engine::Log::Error(engine::Str(where, " must be a list of ", OfferPacks::kPacks,
                                       " packs; the packs keep their built-in amounts"));
        return;
    }
    std::vector<int> a, v;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& entry = (*it)[i];
        const std::string at = engine::Str(where, "[", i, "]");
        int amount = 0, value = 0;
        // An amount must be at least 1, while a value of 0 percent is allowed. One bad entry ends
        // the reading: if the third is wrong, the first two, already in `a` and `v`, are dropped
        // as well.
        if (!entry.is_object() || !ReadInt(entry, "amount", 1, OfferPacks::kMostAmount, amount, at) ||
            !ReadInt(entry, "valuePercent", 0, OfferPacks::kMostValue, value, at)) {
            engine::Log::Error(where + ": the packs keep their built-in amounts");
            return;
        }
        a.push_back(amount);
        v.push_back(value);
    }
    amounts = std::move(a);
    values = std::move(v);
}

} // namespace

// Each popup is built only if its registry field is empty, so panels set earlier keep their looks
// and amounts. Loading the packs cannot stop the build: on a bad or absent file it returns the
// built-in amounts.
void BuildOfferPanels(UIInGame& hud, Transform* root) {
    const OfferPacks packs = OfferPacks::Load(OfferPacks::DefaultPath());
    BuildGiftPanels(hud, root);
    if (!hud.panelRemoveADS) hud.panelRemoveADS = BuildRemoveAds(root);
    if (!hud.panelOutOfMoney)
        hud.panelOutOfMoney = BuildOutOf<PanelOutOfMoney>(root, "PanelOutOfMoney", "Not enough money",
                                                          "Free money waits on the reward page.", "Get money");
    if (!hud.panelOutOfEnergy)
        hud.panelOutOfEnergy = BuildOutOf<PanelOutOfEnergy>(root, "PanelOutOfEnergy", "Not enough energy",
                                                            "Free energy waits on the reward page.", "Get energy");
    if (!hud.panelMoneyPack) {
        auto* money = BuildPacks<PanelMoneyPack>(root, "PanelMoneyPack", "Money packs", "Cash to grow your shop.",
                                                 "Kit_Coin", &PanelMoneyPack::listTxtMoney);
        // Both lists come from the same OfferPacks, so they match the cards by index.
        money->listMoney = packs.money;
        money->listRateValue = packs.moneyValue;
        hud.panelMoneyPack = money;
    }
    if (!hud.panelEnergyPack) {
        auto* energy = BuildPacks<PanelEnergyPack>(root, "PanelEnergyPack", "Energy packs",
                                                   "Energy for your services.", "Kit_Bolt", &PanelEnergyPack::listTxtEnergy);
        energy->listEnergy = packs.energy;
        energy->listRateValue = packs.energyValue;
        hud.panelEnergyPack = energy;
    }
    if (!hud.panelWelcomePack)
        hud.panelWelcomePack = BuildMoneyEnergyPack<PanelWelcomePack>(root, "PanelWelcomePack", "Welcome back!",
                                                                      "Your pets missed you. A gift to restart.",
                                                                      packs.welcome);
    // Offer checks the field itself, hence no test around this call.
    Offer(hud.panelStoreEmployee, root, "PanelStoreEmployee",
          {"A greeter for the door", "Someone to welcome your customers.", "Close"});
    if (!hud.panelStarterPack)
        hud.panelStarterPack = BuildMoneyEnergyPack<PanelStarterPack>(root, "PanelStarterPack", "Starter pack",
                                                                      "Money and energy for a growing shop.",
                                                                      packs.starter);
    if (!hud.panelHireCashier)
        hud.panelHireCashier = Popup<PanelHireCashier>(root, "PanelHireCashier",
                                                       {"Good morning!", "A new day at the shop.", "Let's go"},
                                                       &PanelHireCashier::btnNoThanks, "BtnNoThanks");

    // The reward page of the catalogue is the registry's reward panel.
    if (!hud.panelIAP) {
        PanelShop* shop = hud.panelShop.Get();
        // Page 3 counts from 0, so the catalogue needs at least four pages. Without a catalogue or
        // that page, panelIAP stays empty; moving the pages around means changing this index as
        // well.
        GameObject* page = shop && shop->listPageObj.size() > 3 ? shop->listPageObj[3].Get() : nullptr;
        if (page) hud.panelIAP = page->GetComponent<PanelIAP>();
    }

    // The offers' loading overlay.
    if (!hud.panelLoading) {
        // A bare cover without a close button, so whoever shows it must also hide it.
        Image* cover = Panel("PanelLoading", root, Vector4(0.0f, 0.0f, 0.0f, 0.7f));
        cover->rectTransform()->Stretch();
        Text* wait = Label("Text", cover->transform(), "Loading...", 40, TextAnchor::MiddleCenter);
        wait->rectTransform()->Stretch();
        cover->gameObject()->SetActive(false);
        hud.panelLoading = cover->gameObject();
    }
}

OfferPacks OfferPacks::Parse(const std::string& text, const std::string& source) {
    // Starts from the built-in amounts, so each early return below gives a complete result.
    OfferPacks out;
    // The last argument turns exceptions off: broken text gives a discarded value, which the next
    // line tests, so a damaged file cannot throw from here.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::Error(source + ": not a JSON object; the pack offers keep their built-in amounts");
        return out;
    }
    auto it = doc.find("packs");
    if (it == doc.end() || !it->is_object()) {
        engine::Log::Error(source + ": \"packs\" is missing or not an object; the pack offers keep their built-in amounts");
        return out;
    }
    // The four reads are independent: a bad "starter" keeps its own built-in amounts while the
    // other three still take theirs from the document.
    ReadPair(*it, "starter", out.starter, source);
    ReadPair(*it, "welcome", out.welcome, source);
    ReadPacks(*it, "money", out.money, out.moneyValue, source);
    ReadPacks(*it, "energy", out.energy, out.energyValue, source);
    return out;
}

OfferPacks OfferPacks::Load(const std::filesystem::path& path) {
    std::ifstream in(path);
    // A file that cannot be opened is an error in the log, not a failure for the caller, who
    // receives the built-in amounts.
    if (!in) {
        engine::Log::Error("offers: cannot open " + path.string() + "; the pack offers keep their built-in amounts");
        return OfferPacks{};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The path goes along as `source`, so each message from the parser names the file.
    return Parse(buffer.str(), path.string());
}

std::filesystem::path OfferPacks::DefaultPath() {
    // Takes the folder from the goods price file, so the two data files must stay side by side.
    // Nothing is checked here; Load deals with an absent file.
    return Tovanix::DataPriceGoods::DefaultPath().parent_path() / "offers.json";
}

} // namespace scenes
