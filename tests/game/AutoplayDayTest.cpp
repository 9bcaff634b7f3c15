// The scripted player's whole game day from a save just past the tutorial: it has to reach every
// chore by taps and aim alone, the day's books have to balance, and a seed has to give the same
// game twice.
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/WallClock.h"
#include "game/services/SplashScene.h"
#include "game/ui/AutoPlayer.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "engine/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/world/GameController.h"
#include "game/world/Garbage.h"
#include "game/world/InforNewDay.h"
#include "scenes/Scenes.h"
#include "tests/game/ServicesTestSupport.h"

#include "game/world/StoreAudit.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Tovanix::AutoPlayer;
using Tovanix::GameController;
using Tovanix::InforNewDay;

class AutoplayDay : public ::testing::Test {
protected:
    AutoplayDay() {
        scenes::RegisterAll();
        engine::Log::SetStderrEnabled(false);
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                if (level >= engine::LogLevel::Error) static_cast<AutoplayDay*>(self)->errors.emplace_back(m);
            },
            this);
        engine::WallClock::SetSource(
            std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0));
    }
    ~AutoplayDay() override {
        h.reset();
        services_test::ResetServices();
        engine::WallClock::SetSource(nullptr);
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }

    // A fresh store whose tutorial and licence hint are behind it, on the morning of its second day.
    AutoPlayer* StartPastTutorial(std::uint32_t seed, bool withPlayer = true) {
        h.reset();
        services_test::ResetServices();
        engine::Harness::Options options;
        options.seed = seed;
        h = std::make_unique<engine::Harness>(options);
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("SaveNumberTut", Tovanix::Tutorial::kLastStep);
        engine::PlayerPrefs::SetInt("SaveIndexNewDay", 1);
        // The played scene, or the bare store.
        h->Load(withPlayer ? "Autoplay" : SplashScene::kGameScene);
        h->Frames(2);
        return withPlayer ? AutoPlayer::ins : nullptr;
    }
    // On until the player has begun `days` new days (or is stuck), at most `limit` game seconds.
    void PlayDays(AutoPlayer* player, int days, double limit) {
        for (double t = 0; t < limit && player->daysPlayed < days && !player->stuck; t += 1.0) h->Seconds(1.0);
    }

    // What a run did, to the cent.
    static std::string Fingerprint(const AutoPlayer& p) {
        const GameController& gc = *GameController::ins;
        const auto& f = p.figures;
        return engine::Str("money=", engine::FormatFixed(gc.moneyCurrent, 2), " energy=", gc.energyCurrent,
                           " served=", f.served, " cash=", f.cashPayments, " card=", f.cardPayments,
                           " wrong=", f.wrongAmountsRefused, " units=", f.unitsPlaced, " ordered=", f.boxesOrdered,
                           " prices=", f.pricesSet, " income=", engine::FormatFixed(gc.dataEndDay.income, 2),
                           " costs=", engine::FormatFixed(gc.dataEndDay.supplyCosts, 2), " boxes=", gc.listBox.size(),
                           " clock=", engine::FormatFixed(InforNewDay::ins->currentTime, 0));
    }

    std::unique_ptr<engine::Harness> h;
    std::vector<std::string> errors;
};

