/*
 * Builds the reward page's UI and reads the amounts it shows. Load reads the JSON file and passes
 * the text to Parse, which returns either the complete checked list or the built-in one.
 * BuildRewardPage then starts painting the sprites on other threads, lays out the slots and the
 * remove-ads card meanwhile, and waits for the painting before it returns. Elements refer to
 * sprites by name, which is what lets layout and painting overlap. Slots and page are linked both
 * ways, and the page's lists share the slot index.
 */
#include "scenes/RewardPageBuilder.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Ui.h"
#include "game/ui/SlotIAP.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/PanelShop.h"
#include "scenes/SceneKit.h"

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace scenes {

namespace {

using namespace engine;
using Tovanix::PanelShop;
using Tovanix::SlotIAP;

constexpr const char* kKey = "rewardPage";

// The sprites the page draws with, painted here.
constexpr const char* kCardGreen = "Reward_CardGreen";
constexpr const char* kCardPurple = "Reward_CardPurple";
constexpr const char* kCardOrange = "Reward_CardOrange";
constexpr const char* kBtnGray = "Reward_BtnGray";
constexpr const char* kBtnBlue = "Reward_BtnBlue";
constexpr const char* kMarker = "Reward_Marker";
constexpr const char* kPlay = "Reward_Play";
constexpr const char* kNoAds = "Reward_NoAds";
// These two come from the kit's RegisterSprites, not from PaintRewardSprites, so that has to have
// run before the page is drawn.
constexpr const char* kMoneyIcon = "Kit_Coin";
constexpr const char* kEnergyIcon = "Kit_Bolt";

// The slots stand in four columns left of the delivery widget, which the HUD keeps over the
// window's right column; the remove-ads card sits under it.
constexpr Vector2 kCardSize{318.0f, 172.0f};
// The steps are the card size plus a gap of 12: 318 + 12 and 172 + 12. The last column is centred
// at 239 and ends at 398, short of the remove-ads card, which starts at 437.
constexpr float kColumn0 = -751.0f, kColumnStep = 330.0f;
constexpr float kRow0 = 249.0f, kRowStep = 184.0f;
constexpr int kColumns = 4;

// Scales the colour but keeps alpha, so a darker rim stays as opaque as the face.
Vector4 Shade(Vector4 c, float k) { return Vector4(c.x * k, c.y * k, c.z * k, c.w); }

// Paints three layers, back to front: a dark base, the face and a faint gloss over the upper part.
// The face stops 6 pixels above the bottom but 3 from the other sides, which leaves a thicker dark
// lip below. The image has the card's own size, so the corners are not stretched.
void PaintCard(const char* name, unsigned rgb) {
    const Vector4 c = kit::Hex(rgb);
    kit::Painter p(int(kCardSize.x), int(kCardSize.y));
    p.RoundRect(0, 0, kCardSize.x, kCardSize.y, 22, Shade(c, 0.72f));
    p.RoundRect(3, 3, kCardSize.x - 3, kCardSize.y - 6, 20, c);
    p.RoundRect(8, 6, kCardSize.x - 8, kCardSize.y * 0.45f, 16, Vector4(1, 1, 1, 0.10f));
    Sprites::Register(p.Make(name));
}

// Layered like PaintCard, at the 190 x 62 the slot buttons are laid out with; change both
// together.
void PaintButton(const char* name, unsigned rgb) {
    const Vector4 c = kit::Hex(rgb);
    kit::Painter p(190, 62);
    p.RoundRect(0, 0, 190, 62, 30, Shade(c, 0.7f));
    p.RoundRect(2, 2, 188, 57, 28, c);
    p.RoundRect(10, 5, 180, 28, 12, Vector4(1, 1, 1, 0.18f));
    Sprites::Register(p.Make(name));
}

// Each image is painted on a thread of its own while the page is built; none reads another.
std::vector<std::future<void>> PaintRewardSprites() {
    // The futures must be kept: the destructor of a future from std::async waits for its job, so
    // dropping each one at once would paint the images one after another.
    std::vector<std::future<void>> jobs;
    jobs.push_back(std::async(std::launch::async, [] { PaintCard(kCardGreen, 0x3FA95A); }));
    jobs.push_back(std::async(std::launch::async, [] { PaintCard(kCardPurple, 0x8A5CD1); }));
    jobs.push_back(std::async(std::launch::async, [] { PaintCard(kCardOrange, 0xE98A2A); }));
    jobs.push_back(std::async(std::launch::async, [] { PaintButton(kBtnGray, 0x7B838D); }));
    jobs.push_back(std::async(std::launch::async, [] { PaintButton(kBtnBlue, 0x2F86DE); }));
    jobs.push_back(std::async(std::launch::async, [] {
        kit::Painter p(36, 36); // a red disc with an exclamation mark
        p.Disc(18, 18, 17, kit::Hex(0xA8262B));
        p.Disc(18, 18, 15, kit::Hex(0xE5484D));
        p.RoundRect(15.5f, 6, 20.5f, 22, 2, Vector4(1));
        p.Disc(18, 28, 2.8f, Vector4(1));
        Sprites::Register(p.Make(kMarker));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        kit::Painter p(32, 32); // a play triangle
        p.Polygon({{8, 4}, {28, 16}, {8, 28}}, Vector4(1));
        Sprites::Register(p.Make(kPlay));
    }));
    jobs.push_back(std::async(std::launch::async, [] {
        kit::Painter p(120, 120); // a screen with a play mark, struck through
        p.RoundRect(12, 26, 108, 94, 12, kit::Hex(0xDDE3EA));
        p.RoundRect(18, 32, 102, 88, 8, kit::Hex(0x3A4656));
        p.Polygon({{50, 44}, {76, 60}, {50, 76}}, Vector4(1));
        // The ring's band runs from radius 45 to 54, and the slash's ends lie about 53.7 from the
        // centre, so the two strokes join. Both come last to cover the screen.
        p.Ring(60, 60, 54, 9, kit::Hex(0xE5484D));
        p.Line({22, 98}, {98, 22}, 9, kit::Hex(0xE5484D));
        Sprites::Register(p.Make(kNoAds));
    }));
    return jobs;
}

// Places the text by its offset from the parent's centre, unlike the kit's Label, which leaves
// placement to the caller. With wrapping off a long amount stays on one line.
Text* Label(const std::string& name, Transform* parent, const std::string& text, int size, Vector2 pos, Vector2 dims,
            TextAnchor align, Vector4 color = Vector4(1.0f)) {
    Text* t = kit::Label(name, parent, text, size, align, color);
    t->SetWrap(false);
    t->SetRaycastTarget(false);
    kit::Place(t->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, dims);
    return t;
}

// White tint leaves the sprite's own colours as painted. Raycasts are off so a picture lying over
// a button does not take its clicks.
Image* Picture(const std::string& name, Transform* parent, const std::string& sprite, Vector2 pos, Vector2 dims) {
    Image* img = kit::Panel(name, parent, Vector4(1.0f));
    img->SetSprite(sprite);
    img->SetRaycastTarget(false);
    kit::Place(img->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, dims);
    return img;
}

// Money slots fill rows 0 and 1, and energy slots start afresh at row 2. With energy beginning at
// slot 7, slot 5 is row 1, column 1, at (-421, 65), and slot 12 has k = 5, so row 3, column 1, at
// (-421, -303).
Vector2 SlotPosition(int i) {
    const bool energy = i >= PanelShop::kFreeEnergySlot;
    const int k = energy ? i - PanelShop::kFreeEnergySlot : i;
    const int row = (energy ? 2 : 0) + k / kColumns, column = k % kColumns;
    return {kColumn0 + kColumnStep * float(column), kRow0 - kRowStep * float(row)};
}

// Makes one card and fills in its SlotIAP fields, except panelIAP, which the caller sets. The free
// test comes first when the card sprite is picked, so the free energy slot is green, not orange.
SlotIAP* BuildSlot(Transform* parent, int i) {
    const bool free = SlotIAP::IsFreeSlot(i);
    const bool energy = i >= PanelShop::kFreeEnergySlot;
    Image* card = kit::Panel("SlotIAP" + std::to_string(i), parent, Vector4(1.0f));
    card->SetSprite(free ? kCardGreen : energy ? kCardOrange : kCardPurple);
    kit::Place(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, SlotPosition(i), kCardSize);
    auto* slot = card->gameObject()->AddComponent<SlotIAP>();
    Transform* t = card->transform();
    slot->indexSlot = i;
    slot->imgPanel = card;
    // A free slot's icon is drawn at half size, ahead of its title.
    const Vector2 iconAt = free ? Vector2(-133, 44) : Vector2(-100, 10);
    slot->imgIcon = Picture("ImgIcon", t, energy ? kEnergyIcon : kMoneyIcon, iconAt, {96, 96});
    // Left-aligned from just outside the card: the label's own leading blanks put it beside the icon.
    slot->textMoney = Label("TextMoney", t, "", 26, {-28, 44}, {300, 44}, TextAnchor::MiddleLeft);
    slot->textMoney->SetBold(true);
    slot->textMoneyFree = Label("TextMoneyFree", t, "", 32, {-92, -44}, {120, 48}, TextAnchor::MiddleCenter,
                                kit::Hex(0xFFE08A));
    slot->textMoneyFree->SetBold(true);
    slot->imgIconEnergy = Picture("ImgIconEnergy", t, kEnergyIcon, {139, 44}, {36, 36});
    slot->imgIconEnergy->gameObject()->SetActive(false);

    // The tint is white because the sprite brings its own colour. A free slot gets an empty
    // caption, since its badge draws the text instead.
    Button* btn = kit::LabelButton("BtnIAP", t, free ? "" : "Get", Vector4(1.0f), {190, 62}, 28, kBtnBlue);
    kit::Place(btn->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {66, -44}, {190, 62});
    slot->btnIAP = btn;
    if (free) {
        // The badge stretches over the button and groups the play mark and the word, so switching
        // this one object hides or shows both.
        GameObject* badge = Ui::CreateElement("FreeADS", btn->transform());
        badge->GetComponent<RectTransform>()->Stretch();
        Picture("Play", badge->transform(), kPlay, {-48, 0}, {30, 30});
        Label("Text", badge->transform(), "Watch", 26, {14, 0}, {110, 50}, TextAnchor::MiddleCenter)->SetBold(true);
        slot->objFreeADS = badge;
        slot->txtTimer = Label("TxtTimer", btn->transform(), "05:00", 28, {0, 0}, {180, 56}, TextAnchor::MiddleCenter);
        slot->txtTimer->SetBold(true);
        // The timer takes the same spot as the badge, so it starts hidden to keep the two from
        // overlapping.
        slot->txtTimer->gameObject()->SetActive(false);
        // The card's corner is at (159, 86), so the marker overhangs it by a few units. Slots that
        // are not free never get objFreeADS, txtTimer or imgInfor assigned here.
        slot->imgInfor = Picture("ImgInfor", t, kMarker, {146, 72}, {36, 36});
    }
    return slot;
}

void BuildRemoveAds(Tovanix::PanelIAP& iap, Transform* page) {
    Image* card = kit::Panel("NoAds", page, kit::Hex(0x2C3A4E));
    kit::Place(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {672, -150}, {470, 490});
    Transform* t = card->transform();
    Text* title = Label("Title", t, "No more ads", 38, {0, 190}, {440, 56}, TextAnchor::MiddleCenter, kit::Hex(0xFFE08A));
    title->SetBold(true);
    Picture("Icon", t, kNoAds, {0, 65}, {150, 150});
    Label("Text", t, "Run your shop without breaks.", 26, {0, -50}, {440, 44}, TextAnchor::MiddleCenter);
    Button* b = kit::LabelButton("BtnRemoveAds", t, "Remove Ads", kit::Hex(0x59C36A), {300, 84}, 32, "Kit_Pill");
    kit::Place(b->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -160}, {300, 84});
    // Owned reads as done, not as a faded button.
    ColorBlock colors = b->colors();
    // Alpha stays at 1 so a disabled button is darker but still opaque.
    colors.disabledColor = Vector4(0.75f, 0.75f, 0.75f, 1.0f);
    b->SetColors(colors);
    iap.btnRemoveADS = b;
}

} // namespace

