/*
 * Translates goods kinds to key names and back, and sorts kinds into fixtures and stocked goods.
 * Both name functions share one table indexed by the enum's number.
 */
#include "game/world/GoodsType.h"

#include <array>

namespace Tovanix {

namespace {

// Position must equal enum value: entry 5 is BeefSausage, which is 5. A swapped pair would still
// compile but change the keys built from the names.
constexpr std::array<std::string_view, kGoodsTypeCount> kNames = {
    "Null",          "DoubleDryRack",      "SingleDryRack",   "SingleDoorFridge", "DoubleDoorFridge",
    "BeefSausage",   "ChickenSausage",     "PorkSausage",     "FreshMilk",        "KittenMilk",
    "ChickeBreast",  "Herring_Pieces",     "Chicken_Pate",    "Salmon_Pate",      "Blue_Bowl",
    "Large_Bowl",    "Medium_Bowl",        "Red_Bowl",        "Mixed_Nutrition",  "Tuna_Pate",
    "Fish",          "Bone",               "Color_Cube",      "Tennis_Ball",      "Ground_Chicken_Can",
    "Party_Mix",     "Pet_Snacks",         "Pet_Instant_Food", "Pet_Multivitamins", "Smart_Pet_Mixed",
    "Creamy_Treats", "Fish_Flavor_Creamy", "Vitamin_Creamy",  "Clear_Shampoo",    "Dave_Shampoo",
    "Silk_Shampoo",  "BicolorCat",         "Chihuahua",       "Cage_1",           "Cage_2",
    "Husky",         "Freeze",             "CoonCat",         "LykoiCat",         "ShibaInu",
    "SphynxCat",     "Capybara",           "RedPanda",        "Rabbit",           "Panda",
    "MountainDog",   "SheepDog",           "Pug",             "RagdollCat",
};

} // namespace

std::string_view GoodsTypeName(GoodsType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < kGoodsTypeCount ? kNames[std::size_t(i)] : std::string_view{};
}

std::optional<GoodsType> GoodsTypeFromName(std::string_view name) {
    for (int i = 0; i < kGoodsTypeCount; ++i)
        if (kNames[std::size_t(i)] == name) return static_cast<GoodsType>(i);
    // No match differs from the name "Null", which yields a filled optional holding
    // GoodsType::Null.
    return std::nullopt;
}

bool IsFixtureType(GoodsType type) {
    // Fixture values are not contiguous (1 to 4, 38, 39 and 41), so they are listed one by one.
    switch (type) {
    case GoodsType::DoubleDryRack:
    case GoodsType::SingleDryRack:
    case GoodsType::SingleDoorFridge:
    case GoodsType::DoubleDoorFridge:
    case GoodsType::Cage_1:
    case GoodsType::Cage_2:
    case GoodsType::Freeze:
        return true;
    default:
        return false;
    }
}

bool IsGoodsType(GoodsType type) {
    int i = static_cast<int>(type);
    // Relies on stocked goods being the unbroken run 5 to 35. A stocked kind added at the end
    // would need its own test here.
    return i >= static_cast<int>(GoodsType::BeefSausage) && i <= static_cast<int>(GoodsType::Silk_Shampoo);
}

} // namespace Tovanix
