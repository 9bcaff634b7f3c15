// The game scene as it ships, started on a store someone has tampered with: every stored value
// the game cannot use as it is gets a log line, is kept aside once, and whatever else was saved
// still loads.
#include "engine/Harness.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "game/services/SplashScene.h"
#include "game/world/Box.h"
#include "game/world/DataInGame.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GameController.h"
#include "game/world/PanelShop.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Tovanix;
using engine::PlayerPrefs;
using engine::PrefValue;
using Json = nlohmann::ordered_json;

// Each test drives the shipping game scene through a harness held in h and then looks at three
// things: the lines the log hook collected, the keys in PlayerPrefs and the live game objects. The
// large table test refills a new harness from one recorded first run, spoils a single key, starts
// the scene and checks the outcome, then restarts to see that it lasts. The later tests change a
// store or a scene that is already running and restart it. h has to hold a harness before Start or
// Restart is called, and lines is cleared wherever a count must cover one start only.
class StoreTamper : public ::testing::Test {
protected:
    // The hook gets a raw pointer to this fixture, so it must be taken out again before the
    // fixture is gone. The clock is pinned to one civil time, which keeps the real date out of
    // what the game does and saves.
    StoreTamper() {
        scenes::RegisterAll();
        engine::Log::SetStderrEnabled(false);
        engine::Log::SetHook(&Hook, this);
        engine::WallClock::SetSource(
            std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0));
    }
    // The harness goes first, while the hook and the fixed clock are still in place, so whatever
    // is logged during its teardown still finds a live fixture.
    ~StoreTamper() override {
        h.reset();
        engine::WallClock::SetSource(nullptr);
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // Only warnings and worse are kept in lines, but onLine is handed every line the hook
    // receives, whatever its level. The kill test needs that to act in the middle of a start.
    static void Hook(engine::LogLevel level, std::string_view m, void* self) {
        auto* t = static_cast<StoreTamper*>(self);
        if (level >= engine::LogLevel::Warning) t->lines.push_back({level, std::string(m)});
        if (t->onLine) t->onLine(m);
    }

    // Needs a harness in h. The first-run test makes these two calls itself, because it has to
    // change the pool after the load and before the first frame.
    void Start() {
        h->Load(SplashScene::kGameScene);
        h->Frames(2);
    }
    void Restart() {
        h->Restart();
        Start();
    }

    // The store of a first run whose fixtures have had their first timed save.
    static const std::vector<engine::PrefEntry>& FirstRun() {
        // Built once, on the first call, in a harness of its own that is gone when the lambda
        // returns. What stays is a plain list of keys and typed values that each case can write
        // back without playing a first run again.
        static const std::vector<engine::PrefEntry> saved = [] {
            engine::Harness first;
            first.Load(SplashScene::kGameScene);
            first.Seconds(2.5);
            return PlayerPrefs::KeysForDump();
        }();
        return saved;
    }
    // Each value goes back through the setter of its own type. The type is part of what is tested:
    // an int under a key that normally holds a float is a case of its own in the table.
    static void Put(const std::string& key, const PrefValue& v) {
        if (auto* i = std::get_if<int>(&v)) PlayerPrefs::SetInt(key, *i);
        else if (auto* f = std::get_if<float>(&v)) PlayerPrefs::SetFloat(key, *f);
        else PlayerPrefs::SetString(key, std::get<std::string>(v));
    }
    // Returns a parsed copy, so a case can spoil it without touching the recorded first run. A
    // missing key fails the test but does not stop it, and the caller goes on with a null
    // document.
    static Json Saved(const std::string& key) {
        for (const auto& e : FirstRun())
            if (e.key == key) return Json::parse(std::get<std::string>(e.value));
        ADD_FAILURE() << "the first run saved no " << key;
        return {};
    }

    static std::vector<std::string> AsideKeys(const std::string& key) {
        std::vector<std::string> found;
        // Searching backwards from position 0 can match only at the start of the key, which makes
        // this a prefix test. Whatever follows the marker is left open.
        for (const auto& e : PlayerPrefs::KeysForDump())
            if (e.key.rfind(key + "_Unreadable_", 0) == 0) found.push_back(e.key);
        return found;
    }
    // Counts lines, not occurrences: a line that holds the part twice counts once. Since lines
    // holds nothing below a warning, a lower least finds no more.
    int Logged(std::string_view part, engine::LogLevel least = engine::LogLevel::Warning) const {
        int n = 0;
        for (const auto& [level, text] : lines)
            if (level >= least && text.find(part) != std::string::npos) ++n;
        return n;
    }
    std::string AllLines() const {
        std::string all;
        for (const auto& l : lines) all += "\n  " + l.second;
        return all;
    }

    static GameController& gc() { return *GameController::ins; }
    static DataInGame& data() { return *DataInGame::ins; }
    static Rack& RackAt(std::size_t fixture, std::size_t rack) {
        return *gc().listShelves.at(fixture)->listRack.at(rack).Get();
    }
    template <class T>
    static T Stored(const std::string& key) {
        // A value that does not parse is a failure that lets the test run on, with a default T for
        // the caller's own checks.
        auto r = engine::JsonUtility::FromJson<T>(PlayerPrefs::GetString(key, ""));
        EXPECT_TRUE(r.has_value()) << key;
        return r ? *r : T{};
    }

    std::optional<engine::Harness> h;
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    // Called inside the logging call itself. A test that sets it with references to its own locals
    // must clear it before they go out of scope.
    std::function<void(std::string_view)> onLine;
};

