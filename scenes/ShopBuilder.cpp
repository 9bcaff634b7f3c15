/*
 * Builds the shop window and the delivery widget as trees of UI elements and hands pointers to
 * their parts to the game components that run them. The data comes first: DefaultShopLayout joins
 * a fixed licence table, the expansions file and the price table into a ShopLayout. BuildShopPanel
 * then passes that layout to the page builders, which make one row per entry and fill the
 * component's matching lists in step. Nothing is kept here between calls beyond constants. The
 * price table has to be loaded before the layout is made, and the panel has to exist before
 * MatchExpansionsToWalls is called.
 */
#include "scenes/ShopBuilder.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TextFormat.h"
#include "engine/ui/Ui.h"
#include "game/world/BtnExpansion.h"
#include "game/world/BtnPageInShop.h"
#include "game/world/BtnSelectGoodType.h"
#include "game/world/BtnWaitingBuyGoods.h"
#include "game/world/Btn_Licenses.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GameController.h"
#include "game/world/Licenses_Expansion_Store.h"
#include "game/world/PanelShop.h"
#include "game/world/Product_Pets_Furniture.h"
#include "game/world/SlotsItems.h"
#include "scenes/RewardPageBuilder.h"
#include "scenes/SceneKit.h"
#include "sdk/MediationAds.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace scenes {

namespace {

using namespace engine;
using Tovanix::GoodsType;
using Tovanix::TypeLicenses;

// Set at start-up, because kit::Hex is an ordinary function; these colours cannot be used in
// constexpr code as the layout numbers further down can.
const Vector4 kWindow = kit::Hex(0x1F2A38);
const Vector4 kCard = kit::Hex(0x2C3A4E);
const Vector4 kButton = kit::Hex(0x3D7BD9);
const Vector4 kGreen = kit::Hex(0x59C36A);
const Vector4 kOrange = kit::Hex(0xF2B134);
const Vector4 kGrey = kit::Hex(0x59636F);
const Vector4 kMark = kit::Hex(0xFFD24A);

// Unlike kit::Label, this one also places the text: `pos` runs from the parent's centre to the
// text's centre, with y upwards. Texts that should fill their parent use kit::Label and Stretch
// instead.
Text* Label(const std::string& name, Transform* parent, const std::string& text, int size, Vector2 pos, Vector2 dims,
            TextAnchor align = TextAnchor::MiddleCenter) {
    Text* t = kit::Label(name, parent, text, size, align);
    kit::Place(t->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, dims);
    return t;
}

// The size goes in through LabelButton, so just the position is left to set here.
Button* Btn(const std::string& name, Transform* parent, const std::string& text, Vector4 color, Vector2 pos,
            Vector2 dims, int fontSize = 26) {
    Button* b = kit::LabelButton(name, parent, text, color, dims, fontSize);
    b->GetComponent<RectTransform>()->SetAnchoredPosition(pos);
    return b;
}

// A selection mark along the bottom of a button; raycast off so it never takes the tap.
Image* Mark(Transform* parent, const std::string& name = "Select") {
    Image* m = kit::Panel(name, parent, kMark);
    // Anchored to both bottom corners with a width of 0 beyond them, so the mark follows the
    // button's width and stays 8 units high.
    kit::Place(m->gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 8});
    m->SetRaycastTarget(false);
    m->gameObject()->SetActive(false);
    return m;
}

// A clipped vertical scroll view; returns its content, which fits its height to the children.
GameObject* ScrollView(const std::string& name, Transform* parent, Vector2 pos, Vector2 dims, GameObject** viewOut) {
    Image* view = kit::Panel(name, parent, Vector4(0, 0, 0, 0.15f));
    kit::Place(view->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, dims);
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    view->gameObject()->AddComponent<RectMask>();
    scroll->SetHorizontal(false);
    GameObject* content = Ui::CreateElement("Content", view->transform());
    // The content hangs from the view's top edge, takes its width and starts with no height. The
    // caller must add a layout group that fits vertically, or there is no height to scroll.
    scroll->SetContent(kit::Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}));
    // The view is the object to show or hide, since it carries the background and the clipping;
    // the returned content is where children go. The cart passes null because its list is never
    // switched on its own.
    if (viewOut) *viewOut = view->gameObject();
    return content;
}

