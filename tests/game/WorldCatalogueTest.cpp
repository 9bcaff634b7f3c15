// The goods catalogue (the authored file and its loader, and the fixtures it offers), the shared
// enumerations and the GameExtension helpers.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/Ui.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/GoodsType.h"
#include "game/world/HandType.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "game/world/TypeLicenses.h"
#include "game/world/TypeShelves.h"
#include "scenes/FixtureTemplates.h"
#include "scenes/ShopBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tovanix;

namespace {

// Checks the goods data from the authored JSON up to the helpers that read it. LogLines catches
// what the loader reports, while Row and Catalogue build small JSON texts and MakeRow builds
// entries in memory. The authored file is held to its price and shelf rules, and FixtureOffer
// compares the fixtures on offer with the templates built from the same catalogue. Helpers that
// look up goods go through GameController::ins, so those tests need an engine and a controller
// that has its catalogue before it is activated. A LogLines has to be created before the load it
// observes.
class LogLines {
public:
    LogLines() {
        engine::Log::SetStderrEnabled(false);
        // The hook stores this object's address, so the object must stay where it is while it
        // listens. Only one can listen at a time, since a second would take over the hook.
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                static_cast<LogLines*>(self)->lines.push_back({level, std::string(m)});
            },
            this);
    }
    // Runs also when an ASSERT leaves a test early, so no later log line reaches a destroyed
    // object. It clears the hook outright and does not bring back an earlier one.
    ~LogLines() {
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }
    // Matches any part of a message, but only at the given level: an error text logged as a
    // warning does not count.
    bool Has(engine::LogLevel level, const std::string& part) const {
        for (const auto& [l, m] : lines)
            if (l == level && m.find(part) != std::string::npos) return true;
        return false;
    }
    int Count(engine::LogLevel level) const {
        int n = 0;
        for (const auto& [l, m] : lines) n += l == level;
        return n;
    }
    // Added to failing checks so that the loader's own messages appear in the test output.
    std::string All() const {
        std::string s;
        for (const auto& [l, m] : lines) s += m + "\n";
        return s;
    }
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
};

// Writes one complete row, from which a test removes or replaces a field. To replace one, name it
// in `drop` and give its new text in `extra`: Row("Bone", "\"quantity\": 0", "quantity") leaves
// out the 8 and adds the 0.
std::string Row(const std::string& goodsType, const std::string& extra = "", const std::string& drop = "") {
    // The values are raw JSON, so texts carry their own quotes and numbers do not. That lets a
    // case put a number where a text belongs, or the reverse.
    std::map<std::string, std::string> f = {
        {"goodsType", "\"" + goodsType + "\""}, {"typeShelves", "\"DryRack\""}, {"nameGoods", "\"Thing\""},
        {"importPrice", "12"}, {"UnitPrice", "1.5"}, {"marketPrice", "2.5"}, {"priceCurrent", "2.5"},
        {"priceMin", "1.5"}, {"priceMax", "5"}, {"quantity", "8"}, {"deliveryTime", "10"}, {"energy", "2"}};
    f.erase(drop);
    std::string s = "{";
    for (const auto& [k, v] : f) s += "\"" + k + "\": " + v + ", ";
    // Each field before this ends in a comma, so something has to follow. A given `extra` takes
    // the place of the default icon; a row without an icon is not counted as a problem by the
    // loader.
    s += extra.empty() ? "\"spriteIcon\": \"x\"" : extra;
    return s + "}";
}

// Joins the rows unchanged, so a case can pass something that is no object, such as "3".
std::string Catalogue(const std::vector<std::string>& rows) {
    std::string s = "{\"priceGoods\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) s += (i ? ", " : "") + rows[i];
    return s + "]}";
}

// Only the type and the current price are set. Each call makes its own entry, so comparing
// pointers tells which row a lookup found.
PriceGoods MakeRow(GoodsType type, float price) {
    auto e = std::make_shared<DataPriceMarket>();
    e->priceCurrent = price;
    return {type, e};
}

} // namespace

// --- the authored file ----------------------------------------------------------------------------