std::string Text(const Json& j) { return j.dump(4); }

// Bit for bit, so a NaN kept aside is the NaN that was stored.
bool Same(const std::optional<PrefValue>& a, const std::optional<PrefValue>& b) {
    // Two absent values do not count as the same, so a lost copy cannot pass by matching a lost
    // original. A different stored type fails too: int 1 is not float 1.
    if (!a || !b || a->index() != b->index()) return false;
    if (auto* f = std::get_if<float>(&*a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(*b));
    return *a == *b;
}

struct Tamper {
    const char* what;
    const char* key;                 // the key given a bad value
    std::function<void()> write;     // puts it into the first run's store
    const char* logged;              // part of the line that says what happened (warning or worse)
    int aside;                       // keys kept aside for `key`
    std::function<void()> loaded;    // what the game goes on with, at this start and the next
};

TEST_F(StoreTamper, EachBadValueIsLoggedKeptAsideOnceAndTheRestLoads) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    auto shelvesWith = [](const char* pointer, Json value) {
        // The pointer and the value are captured by copy because the inner function runs later,
        // from the case loop, when this call's parameters no longer exist.
        return [pointer, value] {
            Json j = Saved("SaveDataShelves");
            // "/dataShelves/0/dataRacks/0/quantityMax" walks to the first rack of the first
            // fixture. This operator adds a member that is not there instead of failing, so a
            // misspelt path would leave the real field as it was.
            j[Json::json_pointer(pointer)] = value;
            PlayerPrefs::SetString("SaveDataShelves", Text(j));
        };
    };
    // The type is a plain int so that a case can store 9999, which is no catalogue entry. A price
    // of 3e38 still fits in a float, whose limit is about 3.4e38, but ten of them add up to 3e39,
    // which does not.
    auto unpaid = [](std::vector<std::pair<int, double>> items) {
        return [items] {
            Json list = Json::array();
            for (auto [type, price] : items) list.push_back({{"goodsType", type}, {"price", price}});
            PlayerPrefs::SetString("SaveProductPurchased", Text(Json{{"dataProducts", list}}));
        };
    };
    // Takes the fixtures first and the boxes second. A case that spoils one list expects the other
    // one whole: floor(0, 1) for lost fixtures, floor(2, 0) for a lost box.
    auto floor = [](std::size_t shelves, std::size_t boxes) {
        return [shelves, boxes] {
            EXPECT_EQ(gc().listShelves.size(), shelves);
            EXPECT_EQ(gc().listBox.size(), boxes);
        };
    };
    // The recorded first run holds 300. With unpaid prices of 2.5 and -1e6, only the first is
    // credited, giving 302.5. The check runs again after the restart, so a credit paid twice would
    // show as 305.
    auto money = [](float m) { return [m] { EXPECT_FLOAT_EQ(gc().moneyCurrent, m); }; };
    auto energy = [](int e) { return [e] { EXPECT_EQ(gc().energyCurrent, e); }; };
    const int bone = int(GoodsType::Bone);

    const Tamper cases[] = {
        // Only an absent fixture list is a first run.
        {"fixtures as empty text", "SaveDataShelves", [] { PlayerPrefs::SetString("SaveDataShelves", ""); },
         "holds empty text", 0, floor(0, 1)},
        {"fixtures as an int", "SaveDataShelves", [] { PlayerPrefs::SetInt("SaveDataShelves", 7); },
         "holds an int (7)", 1, floor(0, 1)},
        {"boxes as garbage", "SaveDataBox", [] { PlayerPrefs::SetString("SaveDataBox", "\x01garbage{"); },
         "\"SaveDataBox\" cannot be read", 1, floor(2, 0)},
        {"prices as an int", "SavePriceCurrent", [] { PlayerPrefs::SetInt("SavePriceCurrent", 1); },
         "\"SavePriceCurrent\" cannot be read", 1,
         [] {
             EXPECT_EQ(data().dataPriceCurrent.priceCurrents.size(), gc().dataPriceGoods->priceGoods.size());
         }},
        // Paid orders, unpaid goods, the day report and the orderable goods go aside like the rest.
        {"delivery queue cut short", DeliveryTime::kQueueKey,
         [] { PlayerPrefs::SetString(DeliveryTime::kQueueKey, "{\"itemsPurchaseds\": [ {"); },
         "delivery queue cannot be read", 1, [] { EXPECT_TRUE(DeliveryTime::ins->itemsPurchased.itemsPurchaseds.empty()); }},
        {"one paid order of two unreadable", DeliveryTime::kQueueKey,
         [bone] {
             // The two orders differ only in energy, the number 2 against the text "2". The first
             // must survive on its own while the list as it was stored goes aside.
             Json q = {{"itemsPurchaseds",
                        {{{"goodsType", bone}, {"timeDelivery", 30.0}, {"energy", 2}},
                         {{"goodsType", bone}, {"timeDelivery", 30.0}, {"energy", "2"}}}}};
             PlayerPrefs::SetString(DeliveryTime::kQueueKey, Text(q));
         },
         "1 record(s) cannot be read whole", 1,
         [] { EXPECT_EQ(DeliveryTime::ins->itemsPurchased.itemsPurchaseds.size(), 1u); }},
        {"unpaid goods as an array", "SaveProductPurchased",
         [] { PlayerPrefs::SetString("SaveProductPurchased", "[1, 2]"); },
         "\"SaveProductPurchased\" cannot be read", 1,
         [] {
             // The list is lost but the wallet is not: money stays at the first run's 300, and the
             // key is written again as a readable, empty list.
             EXPECT_FLOAT_EQ(gc().moneyCurrent, 300.0f);
             EXPECT_TRUE(Stored<ListDataProductPurchased>("SaveProductPurchased").dataProducts.empty());
         }},
        {"day report cut short", "SaveDataEndDay", [] { PlayerPrefs::SetString("SaveDataEndDay", "{\"income\": 12"); },
         "day report cannot be read", 1, [] { EXPECT_FLOAT_EQ(gc().dataEndDay.income, 0.0f); }},
        {"orderable goods cut short", PanelShop::kSaveKey, [] { PlayerPrefs::SetString(PanelShop::kSaveKey, "{oops"); },
         "orderable goods cannot be read", 1,
         [] {
             // The fallback is compared with what the first run saved, so the expected goods are
             // not spelled out here.
             auto saved = engine::JsonUtility::FromJson<DataSaveGoodsInLicenses>(Text(Saved(PanelShop::kSaveKey)));
             ASSERT_TRUE(saved.has_value());
             EXPECT_EQ(PanelShop::ins->dataSaveGoodsInLicenses.listLicensesProduct, saved->listLicensesProduct);
         }},
        // A record that cannot be read whole is left out whole, never half read and saved again.
        {"a cage's count as text", "SaveDataShelves", shelvesWith("/dataShelves/0/dataRacks/0/quantityCurrent", "1"),
         "'dataShelves[0].dataRacks[0].quantityCurrent' expects", 1,
         [] {
             // One bad count in a rack drops the whole fixture around it. The one left keeps its
             // own index 2, and sumIndexShelves stays 2 as well; it does not fall to the number of
             // fixtures still there.
             ASSERT_EQ(gc().listShelves.size(), 1u);
             EXPECT_EQ(gc().listShelves[0]->dataShelves->index, 2);
             EXPECT_EQ(data().dataControlerShelves.sumIndexShelves, 2);
         }},
        {"a box's count as text", "SaveDataBox",
         [] {
             Json j = Saved("SaveDataBox");
             j["dataBoxes"][0]["quantityCurrent"] = "0";
             PlayerPrefs::SetString("SaveDataBox", Text(j));
         },
         "'dataBoxes[0].quantityCurrent' expects", 1, floor(2, 0)},
        {"day report income as text", "SaveDataEndDay",
         [] { PlayerPrefs::SetString("SaveDataEndDay", "{\"satisfiedCustomers\": 3, \"income\": \"12\"}"); },
         "day report cannot be read", 1, [] { EXPECT_EQ(gc().dataEndDay.satisfiedCustomers, 0); }},
        // A wallet reads a number of the other kind by value; anything else is never zeroed in silence.
        {"money as an int", "SaveMoney", [] { PlayerPrefs::SetInt("SaveMoney", 5000); }, "stored as an int", 0,
         money(5000.0f)},
        {"money as text", "SaveMoney", [] { PlayerPrefs::SetString("SaveMoney", "5000"); },
         "wallet's \"SaveMoney\" cannot be read", 1, money(0.0f)},
        {"money NaN", "SaveMoney", [kNaN] { PlayerPrefs::SetFloat("SaveMoney", kNaN); },
         "wallet's \"SaveMoney\" cannot be read", 1, money(0.0f)},
        {"money infinite", "SaveMoney", [kInf] { PlayerPrefs::SetFloat("SaveMoney", kInf); },
         "wallet's \"SaveMoney\" cannot be read", 1, money(0.0f)},
        {"money below 0", "SaveMoney", [] { PlayerPrefs::SetFloat("SaveMoney", -50.0f); },
         "wallet's \"SaveMoney\" cannot be read", 1, money(0.0f)},
        {"energy as a float", "SaveEnergy", [] { PlayerPrefs::SetFloat("SaveEnergy", 50.0f); }, "stored as a float", 0,
         energy(50)},
        {"energy with a fraction", "SaveEnergy", [] { PlayerPrefs::SetFloat("SaveEnergy", 50.5f); }, "energy is whole", 1,
         energy(50)},
        {"energy as text", "SaveEnergy", [] { PlayerPrefs::SetString("SaveEnergy", "50"); },
         "wallet's \"SaveEnergy\" cannot be read", 1, energy(0)},
        {"energy below 0", "SaveEnergy", [] { PlayerPrefs::SetInt("SaveEnergy", -5); },
         "wallet's \"SaveEnergy\" cannot be read", 1, energy(0)},
        // An unpaid price outside 0 to ten times its market price is not credited.
        {"an unpaid price of -1e6", "SaveProductPurchased", unpaid({{bone, 2.5}, {bone, -1e6}}), "is outside 0 to", 1,
         money(302.5f)},
        {"ten unpaid prices of 3e38", "SaveProductPurchased", unpaid(std::vector<std::pair<int, double>>(10, {bone, 3e38})),
         "is outside 0 to", 1, money(300.0f)},
        {"an unpaid type with no catalogue row", "SaveProductPurchased", unpaid({{9999, 1.0}}), "no catalogue entry", 1,
         money(300.0f)},
        // Sizes are fitted to the rack's slots, with one line per record.
        {"a cage sized 2147483647", "SaveDataShelves", shelvesWith("/dataShelves/0/dataRacks/0/quantityMax", 2147483647),
         "does not fit the rack's 1 slot(s)", 1,
         [] {
             Rack& cage = RackAt(0, 0);
             EXPECT_EQ(cage.dataRack->goodsType, GoodsType::Capybara);
             // The stored maximum of 2147483647 comes down to the one slot the cage has, while the
             // count of 1 already fits and is kept. The object list must follow the slots, not the
             // stored number.
             EXPECT_EQ(cage.dataRack->quantityMax, 1);
             EXPECT_EQ(cage.dataRack->quantityCurrent, 1);
             ASSERT_EQ(cage.listGoodsObj.size(), 1u);
             EXPECT_NE(cage.listGoodsObj[0].Get(), nullptr) << "the capybara is still in its cage";
         }},
        {"an empty rack sized 100000", "SaveDataShelves", shelvesWith("/dataShelves/1/dataRacks/0/quantityMax", 100000),
         "does not fit the rack's 0 slot(s)", 1,
         [] {
             EXPECT_TRUE(RackAt(1, 0).IsEmpty());
             // This rack has no slots at this point, so 100000 is fitted to 0 and not to some
             // smallest size such as 1.
             EXPECT_EQ(RackAt(1, 0).dataRack->quantityMax, 0);
             EXPECT_TRUE(RackAt(1, 0).listGoodsObj.empty());
         }},
    };

    // Called while h is still empty. Otherwise the first call would come inside the loop, and the
    // first run's harness would live alongside the one under test, with both using the same static
    // PlayerPrefs.
    FirstRun();
    for (const Tamper& c : cases) {
        SCOPED_TRACE(c.what);
        h.reset();
        h.emplace();
        // The good values go in before the case writes its bad one; the other way round, the bad
        // value would be overwritten.
        for (const auto& e : FirstRun()) Put(e.key, e.value);
        c.write();
        // Read before the start, because loading replaces the value under this key with one the
        // game can use.
        const std::optional<PrefValue> bad = PlayerPrefs::GetRaw(c.key);
        PlayerPrefs::Save();
        lines.clear();

        Start();
        EXPECT_EQ(Logged(c.logged), 1) << AllLines();
        EXPECT_LE(lines.size(), 4u) << "a few lines, not one per slot or record:" << AllLines();
        std::vector<std::string> aside = AsideKeys(c.key);
        // A wrong count ends the whole test here, remaining cases included, since the next step
        // indexes the first key found.
        ASSERT_EQ(aside.size(), std::size_t(c.aside)) << AllLines();
        if (c.aside) {
            EXPECT_TRUE(Same(PlayerPrefs::GetRaw(aside[0]), bad)) << "the value as it was stored";
        }
        c.loaded();

        // The key now holds what loaded: the next start reads it as it is and sets nothing aside.
        lines.clear();
        Restart();
        EXPECT_EQ(AsideKeys(c.key).size(), std::size_t(c.aside));
        // Searches for the key's name, not the case's expected text, so a different complaint
        // about the same key fails as well.
        EXPECT_EQ(Logged(c.key), 0) << AllLines();
        c.loaded();
    }
}