// Listed in slot order, seven money amounts and then seven energy amounts, which has to add up to
// kSlots.
RewardPageData RewardPageData::Defaults() {
    return {{100, 500, 1000, 2500, 5000, 10000, 25000, 10, 20, 50, 100, 200, 500, 1000}};
}

RewardPageData RewardPageData::Parse(const std::string& text, const std::string& source) {
    // One bad entry discards the whole list, so file amounts and built-in ones are never mixed.
    auto fail = [&](const std::string& why) {
        Log::Error(Str(source, ": \"", kKey, "\" ", why, "; the reward page uses its built-in amounts"));
        return Defaults();
    };
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // line tests.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("cannot be read (the file is not a JSON object)");
    auto page = doc.find(kKey);
    if (page == doc.end() || !page->is_object()) return fail("is missing or not an object");
    auto list = page->find("amounts");
    if (list == page->end() || !list->is_array()) return fail("has no list \"amounts\"");
    if (list->size() != std::size_t(kSlots)) return fail(Str("lists ", list->size(), " amounts, not ", kSlots));
    RewardPageData data;
    for (const auto& entry : *list) {
        // The type is tested first because get would throw on a string or an object. The value is
        // compared as long long, so a number too big for int is refused before it is narrowed. The
        // index in the message counts from 0.
        if (!entry.is_number_integer() || entry.get<long long>() <= 0 || entry.get<long long>() > 1000000000)
            return fail(Str("amount ", data.amounts.size(), " is not a whole number above 0"));
        data.amounts.push_back(entry.get<int>());
    }
    return data;
}