TEST(WorldCatalogueFile, EveryGoodsTypeHasOneRowThatKeepsTheRules) {
    LogLines log;
    DataPriceGoods cat;
    // ASSERT, because without the rows the checks below would have nothing to examine.
    ASSERT_TRUE(cat.LoadFromFile(DataPriceGoods::DefaultPath())) << log.All();
    // The loader also warns of unknown fields and repeated types, so a misspelt optional field
    // fails here even though the file loads.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << log.All();

    std::map<GoodsType, int> rows;
    std::set<std::string> names;
    for (const auto& row : cat.priceGoods) {
        ++rows[row.goodsType];
        // Stops the test before the entry is dereferenced on the next line.
        ASSERT_TRUE(row.priceMarket);
        const DataPriceMarket& e = *row.priceMarket;
        const std::string what = std::string(GoodsTypeName(row.goodsType));
        SCOPED_TRACE(what);

        const bool pet = GameController::IsPet(row.goodsType);
        const bool fixture = IsFixtureType(row.goodsType);
        // Each fixture belongs to the shelf family it provides. Pets belong in cages, and other
        // goods on a dry rack or in a fridge.
        switch (row.goodsType) {
        case GoodsType::DoubleDryRack:
        case GoodsType::SingleDryRack: EXPECT_EQ(e.typeShelves, TypeShelves::DryRack); break;
        case GoodsType::SingleDoorFridge:
        case GoodsType::DoubleDoorFridge: EXPECT_EQ(e.typeShelves, TypeShelves::Fridge); break;
        case GoodsType::Cage_1:
        case GoodsType::Cage_2: EXPECT_EQ(e.typeShelves, TypeShelves::Cage); break;
        case GoodsType::Freeze: EXPECT_EQ(e.typeShelves, TypeShelves::Freezer); break;
        default:
            if (pet) {
                EXPECT_EQ(e.typeShelves, TypeShelves::Cage);
            } else {
                // Goods moved to the freezer family would fail here, as they would at the check
                // below that no freezer is offered.
                EXPECT_TRUE(e.typeShelves == TypeShelves::DryRack || e.typeShelves == TypeShelves::Fridge);
            }
        }

        EXPECT_FALSE(e.nameGoods.empty());
        // insert reports false when the name is already in the set, which catches two goods
        // sharing one label.
        EXPECT_TRUE(names.insert(e.nameGoods).second) << "two rows are called " << e.nameGoods;
        // Together these keep each row in order: the unit cost above zero and below the market
        // price, the lowest price under it and the highest above it. The shop starts out selling
        // at the market price.
        EXPECT_GT(e.UnitPrice, 0.0f);
        EXPECT_LT(e.UnitPrice, e.marketPrice);
        EXPECT_GE(e.importPrice, e.UnitPrice) << "a box costs at least one unit";
        EXPECT_LT(e.priceMin, e.marketPrice);
        EXPECT_GT(e.priceMax, e.marketPrice);
        EXPECT_EQ(e.priceCurrent, e.marketPrice);
        // Pets and fixtures come one to a box; other goods come in boxes of 4 to 24.
        if (pet || fixture) {
            EXPECT_EQ(e.quantity, 1);
        } else {
            EXPECT_GE(e.quantity, 4);
            EXPECT_LE(e.quantity, 24);
        }
        EXPECT_GE(e.deliveryTime, 5.0f);
        EXPECT_LE(e.deliveryTime, 60.0f);
        EXPECT_GE(e.energy, 1);
        // Pet-shop dollars: cheap goods, pricey pets, fixtures in between.
        if (IsGoodsType(row.goodsType)) {
            EXPECT_LE(e.marketPrice, 50.0f);
        }
        if (pet) {
            EXPECT_TRUE(e.marketPrice >= 20.0f && e.marketPrice <= 2000.0f);
        }
        if (fixture) {
            EXPECT_TRUE(e.marketPrice >= 50.0f && e.marketPrice <= 1500.0f);
        }
    }
    // Starts at 1 because 0 is Null. Reading through [] gives 0 for a type with no row, so a
    // missing type fails as 0 and a repeated one as 2.
    for (int i = 1; i < kGoodsTypeCount; ++i)
        EXPECT_EQ(rows[static_cast<GoodsType>(i)], 1) << GoodsTypeName(static_cast<GoodsType>(i));
    // count is used because [] would add the very entry that must not exist.
    EXPECT_EQ(rows.count(GoodsType::Null), 0u);

    // Two anchors a player would recognise.
    EXPECT_NEAR(cat.Find(GoodsType::Blue_Bowl)->marketPrice, 4.0f, 2.0f);
    EXPECT_NEAR(cat.Find(GoodsType::Husky)->marketPrice, 400.0f, 100.0f);
}