// The tile template: name, pack size, icon, badge, quantity with minus and plus, and the price
// button that also shows "No Licenses" while locked.
GameObject* MakeTileTemplate() {
    GameObject* go = GameObject::CreateTemplate("SlotsItems");
    // The same 270 by 330 as the grid's cell size in BuildCatalogue, and the child offsets below
    // assume it: the half height is 165, so the price button at -130, 56 high, ends at -158.
    // Change both sizes together.
    go->AddComponent<RectTransform>()->SetSizeDelta({270, 330});
    go->AddComponent<Image>()->SetColor(kCard);
    auto* tile = go->AddComponent<Tovanix::SlotsItems>();
    Transform* t = go->transform();
    tile->txtNameItems = Label("TxtName", t, "", 24, {0, 135}, {250, 44});
    tile->txtNumberSlot = Label("TxtNumberSlot", t, "", 20, {95, 92}, {70, 32});
    tile->imgType = kit::Panel("ImgType", t, Vector4(1.0f));
    kit::Place(tile->imgType->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-105, 92}, {36, 36});
    tile->imgType->SetRaycastTarget(false);
    tile->imgIcon = kit::Panel("ImgIcon", t, Vector4(1.0f));
    kit::Place(tile->imgIcon->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 35}, {120, 120});
    tile->imgIcon->SetRaycastTarget(false);
    tile->txtUnitPrice = Label("TxtUnitPrice", t, "", 18, {0, -32}, {220, 26});
    tile->btnMinus = Btn("BtnMinus", t, "-", kGrey, {-90, -70}, {60, 56}, 32);
    tile->txtQuantity = Label("TxtQuantity", t, "1", 28, {0, -70}, {90, 56});
    tile->btnPlus = Btn("BtnPlus", t, "+", kGrey, {90, -70}, {60, 56}, 32);
    tile->btnPrice = Btn("BtnPrice", t, "", kGreen, {0, -130}, {230, 56});
    Transform* price = tile->btnPrice->transform();
    // LabelButton returns the button and not its text, so the button gets an empty caption and a
    // separate label that the component can hold and rewrite.
    tile->txtPrice = kit::Label("TxtPrice", price, "", 26, TextAnchor::MiddleCenter);
    tile->txtPrice->rectTransform()->Stretch();
    tile->txtLicenses = kit::Label("TxtLicenses", price, "No Licenses", 22, TextAnchor::MiddleCenter);
    tile->txtLicenses->rectTransform()->Stretch();
    // Both texts fill the same button, so one of them must be hidden at any time; a new tile
    // starts with the price text showing.
    tile->txtLicenses->gameObject()->SetActive(false);
    return go;
}

// The cart's row. Its parts sit side by side within 500 units: the name ends at -45, minus spans
// -30 to 20, the quantity 25 to 75, plus 80 to 130, and the sum starts at 135. Widening one means
// moving its neighbours.
GameObject* MakeRowTemplate() {
    GameObject* go = GameObject::CreateTemplate("BtnWaitingBuyGoods");
    go->AddComponent<RectTransform>()->SetSizeDelta({500, 72});
    go->AddComponent<Image>()->SetColor(kCard);
    auto* row = go->AddComponent<Tovanix::BtnWaitingBuyGoods>();
    Transform* t = go->transform();
    row->txtNameItems = Label("TxtName", t, "", 22, {-145, 0}, {200, 60}, TextAnchor::MiddleLeft);
    row->btnMinus = Btn("BtnMinus", t, "-", kGrey, {-5, 0}, {50, 50}, 30);
    row->txtQuantity = Label("TxtQuantity", t, "", 24, {50, 0}, {50, 50});
    row->btnPlus = Btn("BtnPlus", t, "+", kGrey, {105, 0}, {50, 50}, 30);
    row->txtSumPrice = Label("TxtSumPrice", t, "", 22, {190, 0}, {110, 60}, TextAnchor::MiddleRight);
    return go;
}

// The window's layout, in canvas units from the screen's top edge (the window fills the screen;
// what it holds ends above the banner's strip). The right column stays clear at the top for the
// delivery widget, which the HUD keeps there over the window.
constexpr float kTabsTop = 15.0f, kTabsHeight = 80.0f;
// The tabs end at 15 + 80 = 95, which leaves a gap of 10 above the pages.
constexpr float kPageTop = 105.0f;
constexpr Vector2 kPageSize{1840.0f, 830.0f};
// Both columns are measured from the page's centre, whose half width is 920: the left one spans
// -880 to 300 and the right one 325 to 865, a gap of 25 between them.
constexpr float kLeftX = -290.0f, kLeftWidth = 1180.0f;  // the grid and the licence list
constexpr float kRightX = 595.0f, kRightWidth = 540.0f;  // the cart, under the widget
constexpr float kWidgetTop = 205.0f;                      // from the screen's top
constexpr Vector2 kWidgetSize{340.0f, 190.0f};
// 205 + 190 + 10 = 405 from the screen's top, so the cart moves down by itself when the widget is
// moved or made taller.
constexpr float kCartTop = kWidgetTop + kWidgetSize.y + 10.0f;
// The pages end at 105 + 830 = 935, or 945 with the gap, so the build stops if the banner is
// taller than 135 units. Without this the cart's buttons could slide under the banner unnoticed.
static_assert(kPageTop + kPageSize.y + 10.0f <= 1080.0f - sdk::kBannerBarSize.y, "the pages reach the banner's strip");

