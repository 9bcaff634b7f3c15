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
//   PanelShop/Window/PageLicenses/List/Content/License<i>/BtnPurchase
//   DeliveryTime/Widget/BtnSpeedUp | BtnSpeedUpAds
#include "engine/Transform.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GoodsType.h"
#include "game/world/PanelShop.h"
#include "game/world/TypeLicenses.h"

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

// What the window offers: the licence rows (rows 0 and 1 are the starter products and pets)
// and the fixtures page.
struct ShopLayout {
    std::vector<ShopLicenceRow> licences;
    std::vector<Tovanix::GoodsType> furniture;
};

// The game's own rows. The fixtures page lists the catalogue's fixture rows that some goods of
// the catalogue go onto when the game controller holds a catalogue, else the fixed fixture list.
ShopLayout DefaultShopLayout();

Tovanix::PanelShop* BuildShopPanel(engine::Transform* hudCanvas);
Tovanix::PanelShop* BuildShopPanel(engine::Transform* hudCanvas, const ShopLayout& layout);
Tovanix::DeliveryTime* BuildDeliveryTime(engine::Transform* hudCanvas);

} // namespace scenes