// What the catalogue offers on its fixtures page, with the fixture templates the pool would build
// from the same catalogue.
struct FixtureOffer {
    engine::Engine engine; // first: the objects below live in it

    explicit FixtureOffer(std::shared_ptr<DataPriceGoods> catalogue) {
        auto* controller = engine::GameObject::Create("controller");
        // Kept inactive until the catalogue is set. An active controller would load the authored
        // file as soon as it was added, before the assignment.
        controller->SetActive(false);
        controller->AddComponent<GameController>()->dataPriceGoods = catalogue;
        controller->SetActive(true);
        // The layout takes no catalogue as an argument, so the controller holding it has to be
        // active first.
        offered = scenes::DefaultShopLayout().furniture;
        auto* poolObject = engine::GameObject::Create("pool");
        // The pool stays inactive: it only holds the templates, which are read and not spawned
        // from.
        poolObject->SetActive(false);
        auto* pool = poolObject->AddComponent<PoolingObj>();
        scenes::BuildFixtureTemplates(*pool, *catalogue);
        // Null entries and templates without Shelves are passed over. If two share a goods type,
        // the later one is kept.
        for (const auto& t : pool->listShelves)
            if (auto* s = t ? t->GetComponent<Shelves>() : nullptr) templates[s->goodsType] = s;
    }
    bool Offers(GoodsType type) const { return std::find(offered.begin(), offered.end(), type) != offered.end(); }
    // The goods types every rack of the fixture has slots for (empty when one rack has none).
    std::set<GoodsType> Holds(GoodsType fixture) const {
        std::set<GoodsType> all;
        auto it = templates.find(fixture);
        // A fixture without a template or without racks holds nothing, which the tests read as not
        // fit to be offered.
        if (it == templates.end() || it->second->listRack.empty()) return all;
        for (const auto& rack : it->second->listRack) {
            std::set<GoodsType> here;
            // A layout with no points has no room for goods, so its type does not count.
            for (const auto& layout : rack->listGoodsLocation)
                if (!layout.listPoint.empty()) here.insert(layout.goodsType);
            // One rack that takes nothing rules out the whole fixture, whatever its other racks
            // hold.
            if (here.empty()) return {};
            // The result joins the racks' types: if one rack takes A and another takes A and B,
            // the fixture holds A and B.
            all.insert(here.begin(), here.end());
        }
        return all;
    }

    std::vector<GoodsType> offered;
    // The pointers belong to objects living in the engine above, so they are valid only as long as
    // this struct is.
    std::map<GoodsType, Shelves*> templates;
};

TEST(WorldCatalogueFile, EveryFixtureOnOfferHoldsGoodsAndOnlyThoseAreOffered) {
    LogLines log;
    auto cat = std::make_shared<DataPriceGoods>();
    ASSERT_TRUE(cat->LoadFromFile(DataPriceGoods::DefaultPath())) << log.All();
    FixtureOffer offer(cat);
    ASSERT_FALSE(offer.offered.empty());
    for (const auto& row : cat->priceGoods) {
        if (!IsFixtureType(row.goodsType)) continue;
        SCOPED_TRACE(std::string(GoodsTypeName(row.goodsType)));
        std::set<GoodsType> holds = offer.Holds(row.goodsType);
        // Works both ways: a fixture on offer that holds nothing fails, and so does a usable one
        // that is left out.
        EXPECT_EQ(offer.Offers(row.goodsType), !holds.empty()) << "offered exactly when its racks take some goods";
        for (GoodsType g : holds) {
            EXPECT_FALSE(IsFixtureType(g)) << GoodsTypeName(g);
            // Goods may appear only on a fixture of their own family, so a fridge slot for dry
            // goods would be caught here.
            EXPECT_EQ(cat->Find(g)->typeShelves, row.priceMarket->typeShelves) << GoodsTypeName(g);
        }
    }
    // Today no goods are frozen, so the chest freezer is the one left off.
    EXPECT_EQ(offer.offered.size(), 6u);
    EXPECT_FALSE(offer.Offers(GoodsType::Freeze));
}

TEST(WorldCatalogueFile, AFreezerIsOfferedOnceSomeGoodsAreFrozen) {
    LogLines log;
    auto cat = std::make_shared<DataPriceGoods>();
    ASSERT_TRUE(cat->LoadFromFile(DataPriceGoods::DefaultPath())) << log.All();
    // Changed in memory before the offer is built, because both the layout and the templates read
    // the family while they are being made.
    cat->Find(GoodsType::Herring_Pieces)->typeShelves = TypeShelves::Freezer;
    FixtureOffer offer(cat);
    EXPECT_TRUE(offer.Offers(GoodsType::Freeze));
    // The chest freezer's racks take exactly the one moved item, so its slots come from the
    // catalogue and not from a fixed list.
    EXPECT_EQ(offer.Holds(GoodsType::Freeze), std::set<GoodsType>{GoodsType::Herring_Pieces});
}