// A page under the tabs, centred across the window: children are placed from its centre.
GameObject* Page(const std::string& name, Transform* window) {
    GameObject* page = Ui::CreateElement(name, window);
    // Top centre is both anchor and pivot, so the page's centre lies 105 + 415 = 520 below the
    // screen's top. Pages are created visible; BuildShopPanel hides those that should not show
    // first.
    kit::Place(page, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -kPageTop}, kPageSize);
    return page;
}

// Page 0: the category buttons and pages, and the cart.
Tovanix::Product_Pets_Furniture* BuildCatalogue(Transform* window, const ShopLayout& layout) {
    GameObject* page = Page("PageShop", window);
    const float top = kPageSize.y * 0.5f; // the page's top edge, from its centre
    auto* product = page->AddComponent<Tovanix::Product_Pets_Furniture>();
    product->listGoodsTypesFurniture = layout.furniture;
    product->sprDry = "Badge_Dry";
    product->sprFridge = "Badge_Fridge";
    product->slotsItemsPref = MakeTileTemplate();
    product->btnWaitingBuyGoodsPref = MakeRowTemplate();

    GameObject* categories = Ui::CreateElement("Categories", page->transform(), {kLeftX, top - 40}, {kLeftWidth, 70});
    const char* names[] = {"BtnProducts", "BtnPets", "BtnFurniture"};
    const char* labels[] = {"Products", "Pets", "Furniture"};
    const char* pages[] = {"PageProduct", "PagePet", "PageFurniture"};
    // The four arrays run in step: entry i gives a category's button, caption, view name and the
    // field that receives its content. A new category needs an entry in each, a higher loop bound
    // and room for its button.
    engine::Ref<Transform>* contents[] = {&product->page_Product, &product->page_Pet, &product->page_Furniture};
    for (int i = 0; i < 3; ++i) {
        Button* b = Btn(names[i], categories->transform(), labels[i], kButton, {-440.0f + 250.0f * float(i), 0}, {230, 64});
        auto* select = b->gameObject()->AddComponent<Tovanix::BtnSelectGoodType>();
        // The index matches the position in listObjPage, because both lists are filled in the same
        // pass; keep the two additions together.
        select->index = i;
        select->btn = b;
        select->imgSelect = Mark(b->transform());
        product->listBtnSelectGoodTypes.emplace_back(select);

        GameObject* view = nullptr;
        // With top = 415 the view runs from 330 down to -405: 735 high, centred at -37.5. That
        // starts just below the category buttons, which end at 340, and stops 10 above the page's
        // bottom.
        const float viewTop = top - 85, viewBottom = -top + 10;
        GameObject* content = ScrollView(pages[i], page->transform(), {kLeftX, (viewTop + viewBottom) * 0.5f},
                                         {kLeftWidth, viewTop - viewBottom}, &view);
        auto* grid = content->AddComponent<GridLayoutGroup>();
        grid->SetCellSize({270, 330});
        grid->SetSpacing({16, 16});
        grid->SetPadding({12, 12, 12, 12});
        grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
        // Four columns need 4 * 270 + 3 * 16 + 2 * 12 = 1152 of the 1180 units; a fifth would be
        // cut off by the view's mask.
        grid->SetConstraintCount(4);
        grid->SetFitToContent(false, true);
        *contents[i] = content->transform();
        // The component gets both halves of the scroll view: the content, as the parent for tiles,
        // and the view, to switch the category on and off. Switching the content instead would
        // leave the empty background showing.
        product->listObjPage.emplace_back(view);
        view->SetActive(i == 0);
    }

    // Turns a distance from the screen's top into a height from the page's centre: 415 - (405 -
    // 105) = 115. With the bottom at -405 the cart is 520 high.
    const float cartTop = top - (kCartTop - kPageTop), cartBottom = -top + 10;
    const float cartHeight = cartTop - cartBottom; // 520
    Image* cart = kit::Panel("Cart", page->transform(), kit::Hex(0x16202C));
    kit::Place(cart->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {kRightX, (cartTop + cartBottom) * 0.5f},
               {kRightWidth, cartHeight});
    Transform* c = cart->transform();
    const float half = cartHeight * 0.5f;
    Label("Title", c, "Cart", 32, {0, half - 30}, {500, 44});
    // From here on positions are measured from the cart's centre, with half = 260. The list spans
    // 200 down to -20, and the texts and buttons below it are counted up from the bottom edge, so
    // a change in the cart's height opens or closes the space between the two groups.
    GameObject* list = ScrollView("List", c, {0, half - 170}, {520, 220}, nullptr);
    auto* column = list->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(6);
    column->SetPadding({6, 6, 6, 6});
    // The column sets the rows' width but not their height, so a row keeps the 72 units its
    // template gives it.
    column->SetChildControlSize(true, false);
    column->SetFitToContent(false, true);
    product->page_Cart = list->transform();
    product->txtTotalMonetBought = Label("TxtTotal", c, "$0", 34, {0, -half + 205}, {500, 46});
    product->txtBeforeCoupon = Label("TxtBeforeCoupon", c, "$0", 26, {-125, -half + 155}, {240, 40});
    product->txtAfterCoupon = Label("TxtAfterCoupon", c, "$0", 26, {125, -half + 155}, {240, 40});
    product->btnClear = Btn("BtnClear", c, "Clear", kGrey, {-175, -half + 60}, {160, 70});
    product->btnBuy = Btn("BtnBuy", c, "Buy", kGreen, {0, -half + 60}, {160, 70});
    product->btnCoupon = Btn("BtnCoupon", c, "-20%", kOrange, {175, -half + 60}, {160, 70});
    product->btnCoupon->SetInteractable(false);
    return product;
}

