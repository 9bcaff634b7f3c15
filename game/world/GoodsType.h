#pragma once
// Every kind of thing the store buys, stocks and sells: fixtures, goods and pets.
// The value names are part of stored keys ("Save" + name) and the numbers are what the saved
// lists hold, so neither may change; new kinds go at the end.
#include <optional>
#include <string_view>

namespace Tovanix {

enum class GoodsType : int {
    Null = 0, // no goods: an empty rack or slot
    DoubleDryRack = 1,
    SingleDryRack = 2,
    SingleDoorFridge = 3,
    DoubleDoorFridge = 4,
    BeefSausage = 5,
    ChickenSausage = 6,
    PorkSausage = 7,
    FreshMilk = 8,
    KittenMilk = 9,
    ChickeBreast = 10,
    Herring_Pieces = 11,
    Chicken_Pate = 12,
    Salmon_Pate = 13,
    Blue_Bowl = 14,
    Large_Bowl = 15,
    Medium_Bowl = 16,
    Red_Bowl = 17,
    Mixed_Nutrition = 18,
    Tuna_Pate = 19,
    Fish = 20,
    Bone = 21,
    Color_Cube = 22,
    Tennis_Ball = 23,
    Ground_Chicken_Can = 24,
    Party_Mix = 25,
    Pet_Snacks = 26,
    Pet_Instant_Food = 27,
    Pet_Multivitamins = 28,
    Smart_Pet_Mixed = 29,
    Creamy_Treats = 30,
    Fish_Flavor_Creamy = 31,
    Vitamin_Creamy = 32,
    Clear_Shampoo = 33,
    Dave_Shampoo = 34,
    Silk_Shampoo = 35,
    BicolorCat = 36,
    Chihuahua = 37,
    Cage_1 = 38,
    Cage_2 = 39,
    Husky = 40,
    Freeze = 41,
    CoonCat = 42,
    LykoiCat = 43,
    ShibaInu = 44,
    SphynxCat = 45,
    Capybara = 46,
    RedPanda = 47,
    Rabbit = 48,
    Panda = 49,
    MountainDog = 50,
    SheepDog = 51,
    Pug = 52,
    RagdollCat = 53,
};

inline constexpr int kGoodsTypeCount = 54;

// The value's name as written in keys; "" for a number outside the enumeration.
std::string_view GoodsTypeName(GoodsType type);
// Exact, case-sensitive match of a name above.
std::optional<GoodsType> GoodsTypeFromName(std::string_view name);

// A box of one of these holds a fixture, unpacked into a placeable fixture.
bool IsFixtureType(GoodsType type);
// What is stocked on dry racks or in fridges.
bool IsGoodsType(GoodsType type);

} // namespace Tovanix