// --- the loader -----------------------------------------------------------------------------------

TEST(WorldCatalogueLoader, ReadsEveryFieldOfARow) {
    DataPriceGoods cat;
    // The current price differs from the market price here, 5.25 against 5.49, so a loader that
    // filled one from the other would be noticed.
    ASSERT_TRUE(cat.LoadFromText(
        R"({"priceGoods": [{"goodsType": "ChickeBreast", "typeShelves": "Fridge", "nameGoods": "Chicken Breast",
            "importPrice": 28, "UnitPrice": 3.5, "marketPrice": 5.49, "priceCurrent": 5.25, "priceMin": 3.5,
            "priceMax": 10.98, "quantity": 8, "deliveryTime": 20, "energy": 4, "spriteIcon": "Icon_ChickeBreast"}]})"));
    ASSERT_EQ(cat.priceGoods.size(), 1u);
    EXPECT_EQ(cat.priceGoods[0].goodsType, GoodsType::ChickeBreast);
    const DataPriceMarket& e = *cat.priceGoods[0].priceMarket;
    EXPECT_EQ(e.typeShelves, TypeShelves::Fridge);
    EXPECT_EQ(e.nameGoods, "Chicken Breast");
    // Compared exactly: the loader has to end up with the same float as the literal in the test.
    EXPECT_EQ(e.importPrice, 28.0f);
    EXPECT_EQ(e.UnitPrice, 3.5f);
    EXPECT_EQ(e.marketPrice, 5.49f);
    EXPECT_EQ(e.priceCurrent, 5.25f);
    EXPECT_EQ(e.priceMin, 3.5f);
    EXPECT_EQ(e.priceMax, 10.98f);
    EXPECT_EQ(e.quantity, 8);
    EXPECT_EQ(e.deliveryTime, 20.0f);
    EXPECT_EQ(e.energy, 4);
    EXPECT_EQ(e.spriteIcon.name, "Icon_ChickeBreast");
}

TEST(WorldCatalogueLoader, BadTextIsRefusedNamingTheRowAndFieldAndKeepsWhatWasLoaded) {
    // `message` needs to be only part of the logged error. Where it includes the row number and
    // goods name, those are checked as well.
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    };
    // Some cases turn on size: 1e300 is valid JSON but beyond a float, and 99999999999 does not
    // fit a 32-bit int. In "bounds crossed" the lowest price of 9 meets the default highest price
    // of 5. "wrong case" shows that goods names are matched with their capitals.
    const std::vector<Case> cases = {
        {"not JSON", "{\"priceGoods\": [", "not valid JSON"},
        {"no list", "{\"rows\": []}", "non-empty \"priceGoods\""},
        {"empty list", "{\"priceGoods\": []}", "non-empty \"priceGoods\""},
        {"top level array", "[1, 2]", "non-empty \"priceGoods\""},
        {"row not an object", Catalogue({Row("Fish"), "3"}), "priceGoods[1] must be an object"},
        {"missing field", Catalogue({Row("Fish", "", "UnitPrice")}),
         "priceGoods[0] (Fish): field \"UnitPrice\" is missing"},
        {"unknown goods", Catalogue({Row("Fsh")}), "priceGoods[0] (Fsh): field \"goodsType\" is not a goods type"},
        {"wrong case", Catalogue({Row("fish")}), "field \"goodsType\" is not a goods type"},
        {"Null row", Catalogue({Row("Null")}), "field \"goodsType\" cannot be Null"},
        {"bad family", Catalogue({Row("Bone", "\"typeShelves\": \"Shelf\"", "typeShelves")}),
         "(Bone): field \"typeShelves\" is not a shelf family"},
        {"price as text", Catalogue({Row("Bone", "\"marketPrice\": \"2.5\"", "marketPrice")}),
         "field \"marketPrice\" must be a number"},
        {"negative price", Catalogue({Row("Bone", "\"importPrice\": -1", "importPrice")}),
         "field \"importPrice\" must be a number of 0 or more"},
        {"huge price", Catalogue({Row("Bone", "\"priceMax\": 1e300", "priceMax")}),
         "field \"priceMax\" must be a number"},
        {"fractional quantity", Catalogue({Row("Bone", "\"quantity\": 2.5", "quantity")}),
         "field \"quantity\" must be a whole number"},
        {"zero quantity", Catalogue({Row("Bone", "\"quantity\": 0", "quantity")}),
         "field \"quantity\" must be a whole number of 1 or more"},
        {"huge energy", Catalogue({Row("Bone", "\"energy\": 99999999999", "energy")}),
         "field \"energy\" must be a whole number of 0 or more"},
        {"negative energy", Catalogue({Row("Bone", "\"energy\": -2", "energy")}), "field \"energy\" must be"},
        {"empty name", Catalogue({Row("Bone", "\"nameGoods\": \"\"", "nameGoods")}), "field \"nameGoods\" is empty"},
        {"bounds crossed", Catalogue({Row("Bone", "\"priceMin\": 9", "priceMin")}),
         "field \"priceMin\" is above priceMax"},
        {"second row bad", Catalogue({Row("Bone"), Row("Fish", "", "energy")}),
         "priceGoods[1] (Fish): field \"energy\" is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogLines log;
        DataPriceGoods cat;
        // A row already in place shows whether a refused text changes anything; it must still be
        // the only one afterwards.
        cat.priceGoods.push_back(MakeRow(GoodsType::Pug, 300.0f));
        // The second argument names the source and is expected back in the error, so a reader
        // knows which file to open.
        EXPECT_FALSE(cat.LoadFromText(c.text, "test.json"));
        EXPECT_TRUE(log.Has(engine::LogLevel::Error, c.message)) << log.All();
        EXPECT_TRUE(log.Has(engine::LogLevel::Error, "test.json")) << "the log names the source";
        // ASSERT guards the index on the next line in case the rows were cleared.
        ASSERT_EQ(cat.priceGoods.size(), 1u) << "a refused file leaves the rows as they were";
        EXPECT_EQ(cat.priceGoods[0].goodsType, GoodsType::Pug);
    }
}