// Page 1: the licence rows and, under the second sub-tab, the store expansions.
Tovanix::Licenses_Expansion_Store* BuildLicences(Transform* window, const ShopLayout& layout) {
    GameObject* page = Page("PageLicenses", window);
    const float top = kPageSize.y * 0.5f;
    auto* tab = page->AddComponent<Tovanix::Licenses_Expansion_Store>();
    // At x = -730 and -480, the same places as the first two category buttons on page 0, so the
    // buttons do not jump when the player changes tab.
    tab->btnLicenses = Btn("BtnLicenses", page->transform(), "Licenses", kButton, {kLeftX - 440, top - 40}, {230, 64});
    // The mark is not stored on the component, so code that needs it has to find it as the
    // button's child, under the default name "Select".
    Mark(tab->btnLicenses->transform());
    tab->btnExpanion = Btn("BtnExpansion", page->transform(), "Expansion", kButton, {kLeftX - 190, top - 40}, {230, 64});
    Mark(tab->btnExpanion->transform());
    const float viewTop = top - 85, viewBottom = -top + 10;
    const Vector2 listAt(kLeftX, (viewTop + viewBottom) * 0.5f), listSize(kLeftWidth, viewTop - viewBottom);
    // Both lists use the same rectangle, so one view must be hidden while the other shows. The
    // lambda returns the content for the rows and gives the view back through `view`.
    auto list = [&](const std::string& name, GameObject** view) {
        GameObject* content = ScrollView(name, page->transform(), listAt, listSize, view);
        auto* column = content->AddComponent<VerticalLayoutGroup>();
        column->SetSpacing(10);
        column->SetPadding({10, 10, 10, 10});
        column->SetChildControlSize(true, false);
        column->SetFitToContent(false, true);
        return content;
    };
    // The faces overlap: owned above purchase above locked.
    struct Faces {
        Button* locked;
        Button* purchase;
        Button* owned;
    };
    // Makes the three faces in one spot at the row's right end. Later siblings draw over earlier
    // ones, so the order of creation decides which covers which; a new row shows "Locked" because
    // the other two start hidden.
    auto faces = [](Transform* t) {
        Faces f;
        f.locked = Btn("BtnUnlock", t, "Locked", kGrey, {430, 0}, {240, 80});
        f.purchase = Btn("BtnPurchase", t, "Buy", kGreen, {430, 0}, {240, 80});
        f.purchase->gameObject()->SetActive(false);
        f.owned = Btn("BtnOwned", t, "Owned", kButton, {430, 0}, {240, 80});
        f.owned->SetInteractable(false);
        // A face that cannot be pressed still hides the ones under it: no see-through tint.
        ColorBlock owned = f.owned->colors();
        owned.disabledColor = Vector4(0.85f, 0.85f, 0.85f, 1.0f);
        f.owned->SetColors(owned);
        f.owned->gameObject()->SetActive(false);
        return f;
    };

    GameObject* view = nullptr;
    GameObject* content = list("List", &view);
    tab->objLicenses = view;
    for (std::size_t i = 0; i < layout.licences.size(); ++i) {
        const ShopLicenceRow& data = layout.licences[i];
        Image* bg = kit::Panel("License" + std::to_string(i), content->transform(), kCard);
        // 20 less than the view for the column's padding of 10 on both sides. The height of 110 is
        // the part that counts, since the column controls the width.
        bg->rectTransform()->SetSizeDelta({kLeftWidth - 20, 110});
        auto* row = bg->gameObject()->AddComponent<Tovanix::Btn_Licenses>();
        Transform* t = bg->transform();
        row->typeLicenses = data.kind;
        row->indexLicenses = data.indexLicenses;
        row->listGoodsTypesProduct = data.goods;
        row->imgIcon = kit::Panel("ImgIcon", t, Vector4(1.0f));
        kit::Place(row->imgIcon->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-510, 0}, {90, 90});
        row->imgIcon->SetRaycastTarget(false);
        row->txtName = Label("TxtName", t, data.name, 30, {-260, 0}, {360, 80}, TextAnchor::MiddleLeft);
        row->txtLv = Label("TxtLv", t, "", 26, {30, 0}, {180, 80});
        row->txtPrice = Label("TxtPrice", t, "", 28, {210, 0}, {170, 80});
        const Faces f = faces(t);
        row->btnUnlock = f.locked;
        row->btnPurchase = f.purchase;
        row->btnOwned = f.owned;
        // The row and its price, level, name and icon go into five lists at the same index.
        // Skipping one push for a row would shift the data of the rows after it.
        tab->listBtnlicenses.emplace_back(row);
        tab->listPriceLcenses.push_back(data.price);
        tab->listtxtLvLcenses.push_back(data.level);
        tab->listTextNameLicenses.push_back(data.name);
        // The icon follows the row's place in the layout and not its kind: the third licence takes
        // Icon_License_2 whatever it sells. Reordering the licences therefore means renaming the
        // images too.
        tab->listSprLicenses.push_back("Icon_License_" + std::to_string(i));
    }

    GameObject* expansionView = nullptr;
    GameObject* expansions = list("Expansions", &expansionView);
    // Hidden so the tab opens on the licences, which share this rectangle.
    expansionView->SetActive(false);
    tab->objExpanion = expansionView;
    for (std::size_t i = 0; i < layout.expansions.size(); ++i) {
        const ShopExpansionRow& data = layout.expansions[i];
        // Counted from 1 because the player sees it; the lists below still start at index 0.
        const std::string number = std::to_string(i + 1);
        Image* bg = kit::Panel("Expansion" + number, expansions->transform(), kCard);
        bg->rectTransform()->SetSizeDelta({kLeftWidth - 20, 110});
        auto* row = bg->gameObject()->AddComponent<Tovanix::BtnExpansion>();
        Transform* t = bg->transform();
        row->imgIcon = kit::Panel("ImgIcon", t, kit::Hex(0xBFE3D0));
        kit::Place(row->imgIcon->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-510, 0}, {90, 90});
        row->imgIcon->SetRaycastTarget(false);
        Text* stage = kit::Label("TxtStage", row->imgIcon->transform(), number, 40, TextAnchor::MiddleCenter);
        stage->rectTransform()->Stretch();
        stage->SetColor(kit::Hex(0x1F2A38));
        stage->SetBold(true);
        Label("TxtName", t, "Store Expansion " + number, 30, {-260, 0}, {360, 80}, TextAnchor::MiddleLeft);
        row->txtLv = Label("TxtLv", t, "", 26, {30, 0}, {180, 80});
        row->txtPrice = Label("TxtPrice", t, "", 28, {210, 0}, {170, 80});
        const Faces f = faces(t);
        row->btnUnlock = f.locked;
        row->btnPurchase = f.purchase;
        row->btnOwned = f.owned;
        // As with the licences, the row, price and level must be added together so that they share
        // an index.
        tab->listBtnExpansions.emplace_back(row);
        tab->listPrice.push_back(data.price);
        tab->listTxtLv.push_back(data.level);
    }
    // The panel reads the rows at scene start, before this hidden tab is first shown.
    tab->SetupRows();
    return tab;
}

