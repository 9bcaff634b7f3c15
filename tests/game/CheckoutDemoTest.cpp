// The checkout demo played headless: the store open on freshly stocked racks and the scripted
// player serving every customer through the counter's view, its panels and their buttons. What
// it books must add up, and nobody may be left standing.
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/WallClock.h"
#include "engine/ui/UiTest.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/Rack.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Tovanix;

constexpr const char* kScene = "CheckoutDemo";
constexpr double kSeconds = 150.0;  // played on the harness's fixed seed
constexpr double kStuckSeconds = 60.0; // longer than any customer waits its turn

struct Line {
    engine::LogLevel level;
    std::string text;
};

class CheckoutDemo : public ::testing::Test {
protected:
    // Registers the game's scenes, keeps each log line for the checks and pins the wall clock, so
    // the result does not depend on when the test is run.
    CheckoutDemo() {
        scenes::RegisterAll();
        engine::Log::SetStderrEnabled(false);
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                static_cast<CheckoutDemo*>(self)->lines.push_back({level, std::string(m)});
            },
            this);
        engine::WallClock::SetSource(
            std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0));
    }
    // The clock source and the log hook are global and would outlive the test. The hook holds a
    // pointer to this object, and `lines` is destroyed before the harness, so it has to be cleared
    // here.
    ~CheckoutDemo() override {
        engine::WallClock::SetSource(nullptr);
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // The pointers lead into `lines` and hold only until the next line is logged, since a growing
    // vector may move its elements. Use them before running more frames.
    std::vector<const Line*> Matching(std::string_view part, engine::LogLevel atLeast = engine::LogLevel::Info) const {
        std::vector<const Line*> out;
        for (const Line& l : lines)
            if (l.level >= atLeast && l.text.find(part) != std::string::npos) out.push_back(&l);
        return out;
    }

    engine::Harness h;
    std::vector<Line> lines;
};

// One sale as read from its log line; a card sale has no change.
struct Sale {
    float total = 0.0f;
    bool cash = false;
    float change = 0.0f;
};

// A customer's visit makes progress when it moves or changes what it is doing.
struct Watch {
    engine::Vector3 mark{0.0f};
    std::string state;
    double since = 0.0;
};

// Joins what a customer is doing into one string, so any difference counts as progress. A customer
// standing still still progresses when its place in the queue changes or the number of goods it
// carries does.
std::string StateOf(const NPC& n) {
    return engine::Str(n.isMove, n.isGoPay, n.isGoHome, n.idQueuing, n.listGoodsObj.size(), n.sumGoodsType);
}