TEST(WorldCatalogueLoader, ReportsEveryProblemAtOnce) {
    LogLines log;
    DataPriceGoods cat;
    // The faults sit in different rows and are of different kinds, a missing field and a wrong
    // type. The loader therefore has to go on past the first one and give the total at the end.
    EXPECT_FALSE(
        cat.LoadFromText(Catalogue({Row("Bone", "", "quantity"), Row("Fish", "\"energy\": \"a\"", "energy")})));
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "priceGoods[0] (Bone): field \"quantity\" is missing"));
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "priceGoods[1] (Fish): field \"energy\" must be a whole number"));
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "2 problem(s)"));
}

TEST(WorldCatalogueLoader, MissingFileIsAnErrorNamingThePath) {
    LogLines log;
    DataPriceGoods cat;
    EXPECT_FALSE(cat.LoadFromFile("/nonexistent/goods_catalogue.json"));
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "/nonexistent/goods_catalogue.json"));
    // A failed read adds no rows, so the caller is left with an empty catalogue.
    EXPECT_TRUE(cat.priceGoods.empty());
}

TEST(WorldCatalogueLoader, UnknownFieldsAndRepeatedTypesLoadWithAWarning) {
    LogLines log;
    DataPriceGoods cat;
    // The extra text brings the icon back next to the unknown field, leaving "colour" as the only
    // odd thing in that row.
    ASSERT_TRUE(cat.LoadFromText(Catalogue({Row("Bone", "\"spriteIcon\": \"a\", \"colour\": 3"), Row("Bone")})));
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "unknown field \"colour\""));
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "repeats Bone"));
    // The repeated row is kept in the list rather than merged; only the lookup prefers the later
    // one.
    EXPECT_EQ(cat.priceGoods.size(), 2u);
    EXPECT_EQ(cat.Find(GoodsType::Bone), cat.priceGoods[1].priceMarket) << "the last row wins";
}

TEST(WorldCatalogueLoader, ResetDataPutsEverySellingPriceAtItsLowest) {
    DataPriceGoods cat;
    ASSERT_TRUE(cat.LoadFromText(Catalogue({Row("Bone"), Row("Fish")})));
    cat.priceGoods.push_back({GoodsType::Pug, nullptr}); // a row without an entry is passed over
    // Both rows load with a current price of 2.5 and a lowest price of 1.5, so the reset has to
    // bring them down by 1.
    cat.ResetData();
    EXPECT_EQ(cat.Find(GoodsType::Bone)->priceCurrent, 1.5f);
    EXPECT_EQ(cat.Find(GoodsType::Fish)->priceCurrent, 1.5f);
}