// The furniture offered when there is no price table to choose from.
std::vector<GoodsType> FixedFurniture() {
    return {GoodsType::SingleDryRack, GoodsType::DoubleDryRack, GoodsType::SingleDoorFridge,
            GoodsType::DoubleDoorFridge, GoodsType::Cage_1,       GoodsType::Cage_2};
}

} // namespace

// Price, then level: the first expansion costs 1200 and asks for level 3. Both numbers rise from
// row to row, as LoadExpansionRows expects of a file.
std::vector<ShopExpansionRow> BuiltInExpansionRows() { return {{1200, 3}, {3000, 5}, {6000, 7}}; }

// The file lives in the same folder as the price table, so moving that table's default path moves
// this one with it.
std::filesystem::path ExpansionRowsPath() {
    return Tovanix::DataPriceGoods::DefaultPath().parent_path() / "expansions.json";
}

// Takes the file whole or not at all: the first bad entry drops the rows read so far and returns
// the built-in list, so the shop never shows a mix of the two. The caller gets no error, just a
// log line with the reason, and the result is never empty.
std::vector<ShopExpansionRow> LoadExpansionRows(const std::filesystem::path& path) {
    const std::string source = path.string();
    auto fallback = [&](const std::string& why) {
        engine::Log::Error(engine::Str("store expansions: ", source, ": ", why, "; the built-in expansions stand"));
        return BuiltInExpansionRows();
    };
    std::ifstream in(path);
    if (!in) return fallback("cannot be opened");
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The last argument turns exceptions off, so broken text gives a discarded value to test
    // instead of a throw.
    const nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (doc.is_discarded()) return fallback("not valid JSON");
    // The order matters: indexing a const JSON object by a key it lacks is undefined, so
    // contains() has to pass before the lookup.
    if (!doc.is_object() || !doc.contains("expansions") || !doc["expansions"].is_array())
        return fallback("no \"expansions\" list");
    std::vector<ShopExpansionRow> rows;
    for (std::size_t i = 0; i < doc["expansions"].size(); ++i) {
        const nlohmann::json& e = doc["expansions"][i];
        const std::string where = engine::Str("expansion ", i + 1);
        if (!e.is_object()) return fallback(where + " is not an object");
        // A number written as 5.0 or "5" is refused here as well, since is_number_integer()
        // accepts only numbers stored as integers.
        for (const char* field : {"price", "level"})
            if (!e.contains(field) || !e[field].is_number_integer())
                return fallback(engine::Str(where, ": \"", field, "\" is missing or not a whole number"));
        ShopExpansionRow row;
        row.price = e["price"].get<int>();
        row.level = e["level"].get<int>();
        // A price of 0 is allowed and makes a free expansion.
        if (row.price < 0) return fallback(where + ": a negative price");
        if (row.level < 1) return fallback(where + ": a level below 1");
        // This only warns and keeps the row: after {3000, 5}, a row of {2500, 6} is logged for its
        // lower price and still added. Equal values pass without a word.
        if (!rows.empty() && (row.price < rows.back().price || row.level < rows.back().level))
            engine::Log::Warning(engine::Str("store expansions: ", source, ": ", where,
                                             " asks less than the one before it"));
        rows.push_back(row);
    }
    if (rows.empty()) return fallback("the list is empty");
    return rows;
}

