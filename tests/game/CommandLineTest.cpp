// The program driven from outside, as a check script drives it: keys seeded before the first
// scene, taps at set times, the stored keys read back, and the exit statuses a script tells
// apart (0 played, 2 refused before starting, 3 a tap that missed). Runs the real binary.
#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <map>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The result of one finished run: the two streams are read back from files once the process has
// been waited for, so nothing in it is live.
struct Outcome {
    int status = -1; // exit status, or 128 + signal
    std::string out, err;
};

// Binary mode keeps the bytes exact, which the comparison of whole databases relies on. A file
// that can't be opened gives an empty string, so the polling loops may ask for a log that doesn't
// exist yet.
std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs within one test share data_ and therefore the saves, while another test gets a fresh
// directory. data_ itself is not created here, so the first run starts without a store.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string and holds the real path only after the call.
        std::string tmpl = (fs::temp_directory_path() / "petshop-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        data_ = dir_ / "data";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the program; `whileRunning` gets its pid before it is waited for.
    Outcome Start(std::vector<std::string> args, const std::function<void(pid_t)>& whileRunning = {}) {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        pid_t pid = fork();
        if (pid == 0) {
            // The child's output goes to files, which need no reader: the parent can sit in
            // waitpid however much the child prints.
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            // execv wants writable pointers ended by a null. They point into args and program, so
            // both must stay alive and unchanged until the call.
            std::vector<char*> argv;
            static std::string program = PETSHOP_BINARY;
            argv.push_back(program.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only if execv fails. _exit ends the forked copy of the test runner without
            // its exit handlers, and 127 can't be confused with the program's 0, 2 or 3.
            _exit(127);
        }
        // Runs in the parent on this same thread. Until waitpid collects the child its pid can't
        // be reused, so a kill from the callback can't hit another process even if the program has
        // already ended.
        if (whileRunning) whileRunning(pid);
        int st = 0;
        waitpid(pid, &st, 0);
        Outcome r;
        // A program killed by an unhandled SIGTERM, signal 15, would give 143 here, so a status of
        // 0 after a signal means it was caught.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    Outcome Game(std::vector<std::string> args) {
        // data_ is read at the call, so a test that reassigns it sends its later runs to another
        // store.
        args.insert(args.begin(), {"--headless", "--data-dir", data_.string()});
        return Start(std::move(args));
    }
    // What --dump-prefs printed, by key.
    static std::map<std::string, nlohmann::json> Dumped(const Outcome& r) {
        std::map<std::string, nlohmann::json> out;
        // With exceptions switched off, output that isn't JSON gives a discarded value. That is
        // not an array, so the test fails showing the text, and the map stays empty.
        nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_TRUE(doc.is_array()) << r.out;
        if (doc.is_array())
            for (auto& e : doc) out[e["key"].get<std::string>()] = e["value"];
        return out;
    }
    // Opens the store inside the test process, so call it after the program has ended. Where no
    // database was created the answer is false, without opening anything.
    bool StoreHasKey(const std::string& key) {
        if (!fs::exists(data_ / "prefs.db")) return false;
        engine::PlayerPrefs::Open(data_ / "prefs.db");
        bool has = engine::PlayerPrefs::HasKey(key);
        engine::PlayerPrefs::Close(false);
        return has;
    }

    fs::path dir_, data_;
};

// Object paths as --press takes them; the tests append "@" and the time in seconds.
constexpr const char* kGoodsTile = "HUD/PanelShop/Window/PageShop/PageProduct/Content/Slot_Chicken_Pate/BtnPrice";
constexpr const char* kBuy = "HUD/PanelShop/Window/PageShop/Cart/BtnBuy";

// The README's example: seed a wallet, order at the catalogue by taps, read the stored keys.
TEST_F(CommandLine, SeedPressAndReadTheStore) {
    // The order of the taps matters: the shop button opens the catalogue at 1 s, the tile fills
    // the cart at 2 s and the buy button needs that cart at 2.5 s.
    Outcome r = Game({"--scene", "FurlaneScene2", "--seconds", "4", "--set-pref", "Tutorials=int:1", "--set-pref",
                  "SaveMoney=float:1000", "--press", "HUD/BtnShop@1", "--press", std::string(kGoodsTile) + "@2",
                  "--press", std::string(kBuy) + "@2.5", "--dump-prefs"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto keys = Dumped(r);
    // The two bounds say that something costing less than 100 was bought, without tying the test
    // to a catalogue price.
    EXPECT_LT(keys["SaveMoney"].get<double>(), 1000.0);
    EXPECT_GT(keys["SaveMoney"].get<double>(), 900.0);
    // This key's value is a string that itself holds JSON, hence the second parse.
    auto queue = nlohmann::json::parse(keys["SaveDataItemsPurchased"].get<std::string>());
    EXPECT_EQ(queue["itemsPurchaseds"].size(), 1u);

    // Its dump loads into a new data directory as it stands.
    std::ofstream(dir_ / "dump.json") << r.out;
    // The copy starts in a directory with no saves, so the queue found there can only have come
    // from the dump.
    data_ = dir_ / "copy";
    Outcome copy = Game({"--scene", "FurlaneScene2", "--frames", "1", "--load-prefs", (dir_ / "dump.json").string(),
                     "--dump-prefs"});
    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(Dumped(copy)["SaveDataItemsPurchased"], keys["SaveDataItemsPurchased"]);
}

TEST_F(CommandLine, AMissedTapEndsWithStatusThreeAfterSaving) {
    // The settings button lies under the open catalogue.
    Outcome r = Game({"--scene", "FurlaneScene2", "--seconds", "3", "--set-pref", "Tutorials=int:1", "--set-pref",
                  "SaveMoney=float:1000", "--press", "HUD/BtnShop@1", "--press", std::string(kGoodsTile) + "@1.5",
                  "--press", std::string(kBuy) + "@1.6", "--press", "HUD/BtnSetting@2", "--press", "HUD/NoSuch@2"});
    // The status is not a count: two taps miss here and it is still 3. Both are reported, so the
    // first miss doesn't end the run.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("HUD/BtnSetting@2: press \"HUD/BtnSetting\" refused: it is covered by"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("HUD/NoSuch@2: press \"HUD/NoSuch\" refused: no object has that path"), std::string::npos);
    EXPECT_TRUE(StoreHasKey("SaveDataItemsPurchased")) << "what was played is saved";
}

TEST_F(CommandLine, MalformedKeysOrFilesWriteNothingAndExitTwo) {
    // The first entry is valid and the second is not. A loader that wrote as it read would leave
    // SaveMoney behind, which the check below would catch.
    std::ofstream(dir_ / "bad.json") << R"([{"key": "SaveMoney", "type": "float", "value": 5},
                                           {"key": "SaveEnergy", "type": "int", "value": "lots"}])";
    std::ofstream(dir_ / "notjson.json") << "SaveMoney=5";
    // SaveMoney is well formed in several of these, and in the last one the fault is the scene's
    // name, so keys may be stored only after the scene has been accepted too.
    const std::vector<std::vector<std::string>> cases = {
        {"--set-pref", "SaveMoney=float:5", "--set-pref", "SaveEnergy=int:many"},
        {"--set-pref", "SaveMoney"},
        {"--load-prefs", (dir_ / "bad.json").string()},
        {"--load-prefs", (dir_ / "notjson.json").string()},
        {"--load-prefs", (dir_ / "missing.json").string()},
        {"--set-pref", "SaveMoney=float:5", "--scene", "NoSuchScene"},
    };
    for (auto args : cases) {
        SCOPED_TRACE(args[1]);
        // Bounds the run to one frame should a bad case be accepted by mistake.
        args.insert(args.end(), {"--frames", "1"});
        Outcome r = Game(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.empty());
        // The cases share one data directory, so a key written by one would also show up in those
        // after it.
        EXPECT_FALSE(StoreHasKey("SaveMoney")) << "nothing is written";
    }
}

TEST_F(CommandLine, AStopSignalSavesAndExitsCleanly) {
    // A running clock is written every frame and flushed only by others: the exit must write it.
    Outcome r = Start({"--headless", "--data-dir", data_.string(), "--scene", "FurlaneScene2", "--seconds", "120",
                   "--set-pref", "Tutorials=int:1", "--set-pref", "SaveTimeNewDay=float:30000"},
                  [&](pid_t pid) {
                      // Polls the log for up to 400 x 25 ms, about 10 s, until the scene has
                      // loaded or the program has stopped. A signal sent earlier would find no
                      // clock running.
                      for (int i = 0; i < 400 && Slurp(data_ / "petshop.log").find("stopped") == std::string::npos &&
                                      Slurp(data_ / "petshop.log").find("FurlaneScene2' loaded") == std::string::npos;
                           ++i)
                          std::this_thread::sleep_for(std::chrono::milliseconds(25));
                      // Lets the clock move on from the seeded 30000. Without this pause the
                      // stored value might not yet be greater.
                      std::this_thread::sleep_for(std::chrono::milliseconds(300));
                      kill(pid, SIGTERM);
                  });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("stopping on signal"), std::string::npos) << r.err;
    engine::PlayerPrefs::Open(data_ / "prefs.db");
    EXPECT_GT(engine::PlayerPrefs::GetFloat("SaveTimeNewDay"), 30000.0f);
    engine::PlayerPrefs::Close(false);
}