// --- enumerations ---------------------------------------------------------------------------------

TEST(WorldEnumerations, NamesAndNumbersAreTheStoredOnes) {
    // The numbers are fixed here because inserting or reordering an enumerator would shift the
    // ones after it. RagdollCat has to stay last for the count to hold.
    EXPECT_EQ(static_cast<int>(GoodsType::ChickeBreast), 10);
    EXPECT_EQ(static_cast<int>(GoodsType::Capybara), 46);
    EXPECT_EQ(static_cast<int>(GoodsType::RagdollCat), kGoodsTypeCount - 1);
    // Goes from number to name and back for each type, Null included, so a name missing from the
    // table or used twice is found.
    for (int i = 0; i < kGoodsTypeCount; ++i) {
        auto t = static_cast<GoodsType>(i);
        EXPECT_EQ(GoodsTypeFromName(GoodsTypeName(t)), t) << i;
    }
    EXPECT_EQ(GoodsTypeName(GoodsType::ChickeBreast), "ChickeBreast");
    EXPECT_EQ(GoodsTypeName(GoodsType::Herring_Pieces), "Herring_Pieces");
    // 54 is one past the last type. Numbers outside the range give an empty name instead of
    // reading past the table.
    EXPECT_EQ(GoodsTypeName(static_cast<GoodsType>(54)), "");
    EXPECT_EQ(GoodsTypeName(static_cast<GoodsType>(-1)), "");
    // The enumerator's own spelling, ChickeBreast, is the only one accepted for it; a corrected
    // spelling would no longer match the catalogue.
    EXPECT_FALSE(GoodsTypeFromName("ChickenBreast").has_value());

    EXPECT_EQ(static_cast<int>(TypeShelves::Cage), 3);
    EXPECT_EQ(TypeShelvesFromName("Freezer"), TypeShelves::Freezer);
    EXPECT_EQ(TypeShelvesName(TypeShelves::Null), "Null");
    EXPECT_EQ(TypeLicensesName(TypeLicenses::Licenses), "Licenses");
    EXPECT_EQ(TypeLicensesName(TypeLicenses::PetLicenses), "PetLicenses");
    EXPECT_EQ(HandTypeName(HandType::GIve_Food), "GIve_Food");
    EXPECT_EQ(HandTypeName(HandType::Clear_case), "Clear_case");
    EXPECT_EQ(static_cast<int>(HandType::Sweeping), 5);
}