// Reads the expansions file on each call and looks at the price table as it stands at that moment,
// so a call made before the GameController exists gets the fixed furniture list.
ShopLayout DefaultShopLayout() {
    using G = GoodsType;
    ShopLayout layout;
    const TypeLicenses goods = TypeLicenses::Licenses, pets = TypeLicenses::PetLicenses;
    // Each row holds kind, index, price, level, name and goods: "Bowls & Toys" costs 500 and asks
    // for level 2. Several rows share an index, so it does not identify a row.
    layout.licences = {
        {goods, 0, 0, 1, "Pet Food", {G::Chicken_Pate, G::Salmon_Pate, G::Tuna_Pate, G::ChickeBreast, G::Fish, G::Bone}},
        {pets, 0, 0, 1, "Small Pets", {G::Capybara, G::Rabbit}},
        {goods, 1, 500, 2, "Bowls & Toys",
         {G::Blue_Bowl, G::Red_Bowl, G::Medium_Bowl, G::Large_Bowl, G::Tennis_Ball, G::Color_Cube}},
        {pets, 1, 800, 3, "Cats & Dogs", {G::Chihuahua, G::CoonCat, G::BicolorCat, G::Pug}},
        {goods, 1, 1000, 4, "Chilled Food",
         {G::BeefSausage, G::ChickenSausage, G::PorkSausage, G::FreshMilk, G::KittenMilk, G::Herring_Pieces}},
        {goods, 1, 1500, 5, "Treats",
         {G::Party_Mix, G::Pet_Snacks, G::Creamy_Treats, G::Fish_Flavor_Creamy, G::Vitamin_Creamy, G::Ground_Chicken_Can}},
        {pets, 1, 2000, 6, "Rare Cats", {G::LykoiCat, G::SphynxCat, G::RagdollCat}},
        {goods, 1, 2500, 7, "Care & Nutrition",
         {G::Mixed_Nutrition, G::Pet_Instant_Food, G::Pet_Multivitamins, G::Smart_Pet_Mixed, G::Clear_Shampoo,
          G::Dave_Shampoo, G::Silk_Shampoo}},
        {pets, 1, 3000, 8, "Big Dogs", {G::Husky, G::ShibaInu, G::MountainDog, G::SheepDog}},
        {pets, 1, 5000, 10, "Exotic Pets", {G::RedPanda, G::Panda}},
    };
    layout.expansions = LoadExpansionRows(ExpansionRowsPath());
    Tovanix::GameController* gc = Tovanix::GameController::ins;
    if (gc && gc->dataPriceGoods && !gc->dataPriceGoods->priceGoods.empty()) {
        const auto& rows = gc->dataPriceGoods->priceGoods;
        // A fixture whose family no goods of the catalogue belong to would stand empty for good.
        auto holdsSomething = [&rows](const Tovanix::PriceGoods& fixture) {
            // Fixtures and goods are matched by typeShelves, and one non-fixture row with the same
            // value is enough. A fixture without market data fails the test and is left out.
            return fixture.priceMarket && std::any_of(rows.begin(), rows.end(), [&](const Tovanix::PriceGoods& row) {
                       return row.priceMarket && !Tovanix::IsFixtureType(row.goodsType) &&
                              row.priceMarket->typeShelves == fixture.priceMarket->typeShelves;
                   });
        };
        // Keeps the table's order and skips a type already listed, so two table rows for one
        // fixture give one entry. If no fixture passes, the list stays empty; the fixed one is
        // used only when the table itself is missing or empty.
        for (const auto& row : rows)
            if (Tovanix::IsFixtureType(row.goodsType) && holdsSomething(row) &&
                std::find(layout.furniture.begin(), layout.furniture.end(), row.goodsType) == layout.furniture.end())
                layout.furniture.push_back(row.goodsType);
    } else {
        layout.furniture = FixedFurniture();
    }
    return layout;
}