TEST_F(CommandLine, ASecondCopyOnTheSameSavesDoesNotStart) {
    Outcome second;
    Outcome first = Start({"--headless", "--data-dir", data_.string(), "--scene", "FurlaneScene2", "--seconds", "60"},
                          [&](pid_t pid) {
                              for (int i = 0; i < 400 && Slurp(data_ / "petshop.log").find("loaded") == std::string::npos;
                                   ++i)
                                  std::this_thread::sleep_for(std::chrono::milliseconds(25));
                              // The second run starts and finishes inside the callback, while the
                              // first still holds the saves; only then is the first told to stop.
                              second = Game({"--scene", "FurlaneScene2", "--frames", "1"});
                              kill(pid, SIGTERM);
                          });
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("another copy of the game"), std::string::npos) << second.err;
    EXPECT_EQ(first.status, 0) << first.err;
    // Once the first has gone, the saves are free again.
    EXPECT_EQ(Game({"--scene", "FurlaneScene2", "--frames", "1"}).status, 0);
}

TEST_F(CommandLine, AStoreFromANewerBuildIsRefusedAndLeftAsItIs) {
    // A normal run comes first so that the database has the program's own tables and only its
    // version number is out of line.
    ASSERT_EQ(Game({"--scene", "FurlaneScene2", "--frames", "1"}).status, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data_ / "prefs.db").c_str(), &db), SQLITE_OK);
    // user_version is an integer SQLite keeps in the database header for the application's use.
    // The test relies on 7 being above the version the program knows.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Read after the connection is closed, so the bytes already include the changed version.
    const auto before = Slurp(data_ / "prefs.db");
    Outcome r = Game({"--scene", "FurlaneScene2", "--frames", "30"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("newer"), std::string::npos) << r.err;
    // Comparing the bytes also catches a refused start that altered the file before giving up.
    EXPECT_EQ(Slurp(data_ / "prefs.db"), before);
}

} // namespace