// The first day stocks the fresh store (a fixture for the starting licence's goods among the
// rest); the second is the day under test, from its morning to the next day's begin.
TEST_F(AutoplayDay, AWholeDayIsPlayedByTapsAndAimAndItsBooksBalance) {
    AutoPlayer* player = StartPastTutorial(12345u);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(GameController::ins, nullptr);
    PlayDays(player, 1, 600.0);
    ASSERT_FALSE(player->stuck);
    ASSERT_EQ(player->daysPlayed, 1) << "the first day was not ended";
    EXPECT_GT(player->figures.fixturesPlaced, 0) << "the goods of the starting licence need a fixture of their own";
    const AutoPlayer::Figures first = player->figures;
    const float morningMoney = GameController::ins->moneyCurrent;
    player->wrongAmountChance = 0.5f; // slips are what this day is about too

    PlayDays(player, 2, 600.0);
    ASSERT_FALSE(player->stuck);
    ASSERT_EQ(player->daysPlayed, 2) << "the day was not ended";
    EXPECT_EQ(InforNewDay::ins->indexNewDay, 3) << "the next day was not begun";
    const AutoPlayer::Figures& f = player->figures;
    EXPECT_EQ(f.reports - first.reports, 1);
    EXPECT_GT(f.served - first.served, 0);
    EXPECT_GT(f.cashPayments - first.cashPayments, 0);
    EXPECT_GT(f.cardPayments - first.cardPayments, 0);
    EXPECT_GT(f.unitsPlaced - first.unitsPlaced, 0) << "no rack was restocked from a box";
    EXPECT_GT(f.boxesOrdered - first.boxesOrdered, 0);
    EXPECT_GT(f.boxesEmptied - first.boxesEmptied, 0) << "no emptied box went into the can";
    EXPECT_GT(f.piles, 0) << "the day's garbage was not swept";
    EXPECT_GT(f.pricesSet, 0);
    EXPECT_GT(f.wrongAmountsRefused - first.wrongAmountsRefused, 0) << "no slip was tried";
    EXPECT_EQ(f.wrongAmountsTaken, 0);

    // The report the player took is the day's books: every customer paid at the counter, and the
    // wallet moved by exactly the sales less the purchases and the tax.
    const Tovanix::DataEndDay& day = Tovanix::UIInGame::ins->panelEndDay->dataEndDay;
    EXPECT_EQ(day.satisfiedCustomers, f.served - first.served);
    EXPECT_GT(day.income, 0.0f);
    EXPECT_NEAR(day.otherCosts, day.income * 0.1f, 0.005f);
    if (f.hires == first.hires && f.licences == first.licences && f.expansions == first.expansions) {
        EXPECT_NEAR(GameController::ins->moneyCurrent, morningMoney + day.income - day.supplyCosts - day.otherCosts, 0.011f);
    }
    ASSERT_NE(Tovanix::StoreAudit::ins, nullptr);
    EXPECT_TRUE(Tovanix::StoreAudit::ins->CheckNow());
    for (const std::string& failure : Tovanix::StoreAudit::ins->failures) ADD_FAILURE() << failure;
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The day lines the audit prints and the player's own figures, twice from the same seed. (Here the
// wall clock stands still; the program's headless runs read one that follows the frames.)
TEST_F(AutoplayDay, TheSameSeedPlaysTheSameGame) {
    std::vector<std::string> runs;
    for (int i = 0; i < 2; ++i) {
        ::testing::internal::CaptureStdout();
        AutoPlayer* player = StartPastTutorial(777u);
        if (player) PlayDays(player, 1, 600.0);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(player, nullptr);
        ASSERT_FALSE(player->stuck);
        ASSERT_EQ(player->daysPlayed, 1);
        std::istringstream lines(printed);
        std::string line, days;
        while (std::getline(lines, line))
            if (line.rfind("autoplay ", 0) == 0) days += line + "\n";
        runs.push_back(days + Fingerprint(*player));
    }
    EXPECT_NE(runs[0].find("autoplay day=2 "), std::string::npos) << runs[0];
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The headless program's clock runs with the frames: a fresh store starts on a fixed morning, and
// a restart resumes a second past the reading the store kept, never behind a stamp saved with it.
TEST_F(AutoplayDay, TheRunClockFollowsTheFramesAndResumesPastTheStoredReading) {
    StartPastTutorial(5u, false);
    engine::PlayerPrefs::DeleteKey("SaveMoney");
    engine::PlayerPrefs::DeleteKey(AutoPlayer::kClockKey);
    AutoPlayer::UseRunClock();
    EXPECT_EQ(engine::WallClock::UtcNow().ToIsoString(), "2026-06-01T09:00:00.000");
    h->Seconds(90.0);
    EXPECT_EQ(engine::WallClock::UtcNow().ToIsoString(), "2026-06-01T09:01:30.000");

    engine::PlayerPrefs::SetString(AutoPlayer::kClockKey, "2026-06-03T17:45:10.250");
    AutoPlayer::UseRunClock();
    EXPECT_EQ(engine::WallClock::UtcNow().ToIsoString(), "2026-06-03T17:45:11.250");

    // A reading that is not a time: the clock starts from the real one, logged.
    const engine::DateTime before = engine::WallClock::UtcNow();
    engine::PlayerPrefs::SetString(AutoPlayer::kClockKey, "soon");
    engine::WallClock::SetSource(nullptr);
    const engine::DateTime real = engine::WallClock::UtcNow();
    AutoPlayer::UseRunClock();
    EXPECT_GE(engine::WallClock::UtcNow(), real);
    EXPECT_NE(engine::WallClock::UtcNow(), before);
    ASSERT_EQ(errors.size(), 0u);
    AutoPlayer::runClockInUse = false;
}

// The played store once went quiet after a fortnight: the day's piles fell through the counter
// top onto the floor under it, where no one can sweep them, and each held a customer from the cap.
TEST_F(AutoplayDay, EveryPileOfTheDayLandsWhereItCanBeSwept) {
    StartPastTutorial(2024u, false);
    GameController& gc = *GameController::ins;
    int piles = 0;
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 5; ++i) gc.CheckSpawnGarbage();
        for (const auto& pile : std::vector<engine::Ref<Tovanix::Garbage>>(gc.listGarbage)) {
            ASSERT_TRUE(pile);
            const engine::Vector3 at = pile->transform()->position();
            engine::RaycastHit hit;
            ASSERT_TRUE(engine::Physics::Raycast({at.x, 2.5f, at.z}, {0.0f, -1.0f, 0.0f}, hit, 6.0f,
                                                 gc.layerMaskGround | engine::kDefaultRaycastLayers,
                                                 engine::QueryTriggerInteraction::Ignore));
            EXPECT_TRUE(hit.collider->CompareTag("Ground"))
                << "a pile at " << at.x << ", " << at.z << " lies under " << hit.collider->gameObject()->name();
            pile->DestroyGarbale();
            ++piles;
        }
        h->Frames(1);
    }
    EXPECT_GE(piles, 100);
}