Tovanix::PanelShop* BuildShopPanel(Transform* hudCanvas) { return BuildShopPanel(hudCanvas, DefaultShopLayout()); }

Tovanix::PanelShop* BuildShopPanel(Transform* hudCanvas, const ShopLayout& layout) {
    // The panel's own object stays active: it keeps counting while the window is closed.
    GameObject* root = Ui::CreateElement("PanelShop", hudCanvas, {0, 0}, {1920, 1080});
    auto* panel = root->AddComponent<Tovanix::PanelShop>();
    // The whole screen, so nothing of the HUD shows round its edges; its pages end above the
    // banner's strip (kPageTop + kPageSize.y < 1080 - the strip).
    root->GetComponent<RectTransform>()->Stretch();
    Image* window = kit::Panel("Window", root->transform(), kWindow);
    window->rectTransform()->Stretch();
    // The window is a child of its own so that it can be hidden while the panel's object above it
    // stays active.
    window->gameObject()->SetActive(false);
    panel->objPanelShop = window->gameObject();
    Transform* w = window->transform();

    GameObject* tabs = Ui::CreateElement("Tabs", w);
    kit::Place(tabs, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -kTabsTop}, {1840, kTabsHeight});
    const char* labels[] = {"Catalogue", "Licenses", "Offers", "Rewards"};
    for (int i = 0; i < 4; ++i) {
        // The tabs sit at -640, -370, -100 and 170, well clear of the exit button, which starts at
        // 820.
        Button* b = Btn("BtnTab" + std::to_string(i), tabs->transform(), labels[i], kButton,
                        {-640.0f + 270.0f * float(i), 0}, {250, 70});
        auto* tab = b->gameObject()->AddComponent<Tovanix::BtnPageInShop>();
        tab->index = i;
        tab->btn = b;
        tab->imgSelect = Mark(b->transform());
        if (i == Tovanix::BtnPageInShop::kRewardsTab) {
            Image* badge = kit::Panel("Infor", b->transform(), kit::Hex(0xE5484D));
            kit::Place(badge->gameObject(), {1, 1}, {1, 1}, {0.5f, 0.5f}, {-6, -6}, {28, 28});
            badge->SetRaycastTarget(false);
            tab->imgInfor = badge;
        }
        // Tab 2 has no page of its own yet.
        if (i == 2) b->gameObject()->SetActive(false);
        // Hidden tabs are added too, which keeps a tab's place in this list equal to its index.
        panel->listBtnPageInShops.emplace_back(tab);
    }
    panel->btnExit = Btn("BtnExit", tabs->transform(), "X", kit::Hex(0xE5484D), {860, 0}, {80, 70}, 34);

    panel->product = BuildCatalogue(w, layout);
    panel->licenses = BuildLicences(w, layout);
    GameObject* offers = Page("PageOffers", w);
    GameObject* rewards = Page("PageRewards", w);
    BuildRewardPage(rewards->transform(), RewardPageData::Load(RewardPageData::DefaultPath()));
    // In the order of the tab captions. The offers page has to stay in the list although its tab
    // is hidden, or the rewards page would move from index 3 to 2.
    panel->listPageObj = {panel->product->gameObject(), panel->licenses->gameObject(), offers, rewards};
    // Starts at 1 so the catalogue is already showing when the window is first opened.
    for (std::size_t i = 1; i < panel->listPageObj.size(); ++i) panel->listPageObj[i]->SetActive(false);
    return panel;
}