// A held tap is a finger kept down between frames: the place button repeats under it.
#include "PlayerTestSupport.h"
#include "engine/ui/PressScript.h"

namespace player_test {
namespace {

TEST(ScriptedPress, AHeldTapKeepsThePlaceButtonRepeating) {
    PlayerWorld w;
    Shelves* fixture = w.MakeFixture("Fixture", engine::Vector3(0.0f, 1.0f, 3.0f), TypeShelves::DryRack);
    Rack* rack = fixture->listRack[0].Get();
    Box* box = w.MakeBox(GoodsType::Fish, 6, engine::Vector3(5.0f, 0.5f, 0.0f));
    w.Carry(box, true);
    w.h.Frames(1);
    ASSERT_TRUE(w.Shown(&UIInGame::btnPlace));

    const double start = w.h.engine().time().unscaledTime;
    // The tap begins 0.1 s after start and is held for 0.25 s, so it ends at about 0.35 s. Times
    // are absolute unscaled ones, hence the added start.
    engine::PressScript script({{"HUD/Controls/BtnPlace", start + 0.1, 0.25}});
    // Runs on well past the release, so a button that kept repeating would fill the rack and fail
    // the count below.
    while (w.h.engine().time().unscaledTime < start + 1.0) {
        script.BetweenFrames(w.h.engine().time().unscaledTime);
        w.h.Frames(1);
    }
    EXPECT_EQ(script.Finish(), 0);
    // One at once, then one every 0.15 s while held (the rack holds 4): none after the release.
    EXPECT_EQ(rack->dataRack->quantityCurrent, 2);
}

} // namespace
} // namespace player_test