TEST(AutoplayDays, TheDaysOptionIsTakenOutOfTheArgumentsOrRefused) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int days;
        std::vector<std::string> left;
    } cases[] = {
        {{"--headless", "--days", "3", "--seed", "1"}, true, 3, {"--headless", "--seed", "1"}},
        {{"--days", "12"}, true, 12, {}},
        {{"--seed", "1"}, true, 0, {"--seed", "1"}},
        {{"--days", "0"}, false, 0, {}},
        {{"--days", "-2"}, false, 0, {}},
        {{"--days", "3x"}, false, 0, {}},
        {{"--days"}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        AutoPlayer::commandLineDays = 0;
        std::vector<std::string> args = c.args;
        std::string error;
        EXPECT_EQ(AutoPlayer::TakeCommandLineOption(args, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(AutoPlayer::commandLineDays, c.days);
            EXPECT_EQ(args, c.left);
        } else {
            EXPECT_NE(error.find("--days"), std::string::npos) << error;
        }
    }
    AutoPlayer::commandLineDays = 0;
}

// The program as the soak scripts run it: a bounded run ends by itself with status 0 and one day
// line per day played.
TEST(AutoplayDays, TheProgramPlaysTheAskedDaysAndEnds) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "petshop-autoplay-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl, data = dir / "data", out = dir / "out";
    const std::string command = std::string(PETSHOP_BINARY) + " --headless --scene Autoplay --seed 99 --days 2" +
                                " --seconds 2000 --data-dir " + data.string() +
                                " --set-pref Tutorials=int:1 --set-pref SaveNumberTut=int:37 > " + out.string() +
                                " 2>/dev/null";
    const int raw = std::system(command.c_str());
    std::ifstream in(out);
    std::string lines, line;
    while (std::getline(in, line))
        if (line.rfind("autoplay ", 0) == 0) lines += line + "\n";
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << lines;
    EXPECT_NE(lines.find("autoplay day=1 "), std::string::npos) << lines;
    EXPECT_NE(lines.find("autoplay day=2 "), std::string::npos) << lines;
    EXPECT_EQ(lines.find("autoplay day=3 "), std::string::npos) << "it played on past the days asked for";
    EXPECT_EQ(lines.find("check failed"), std::string::npos) << lines;
}

} // namespace