// The root stays active and only the widget inside it is hidden at first, the same split as in the
// shop panel. On a shared canvas, build this after the shop panel, because later siblings draw on
// top.
Tovanix::DeliveryTime* BuildDeliveryTime(Transform* hudCanvas) {
    GameObject* root = Ui::CreateElement("DeliveryTime", hudCanvas, {0, 0}, {10, 10});
    root->GetComponent<RectTransform>()->Stretch();
    auto* delivery = root->AddComponent<Tovanix::DeliveryTime>();
    // On the right under the shop and settings buttons; over the catalogue, above its cart.
    Image* widget = kit::Panel("Widget", root->transform(), kit::Hex(0x16202C, 0.95f));
    // Anchored to the top centre like the pages, so kRightX means the same here: the widget spans
    // 425 to 765, centred over the cart, and ends 10 above it.
    kit::Place(widget->gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {kRightX, -kWidgetTop}, kWidgetSize);
    Transform* t = widget->transform();
    Label("Title", t, "Delivery", 24, {-40, 65}, {240, 40});
    delivery->txtTimeDelivery = Label("TxtTime", t, "00:00", 34, {-40, 20}, {240, 50});
    Image* badge = kit::Panel("ImgQuantity", t, kit::Hex(0xE5484D));
    kit::Place(badge->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {135, 60}, {50, 50});
    badge->SetRaycastTarget(false);
    delivery->imgQuantityPurchased = badge;
    delivery->txtQuantityPurchased = Label("TxtQuantity", badge->transform(), "", 24, {0, 0}, {50, 50});
    delivery->btnSpeedUp = Btn("BtnSpeedUp", t, "", kOrange, {-80, -55}, {150, 60});
    delivery->txtEnergy = kit::Label("TxtEnergy", delivery->btnSpeedUp->transform(), "0", 26, TextAnchor::MiddleCenter);
    delivery->txtEnergy->rectTransform()->Stretch();
    delivery->btnSpeedUpAds = Btn("BtnSpeedUpAds", t, "Free", kGreen, {80, -55}, {150, 60});
    widget->gameObject()->SetActive(false);
    delivery->imgInforDeliveryTime = widget;
    return delivery;
}

// Finds the panel by path, so it depends on the canvas being named "HUD" and on the name
// BuildShopPanel gives its root. If the panel or its licences tab is missing, it logs an error and
// changes nothing.
void MatchExpansionsToWalls(int wallSets) {
    GameObject* root = GameObject::Find("HUD/PanelShop");
    auto* panel = root ? root->GetComponent<Tovanix::PanelShop>() : nullptr;
    if (!panel || !panel->licenses) {
        Log::Error("store expansions: no licences tab to give the wall sets to");
        return;
    }
    panel->licenses->CheckWallSets(wallSets);
}

} // namespace scenes
