#pragma once
// One catalogue entry. Racks, tags, tiles, boxes and customers hold the same entry of a type
// (std::shared_ptr), so a selling price set on the price panel is seen everywhere at once.
#include "engine/JsonRecord.h"
#include "game/world/TypeShelves.h"

#include <string>

namespace Tovanix {

struct DataPriceMarket {
    TypeShelves typeShelves = TypeShelves::DryRack; // the racks the goods go onto
    std::string nameGoods;                          // display name
    float importPrice = 0.0f;  // one box when ordering; a fixture sells back for half of it
    float UnitPrice = 0.0f;    // cost of one unit: the base of the profit shown when pricing
    float marketPrice = 0.0f;  // customers refuse from marketPrice + 10 %; above it pricing costs energy
    float priceCurrent = 0.0f; // the player's selling price
    float priceMin = 0.0f;     // range of the price slider
    float priceMax = 0.0f;
    int quantity = 0;          // units per box
    float deliveryTime = 0.0f; // seconds from order to arrival of one box
    int energy = 0;            // energy price of an instant delivery
    engine::AssetRef spriteIcon;

    JSON_FIELDS(typeShelves, nameGoods, importPrice, UnitPrice, marketPrice, priceCurrent, priceMin, priceMax,
                quantity, deliveryTime, energy, spriteIcon)
};

} // namespace Tovanix