RewardPageData RewardPageData::Load(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Error(Str("reward page: cannot open ", path.string(), "; it uses its built-in amounts"));
        return Defaults();
    }
    std::stringstream buffer;
    // An empty file leaves an empty string, which Parse rejects, so it also ends in the defaults.
    buffer << in.rdbuf();
    return Parse(buffer.str(), path.string());
}

// The file is looked for in the same folder as the goods' price file.
std::filesystem::path RewardPageData::DefaultPath() {
    return Tovanix::DataPriceGoods::DefaultPath().parent_path() / "offers.json";
}

Tovanix::PanelIAP* BuildRewardPage(Transform* page, const RewardPageData& data) {
    // Started before the layout so painting runs alongside it.
    std::vector<std::future<void>> sprites = PaintRewardSprites();
    auto* iap = page->gameObject()->AddComponent<Tovanix::PanelIAP>();
    iap->spr_green = kCardGreen;
    iap->spr_purple = kCardPurple;
    iap->spr_orange = kCardOrange;
    iap->spr_Gray = kBtnGray;
    iap->spr_Blue = kBtnBlue;
    iap->listMoney = data.amounts;
    Label("Title", page, "Rewards", 40, {-256, 375}, {600, 60}, TextAnchor::MiddleCenter)->SetBold(true);
    GameObject* slots = Ui::CreateElement("Slots", page);
    slots->GetComponent<RectTransform>()->Stretch();
    // Slot i, its icon and its amount sit at the same index in slotIAPs, listIcon and listMoney,
    // so this order must be kept. The loop runs to kSlots whatever the size of data.amounts.
    for (int i = 0; i < RewardPageData::kSlots; ++i) {
        SlotIAP* slot = BuildSlot(slots->transform(), i);
        slot->panelIAP = iap;
        iap->slotIAPs.emplace_back(slot);
        iap->listIcon.emplace_back(i >= PanelShop::kFreeEnergySlot ? kEnergyIcon : kMoneyIcon);
    }
    BuildRemoveAds(*iap, page);
    // get also rethrows here anything a painting job threw.
    for (std::future<void>& sprite : sprites) sprite.get(); // registered before anything draws them
    return iap;
}

} // namespace scenes