TEST_F(CheckoutDemo, ServesEveryCustomerAndBooksExactlyWhatEachSaleTotals) {
    h.Load(kScene);
    h.Frames(2);
    GameController* gc = GameController::ins;
    ASSERT_NE(gc, nullptr);
    ASSERT_NE(CheckOut::ins, nullptr);
    EXPECT_EQ(gc->statusStore, 1) << "the store is open";
    ASSERT_GE(gc->listShelves.size(), 5u) << "the demo's fixtures stand";
    // Racks without goods, marked by the Null type, are left out; the others must start full.
    for (const auto& rack : gc->listRack)
        if (rack && rack->dataRack && rack->dataRack->goodsType != GoodsType::Null) {
            EXPECT_EQ(rack->dataRack->quantityCurrent, rack->dataRack->quantityMax) << rack->name() << " is full";
        }
    const float start = gc->moneyCurrent;

    std::map<const NPC*, Watch> watched;
    std::vector<std::string> stuck;
    // The game is played in steps of one second, and each customer is looked at after each step.
    for (double t = 0.0; t < kSeconds; t += 1.0) {
        h.Seconds(1.0);
        const double now = engine::Time::time();
        for (NPC* n : engine::FindObjectsOfType<NPC>()) {
            if (n->isPedestrian) continue;
            // Does nothing for a customer already being watched; `fresh` is true only at the first
            // sighting, which starts its clock.
            auto [it, fresh] = watched.try_emplace(n, Watch{n->transform()->position(), StateOf(*n), now});
            Watch& w = it->second;
            const engine::Vector3 p = n->transform()->position();
            // The distance is measured from the place of the last progress, not from the previous
            // second, so slow steps add up: 0.1 a second passes the 0.3 mark after a few seconds.
            if (fresh || glm::length(p - w.mark) > 0.3f || StateOf(*n) != w.state) {
                w = {p, StateOf(*n), now};
            } else if (now - w.since > kStuckSeconds) {
                stuck.push_back(engine::Str(n->name(), " at ", p.x, ", ", p.z, " since ", w.since, " s"));
                // Restarting the clock makes a customer that never moves again appear about once a
                // minute, not once for each further second.
                w.since = now;
            }
        }
        // Gone back to the pool: the next visit of that body starts a new watch.
        std::erase_if(watched, [](const auto& e) { return !e.first->gameObject()->activeInHierarchy(); });
    }
    // front() is evaluated only if the check fails, when the list has an entry.
    EXPECT_TRUE(stuck.empty()) << stuck.front();

    // The groups are the total, the way of paying and the change. For example, "sale 3: 2 items,
    // total $12.50, cash, change $7.50" becomes a Sale of 12.5, true and 7.5.
    const std::regex sale(R"(sale \d+: .* total \$([0-9]+\.[0-9]{2}), (cash|card), change \$([0-9]+\.[0-9]{2}))");
    std::vector<Sale> sales;
    for (const Line* l : Matching("checkout demo: sale ")) {
        std::smatch m;
        // A sale line in another form fails the test here, as skipping it would only show later as
        // a wrong sum.
        ASSERT_TRUE(std::regex_search(l->text, m, sale)) << l->text;
        sales.push_back({std::stof(m[1]), m[2] == "cash", std::stof(m[3])});
    }
    ASSERT_GE(sales.size(), 4u) << "several customers served";
    bool cash = false, card = false;
    // The sum is kept twice: as a float for the income check and in whole cents for the wallet.
    // Rounding each total by itself, 12.35 to 1235, keeps float errors from piling up over many
    // sales.
    float expected = start;
    long long expectedCents = std::llround(double(start) * 100.0);
    for (const Sale& s : sales) {
        expected += s.total;
        expectedCents += std::llround(double(s.total) * 100.0); // the wallet keeps whole cents
        (s.cash ? cash : card) = true;
        if (!s.cash) {
            EXPECT_EQ(s.change, 0.0f);
        }
    }
    EXPECT_TRUE(cash && card) << "both panels used";
    EXPECT_EQ(std::llround(double(gc->moneyCurrent) * 100.0), expectedCents)
        << "the wallet grew by the sales' totals and nothing else";
    EXPECT_EQ(gc->dataEndDay.satisfiedCustomers, int(sales.size()));
    // `expected` began at the wallet's opening amount, so that is taken off again to leave the
    // sales alone.
    EXPECT_FLOAT_EQ(gc->dataEndDay.income, expected - start);

    EXPECT_EQ(Matching("checkout demo: a wrong amount on purpose").size(), 1u) << "one payment refused";
    EXPECT_TRUE(Matching("checkout demo: ", engine::LogLevel::Warning).empty())
        << Matching("checkout demo: ", engine::LogLevel::Warning).front()->text;
    EXPECT_TRUE(Matching("", engine::LogLevel::Error).empty()) << Matching("", engine::LogLevel::Error).front()->text;

    // What is still unpaid is what the customers who have not paid yet carry. A customer that
    // has paid holds its slot a moment longer, out of the queue's count.
    std::size_t carried = 0;
    const auto& slots = CheckOut::ins->listSlotsNPC;
    for (NPC* n : engine::FindObjectsOfType<NPC>()) {
        const bool inSlot = std::any_of(slots.begin(), slots.end(), [n](const auto& s) { return s.Get() == n; });
        // Going home means paid, and so does standing in a slot with a queue number below 0. With
        // one customer leaving with 2 goods, one in a slot at -1 with 1 and one queuing with 3,
        // only the last counts and `carried` is 3.
        const bool paid = n->isGoHome || (inSlot && n->idQueuing < 0);
        if (!n->isPedestrian && !paid) carried += n->listGoodsObj.size();
    }
    EXPECT_EQ(DataInGame::ins->dataProductPurchased.dataProducts.size(), carried);
}

TEST_F(CheckoutDemo, LeavesAPlayersStoreAloneAndSaysSoOnScreen) {
    const std::string shelves = R"({"sumIndexShelves": 0, "dataShelves": []})";
    // Plays a player's own save: money and a fixture list, but no CheckoutDemoStore key. It has to
    // be stored before the load, as the demo decides while starting.
    engine::PlayerPrefs::SetFloat("SaveMoney", 123.0f);
    engine::PlayerPrefs::SetString("SaveDataShelves", shelves);
    engine::PlayerPrefs::Save();
    h.Load(kScene);
    h.Seconds(2.0);
    EXPECT_EQ(GameController::ins, nullptr) << "no store was built";
    // Compared character by character, so even writing the same data back in another layout would
    // fail.
    EXPECT_EQ(engine::PlayerPrefs::GetString("SaveDataShelves"), shelves);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("SaveMoney"), 123.0f);
    // A refusal must not leave this key behind in the player's data either.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("CheckoutDemoStore"));
    engine::GameObject* message = engine::UiTest::FindAny("Refusal/Message");
    ASSERT_NE(message, nullptr);
    // Finding the message is not enough: it and all its parents must be switched on for the player
    // to see it.
    EXPECT_TRUE(message->activeInHierarchy());
    EXPECT_EQ(Matching("checkout demo: this data directory holds", engine::LogLevel::Error).size(), 1u);
}

} // namespace