TEST_F(StoreTamper, AMegabyteOfGarbageIsSetAsideOnceOverFiveStarts) {
    h.emplace();
    Start();
    const std::string garbage(1 << 20, '#');
    PlayerPrefs::SetString("SaveDataBox", garbage);
    for (int i = 0; i < 5; ++i) Restart();
    ASSERT_EQ(AsideKeys("SaveDataBox").size(), 1u);
    EXPECT_EQ(PlayerPrefs::GetString(AsideKeys("SaveDataBox")[0]), garbage);
    std::size_t bytes = 0;
    for (const auto& e : PlayerPrefs::KeysForDump())
        if (auto* s = std::get_if<std::string>(&e.value)) bytes += s->size();
    // The garbage is 1048576 bytes and the allowance for the rest is 262144. A second copy would
    // bring the total to at least 2097152, well over the limit of 1310720.
    EXPECT_LT(bytes, garbage.size() + (256u << 10));
    EXPECT_EQ(gc().listShelves.size(), 2u);
}

// The start-up credit and the emptied unpaid list reach the disk in one flush. The store is copied
// as a kill would leave it at the moment the credit is made, and started from that copy.
TEST_F(StoreTamper, AKillDuringTheUnpaidCreditPaysOnce) {
    namespace fs = std::filesystem;
    h.emplace();
    Start();
    for (float price : {2.5f, 3.0f, 4.5f}) data().AddDataProductPurchased(GoodsType::Bone, price);
    // The process id keeps test processes running at the same time out of each other's directory,
    // and a leftover from an earlier process with that id is removed first.
    const fs::path killed = fs::temp_directory_path() / ("petshop-killed-" + std::to_string(::getpid()));
    fs::remove_all(killed);
    fs::create_directories(killed);
    bool copied = false;
    onLine = [&](std::string_view m) {
        // Only the first matching line triggers the copy; a later one would replace the moment of
        // the credit with a later state.
        if (copied || m.find("are paid for") == std::string_view::npos) return;
        // With SQLite's write-ahead log, committed changes can still sit in the -wal file, so the
        // main file alone may be out of date. Either file is skipped if it does not exist.
        for (const char* name : {"prefs.db", "prefs.db-wal"})
            if (fs::exists(h->dataDir() / name)) fs::copy_file(h->dataDir() / name, killed / name);
        copied = true;
    };
    Restart();
    onLine = nullptr;
    ASSERT_TRUE(copied);
    // 300 from the first run plus 2.5, 3 and 4.5.
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 310.0f);

    h.reset();
    h.emplace(engine::Harness::Options{.dataDir = killed});
    Start();
    // A copy from before the flush holds 300 and the full list, one from after it 310 and an empty
    // list, and both come to 310. Money saved without the emptied list would give 320, the emptied
    // list without the money 300.
    EXPECT_FLOAT_EQ(gc().moneyCurrent, 310.0f) << "paid once, whichever side of the kill";
    EXPECT_TRUE(Stored<ListDataProductPurchased>("SaveProductPurchased").dataProducts.empty());
    // The harness is using this directory, so it goes before the directory does.
    h.reset();
    fs::remove_all(killed);
}

