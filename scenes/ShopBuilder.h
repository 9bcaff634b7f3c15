#pragma once
// The catalogue window and the delivery widget of the HUD, built under the HUD canvas.
//
// Element paths under the canvas (for the desktop keys and the tests):
//   PanelShop/Window                                   the window (starts hidden)
//   PanelShop/Window/Tabs/BtnTab0..3, .../BtnExit
//   PanelShop/Window/PageShop/Categories/BtnProducts | BtnPets | BtnFurniture
//   PanelShop/Window/PageShop/PageProduct|PagePet|PageFurniture/Content/Slot_<type>/BtnPrice|BtnMinus|BtnPlus
//   PanelShop/Window/PageShop/Cart/List/Content/Row_<type>/BtnMinus|BtnPlus
//   PanelShop/Window/PageShop/Cart/BtnClear | BtnBuy | BtnCoupon
//   PanelShop/Window/PageLicenses/BtnLicenses | BtnExpansion          the two sub-tabs
//   PanelShop/Window/PageLicenses/List/Content/License<i>/BtnPurchase | BtnUnlock
//   PanelShop/Window/PageLicenses/Expansions/Content/Expansion<n>/BtnPurchase | BtnUnlock   (n from 1)
//   DeliveryTime/Widget/BtnSpeedUp | BtnSpeedUpAds
#include "engine/Transform.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GoodsType.h"
#include "game/world/PanelShop.h"
#include "game/world/TypeLicenses.h"

#include <filesystem>
#include <string>
#include <vector>

namespace scenes {

// One row of the licences tab.
struct ShopLicenceRow {
    Tovanix::TypeLicenses kind = Tovanix::TypeLicenses::Licenses;
    int indexLicenses = 1; // 0: owned from the first start
    int price = 0;
    int level = 1;
    std::string name;
    std::vector<Tovanix::GoodsType> goods;
};

// One store expansion, bought in order; expansion n stands as the store's wall set n.
struct ShopExpansionRow {
    int price = 0;
    int level = 1;
};

// What the window offers: the licence rows (rows 0 and 1 are the starter products and pets),
// the store expansions and the fixtures page.
struct ShopLayout {
    std::vector<ShopLicenceRow> licences;
    std::vector<ShopExpansionRow> expansions;
    std::vector<Tovanix::GoodsType> furniture;
};

// The expansion rows of assets/data/expansions.json:
//   { "expansions": [ { "price": <int >= 0>, "level": <int >= 1> }, ... ] }
// A file that cannot be used is logged as an error and the game's built-in rows stand instead.
std::vector<ShopExpansionRow> LoadExpansionRows(const std::filesystem::path& path);
std::vector<ShopExpansionRow> BuiltInExpansionRows();
std::filesystem::path ExpansionRowsPath();

// The game's own rows, the expansions from ExpansionRowsPath(). The fixtures page lists the catalogue's fixture rows that some goods of
// the catalogue go onto when the game controller holds a catalogue, else the fixed fixture list.
ShopLayout DefaultShopLayout();

Tovanix::PanelShop* BuildShopPanel(engine::Transform* hudCanvas);
Tovanix::PanelShop* BuildShopPanel(engine::Transform* hudCanvas, const ShopLayout& layout);
Tovanix::DeliveryTime* BuildDeliveryTime(engine::Transform* hudCanvas);

// The built window's expansion rows against the store's `wallSets` wall sets (set 0 is the
// unexpanded store): a row without one is logged and cannot be bought.
void MatchExpansionsToWalls(int wallSets);

} // namespace scenes