TEST(WorldEnumerations, TheGoodsTypeSets) {
    // Written as plain numbers so that the expected sets do not move along with the enumeration.
    const std::set<int> pets = {36, 37, 40, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
    const std::set<int> fixtures = {1, 2, 3, 4, 38, 39, 41};
    for (int i = 0; i < kGoodsTypeCount; ++i) {
        auto t = static_cast<GoodsType>(i);
        SCOPED_TRACE(GoodsTypeName(t));
        EXPECT_EQ(GameController::IsPet(t), pets.count(i) == 1);
        EXPECT_EQ(IsFixtureType(t), fixtures.count(i) == 1);
        // Goods are 5 to 35, which makes 31 types. With 15 pets, 7 fixtures and Null that covers
        // all 54, so each type falls in just one group.
        EXPECT_EQ(IsGoodsType(t), i >= 5 && i <= 35);
    }
    EXPECT_TRUE(GameController::IsPet(GoodsType::Capybara));
    EXPECT_TRUE(GameController::IsPet(GoodsType::RagdollCat));
    EXPECT_FALSE(GameController::IsPet(GoodsType::Cage_1));
    EXPECT_FALSE(GameController::IsPet(GoodsType::Freeze));
    EXPECT_FALSE(GameController::IsPet(GoodsType::Null));
}

// --- GameExtension ----------------------------------------------------------------------------------

TEST(WorldGameExtension, PassMoneyIsEqualWithinLessThanACent) {
    struct Case {
        float pay, due;
        bool pass;
    };
    // The limit lies just under a cent in either direction: 9.992 against 10 is 0.008 off and
    // passes, 9.99 and 10.01 are a cent off and fail. Rounding to half a cent would wrongly reject
    // the first.
    const Case cases[] = {
        {10.004f, 10.0f, true}, {10.01f, 10.0f, false}, {0.0f, 0.0f, true},   {9.992f, 10.0f, true},
        {9.99f, 10.0f, false},  {10.0f, 10.004f, true}, {-0.005f, 0.0f, true}, {123.45f, 123.45f, true},
    };
    for (const auto& c : cases) EXPECT_EQ(GameExtension::PassMoney(c.pay, c.due), c.pass) << c.pay << " vs " << c.due;
}

TEST(WorldGameExtension, TimerShowsMinutesAndSecondsWithHoursDropped) {
    struct Case {
        float time;
        const char* text;
    };
    // Fractions of a second are cut off, not rounded: 599.99 shows as 09:59. 3725 s are 62 minutes
    // and 5 seconds, and dropping the hour leaves 02:05. NaN and infinity need their own answer,
    // as converting them to an int is undefined in C++.
    const Case cases[] = {
        {59.9f, "00:59"}, {3600.0f, "00:00"}, {125.0f, "02:05"}, {3725.0f, "02:05"}, {0.0f, "00:00"},
        {0.99f, "00:00"}, {599.99f, "09:59"}, {3599.0f, "59:59"}, {7265.5f, "01:05"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00"}, {std::numeric_limits<float>::infinity(), "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameExtension::TimerText(c.time), c.text) << c.time;

    // Created only now because the text conversion needs no engine, while the label does.
    engine::Engine e;
    auto* canvas = engine::Ui::CreateCanvas("canvas");
    auto* text = engine::Ui::Create<engine::Text>("timer", canvas->transform());
    GameExtension::SetTimer(text, 125.0f);
    EXPECT_EQ(text->text(), "02:05");
    GameExtension::SetTimer(nullptr, 1.0f); // nothing to write to: no crash
}

TEST(WorldGameExtension, SetDataItemsReturnsTheSharedEntryLastRowWinning) {
    EXPECT_EQ(GameExtension::SetDataItems(GoodsType::Fish), nullptr) << "no controller yet";

    engine::Engine e;
    auto* go = engine::GameObject::Create("controller");
    // Inactive while the catalogue is handed over, so the controller finds it on waking and does
    // not load the authored file.
    go->SetActive(false);
    auto* gc = go->AddComponent<GameController>();
    auto cat = std::make_shared<DataPriceGoods>();
    // Fish appears twice with different entries, so the pointer comparison below shows that the
    // last row was chosen.
    cat->priceGoods = {MakeRow(GoodsType::Fish, 1.0f), MakeRow(GoodsType::Bone, 2.0f), MakeRow(GoodsType::Fish, 3.0f)};
    gc->dataPriceGoods = cat;
    go->SetActive(true);
    ASSERT_EQ(GameController::ins, gc);
    EXPECT_EQ(gc->dataPriceGoods, cat) << "a catalogue handed in by the scene is kept";

    EXPECT_EQ(GameExtension::SetDataItems(GoodsType::Fish), cat->priceGoods[2].priceMarket);
    EXPECT_EQ(GameExtension::SetDataItems(GoodsType::Null), nullptr);
    EXPECT_EQ(GameExtension::SetDataItems(GoodsType::Pug), nullptr);

    // Every holder sees a price change at once.
    auto rack = GameExtension::SetDataItems(GoodsType::Bone);
    auto tag = GameExtension::SetDataItems(GoodsType::Bone);
    rack->priceCurrent = 2.75f;
    EXPECT_EQ(tag->priceCurrent, 2.75f);
    EXPECT_EQ(cat->priceGoods[1].priceMarket->priceCurrent, 2.75f);

    cat->priceGoods.push_back(MakeRow(GoodsType::Null, 0.0f));
    // Index 3 is the row just added; before that the same lookup gave null.
    EXPECT_EQ(GameExtension::SetDataItems(GoodsType::Null), cat->priceGoods[3].priceMarket)
        << "Null is found only when the catalogue has a row for it";

    engine::Destroy(go);
    // The tick lets the destruction finish. After it the static pointer is null again, and lookups
    // answer null as they did at the start.
    e.Tick(0.01f);
    EXPECT_EQ(GameController::ins, nullptr);
    EXPECT_EQ(GameExtension::SetDataItems(GoodsType::Fish), nullptr);
}

TEST(WorldGameExtension, ControllerReadsTheAuthoredCatalogueWhenTheSceneGivesNone) {
    engine::Engine e;
    // Created active, so the controller wakes inside AddComponent and has its catalogue by the
    // next line.
    auto* gc = engine::GameObject::Create("controller")->AddComponent<GameController>();
    ASSERT_TRUE(gc->dataPriceGoods);
    // One row for each type except Null, which makes 53.
    EXPECT_EQ(gc->dataPriceGoods->priceGoods.size(), std::size_t(kGoodsTypeCount - 1));
    auto capybara = GameExtension::SetDataItems(GoodsType::Capybara);
    ASSERT_TRUE(capybara);
    EXPECT_EQ(capybara->typeShelves, TypeShelves::Cage);
}

TEST(WorldGameExtension, WayHomeIsOnOneOfTheTwoStreetEnds) {
    // A fixed seed makes the run repeatable, so the counts below cannot fail by chance from one
    // run to the next.
    engine::Random::InitState(7);
    int north = 0, south = 0;
    for (int i = 0; i < 400; ++i) {
        engine::Vector3 p = GameExtension::PointNpcGoHome();
        EXPECT_GE(p.x, -18.0f);
        EXPECT_LE(p.x, -9.0f);
        EXPECT_EQ(p.y, -0.15f);
        ASSERT_TRUE(p.z == 30.0f || p.z == -20.0f) << p.z;
        (p.z == 30.0f ? north : south)++;
    }
    // An even draw gives about 200 of 400 to each end; asking for more than 120 leaves a wide
    // margin and still catches a lopsided choice.
    EXPECT_GT(north, 120);
    EXPECT_GT(south, 120);

    // The side is drawn first, then x: the same seed gives the same draws in that order.
    engine::Random::InitState(99);
    // Repeats the two draws by hand from the same seed. Drawing x first would use up the numbers
    // in another order and give a different point.
    int side = engine::Random::Range(0, 2);
    float x = engine::Random::Range(-18.0f, -9.0f);
    engine::Random::InitState(99);
    engine::Vector3 p = GameExtension::PointNpcGoHome();
    EXPECT_EQ(p.x, x);
    // Range(0, 2) on whole numbers yields 0 or 1; 1 is the end at z 30 and 0 the one at z -20.
    EXPECT_EQ(p.z, side == 1 ? 30.0f : -20.0f);
}

TEST(WorldGameExtension, DoScaleObjPulsesForEverBetweenStartAndEnd) {
    engine::Engine e;
    auto* badge = engine::GameObject::Create("badge");
    // A scale outside the range of the pulse, so the jump to 1.0 can be seen before any tick.
    badge->transform()->SetLocalScale(engine::Vector3(3.0f));
    auto tween = GameExtension::DoScaleObj(badge->transform(), 1.0f, 1.2f, 0.5f);
    EXPECT_EQ(badge->transform()->localScale(), engine::Vector3(1.0f)) << "jumps to the start at once";

    // Set beyond any possible scale on the opposite side, so the first sample replaces both.
    float lo = 10.0f, hi = 0.0f;
    for (int i = 0; i < 240; ++i) { // 4 s: several loops there and back
        e.Tick(1.0f / 60.0f);
        engine::Vector3 s = badge->transform()->localScale();
        EXPECT_FLOAT_EQ(s.x, s.y);
        EXPECT_FLOAT_EQ(s.x, s.z);
        lo = std::min(lo, s.x);
        hi = std::max(hi, s.x);
    }
    // One way takes 30 frames over a span of 0.2, about 0.007 a frame. The turning points may fall
    // between two frames, but stay well within the tolerance.
    EXPECT_NEAR(lo, 1.0f, 0.02f);
    EXPECT_NEAR(hi, 1.2f, 0.02f);
    EXPECT_TRUE(tween.IsActive()) << "never completes";
    // Linear: a quarter of the way in time is a quarter of the way in scale.
    auto* other = engine::GameObject::Create("other");
    GameExtension::DoScaleObj(other->transform(), 0.0f, 1.0f, 1.0f);
    // 15 frames are a quarter of the one-second run, so a linear tween stands at 0.25. A curve
    // that starts slowly would still be clearly below that.
    for (int i = 0; i < 15; ++i) e.Tick(1.0f / 60.0f);
    EXPECT_NEAR(other->transform()->localScale().x, 0.25f, 0.02f);

    // Without a transform there is nothing to scale, and the caller gets back a tween that is not
    // active.
    EXPECT_FALSE(GameExtension::DoScaleObj(nullptr, 1.0f, 2.0f, 1.0f).IsActive());
}