// A catalogue that cannot give the starter box leaves the first run for a start that can: nothing
// of the floor is stored, and the next start lays out the whole of it.
TEST_F(StoreTamper, AFirstRunWithoutTheStarterBoxWaitsForOne) {
    h.emplace();
    h->Load(SplashScene::kGameScene);
    // The load has already made the pool, but the floor is laid out during the frames that follow,
    // so the starter box goes missing just in time.
    PoolingObj::ins->listBoxPref.clear();
    lines.clear();
    h->Frames(2);
    EXPECT_EQ(Logged("first-run floor waits", engine::LogLevel::Error), 1) << AllLines();
    EXPECT_TRUE(gc().listShelves.empty());
    EXPECT_TRUE(gc().listBox.empty());
    // As long as FirstRun waits for its timed save, so a floor that was going to be stored would
    // be in the store by now.
    h->Seconds(2.5);
    EXPECT_FALSE(PlayerPrefs::HasKey("SaveDataShelves"));

    Restart();
    EXPECT_EQ(gc().listShelves.size(), 2u);
    ASSERT_EQ(gc().listBox.size(), 1u);
    EXPECT_EQ(gc().listBox[0]->dataBox->goodsType, GoodsType::Capybara);
    EXPECT_EQ(Stored<DataControlerShelves>("SaveDataShelves").dataShelves.size(), 2u);
    EXPECT_EQ(Stored<DataControllerBox>("SaveDataBox").dataBoxes.size(), 1u);
}

} // namespace