// The README's table of UI paths stays true: every path in it names an object of the store (or,
// for the consent popup, of the loading scene).
#include "StoreSceneSupport.h"
#include "engine/ui/UiTest.h"

#include <regex>

namespace {

std::vector<std::string> ReadmePaths() {
    // Three steps up from this source file is the folder of the README. If it isn't found there
    // the text is empty and the marker checks fail.
    const std::string readme = Slurp(fs::path(__FILE__).parent_path().parent_path().parent_path() / "README.md");
    const auto from = readme.find("<!-- ui-paths -->"), to = readme.find("<!-- /ui-paths -->");
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    std::vector<std::string> paths;
    // The expectations above don't stop the function, and substr with npos as its start would
    // throw.
    if (from == std::string::npos || to == std::string::npos) return paths;
    // Each row's paths in backticks; ".../X" stands for the previous full path's folder plus X.
    std::istringstream rows(readme.substr(from, to - from));
    std::string row;
    const std::regex tick("`([^`]+)`");
    while (std::getline(rows, row)) {
        // Reset for each row, so a shortened path can't borrow its folder from the row above.
        std::string last;
        for (std::sregex_iterator it(row.begin(), row.end(), tick), end; it != end; ++it) {
            std::string p = (*it)[1];
            // After "HUD/A/BtnX", ".../BtnY" becomes "HUD/A/BtnY": the folder is kept up to its
            // last slash and the four characters ".../" are dropped.
            if (p.rfind(".../", 0) == 0) p = last.substr(0, last.rfind('/') + 1) + p.substr(4);
            // Text without a slash is not a path, and one with "<" is a pattern. Neither becomes
            // the folder for the next short form.
            if (p.find('/') == std::string::npos || p.find('<') != std::string::npos) continue;
            paths.push_back(p);
            last = p;
        }
    }
    return paths;
}

class ReadmeTable : public gametest::RealStoreTest {};

TEST_F(ReadmeTable, EveryUiPathNamesAnObject) {
    const auto paths = ReadmePaths();
    // Guards against a table that no longer parses, which would let both loops pass with nothing
    // to check.
    ASSERT_GT(paths.size(), 20u);
    Start();
    for (const auto& p : paths) {
        if (p.rfind("PopupGDPRCanvas/", 0) == 0) continue;
        EXPECT_NE(engine::UiTest::FindAny(p), nullptr) << p;
    }
    // The popup's paths are looked up only after this load, which is why the list is walked twice.
    h.Load("Loading");
    for (const auto& p : paths)
        if (p.rfind("PopupGDPRCanvas/", 0) == 0) {
            EXPECT_NE(engine::UiTest::FindAny(p), nullptr) << p;
        }
}

} // namespace
