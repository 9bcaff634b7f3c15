#include "engine/PlayerPrefs.h"

#include "engine/DataPaths.h"
#include "engine/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::DataPaths;
using engine::Log;
using engine::LogLevel;
using engine::PlayerPrefs;
using engine::PrefEntry;
using engine::PrefType;
using engine::PrefValue;

fs::path MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "petshop-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on the store through a connection of its own, as another tool would.
int ExecSql(const fs::path& db, const char* sql) {
    sqlite3* conn = nullptr;
    int rc = sqlite3_open(db.c_str(), &conn);
    if (rc == SQLITE_OK) rc = sqlite3_exec(conn, sql, nullptr, nullptr, nullptr);
    sqlite3_close(conn);
    return rc;
}

std::vector<fs::path> CorruptCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::Close(false);
        dir_ = MakeTempDir();
        ASSERT_FALSE(dir_.empty());
        DataPaths::SetOverride(dir_); // a stray first-use open lands here, never in the real data directory
        Log::SetHook(&Capture, this);
    }
    void TearDown() override {
        PlayerPrefs::Close(false);
        Log::SetHook(nullptr, nullptr);
        DataPaths::SetOverride({});
        fs::remove_all(dir_);
    }
    static void Capture(LogLevel level, std::string_view line, void* self) {
        if (level >= LogLevel::Warning) static_cast<PlayerPrefsTest*>(self)->problems_.emplace_back(line);
    }

    fs::path StorePath() const { return dir_ / "prefs.db"; }
    // Flushing restart: what a clean quit and a new launch see.
    void Restart() {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    }
    // The process dies: nothing after the last Save reaches the disk.
    void Crash() {
        PlayerPrefs::Close(/*flush=*/false);
        ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    }

    fs::path dir_;
    std::vector<std::string> problems_;
};

void Put(const PrefEntry& e) {
    switch (e.Type()) {
    case PrefType::Int: PlayerPrefs::SetInt(e.key, std::get<int>(e.value)); break;
    case PrefType::Float: PlayerPrefs::SetFloat(e.key, std::get<float>(e.value)); break;
    case PrefType::String: PlayerPrefs::SetString(e.key, std::get<std::string>(e.value)); break;
    }
}

TEST_F(PlayerPrefsTest, EveryTypeSurvivesRestartInKeyOrder) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    // Sorted by key, as KeysForDump must return them. Keys go in as bound data, so SQL-looking text is harmless.
    const std::vector<PrefEntry> entries = {
        {"", 1},
        {"audio.volume", 0.75f},
        {"coins", std::numeric_limits<int>::min()},
        {"it's'); DROP TABLE prefs;--", std::string("still a key")},
        {"name", std::string("Rex \xc3\xa9\xe2\x9c\x93")},
        {"nul", std::string("a\0b", 3)},
        {"record", std::numeric_limits<int>::max()},
        {"unset", std::string()},
    };
    for (const auto& e : entries) Put(e);
    Restart();

    auto dumped = PlayerPrefs::KeysForDump();
    ASSERT_EQ(dumped.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(dumped[i].key, entries[i].key);
        EXPECT_EQ(dumped[i].value, entries[i].value) << entries[i].key;
    }
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), std::numeric_limits<int>::min());
    EXPECT_EQ(PlayerPrefs::GetFloat("audio.volume"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("nul"), std::string("a\0b", 3));
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    EXPECT_TRUE(problems_.empty());
}

TEST_F(PlayerPrefsTest, CrashLosesOnlyWhatWasNotSaved) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetInt("coins", 100);
    PlayerPrefs::SetString("name", "Rex");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("coins", 250);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::DeleteKey("name");
    Crash();

    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 100);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Rex");
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
}

TEST_F(PlayerPrefsTest, FlushScopeWritesItsChangesTogether) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    {
        PlayerPrefs::FlushScope outer;
        PlayerPrefs::SetInt("box", 1);
        EXPECT_TRUE(PlayerPrefs::Save()); // noted, not written
        {
            PlayerPrefs::FlushScope inner;
            PlayerPrefs::SetInt("queue", 0);
            PlayerPrefs::Save();
        }
        EXPECT_TRUE(PlayerPrefs::IsDirty()) << "an inner scope must not flush for the outer one";
    }
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("box"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("queue", -1), 0);

    // A kill inside the scope leaves neither change on disk.
    {
        PlayerPrefs::FlushScope scope;
        PlayerPrefs::SetInt("box", 2);
        PlayerPrefs::Save();
        PlayerPrefs::SetInt("queue", 5);
        Crash();
    }
    EXPECT_EQ(PlayerPrefs::GetInt("box"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("queue"), 0);
    EXPECT_FALSE(PlayerPrefs::IsDirty());
}

TEST_F(PlayerPrefsTest, OtherTypesReadAsDefault) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetInt("i", 7);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "12");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after restart");
        EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
        EXPECT_EQ(PlayerPrefs::GetString("i", "def"), "def");
        EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
        EXPECT_EQ(PlayerPrefs::GetString("f", "def"), "def");
        EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
        EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.0f), -1.0f);
        EXPECT_EQ(PlayerPrefs::GetInt("missing", 42), 42);
        Restart();
    }

    // The last write decides the type, on disk too.
    PlayerPrefs::SetInt("k", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetString("k", "three");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "three");
}

TEST_F(PlayerPrefsTest, DeletesReachDiskOnlyAtSave) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetInt("c", 3);
    ASSERT_TRUE(PlayerPrefs::Save());

    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);

    PlayerPrefs::DeleteKey("a");
    ASSERT_TRUE(PlayerPrefs::Save());
    Crash();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);

    // Keys written after a DeleteAll survive it; everything older does not.
    PlayerPrefs::SetInt("b", 20);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("d", 4);
    ASSERT_TRUE(PlayerPrefs::Save());
    Crash();
    auto keys = PlayerPrefs::KeysForDump();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, "d");
    EXPECT_EQ(PlayerPrefs::GetInt("d"), 4);
}

TEST_F(PlayerPrefsTest, FloatsRoundTripBitForBit) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    const float awkward[] = {
        0.1f,
        1e-38f,
        std::numeric_limits<float>::denorm_min(),
        std::bit_cast<float>(0x007fffffu), // largest denormal
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        -0.0f,
        300.0f,
        1.0f / 3.0f,
        16777216.0f,
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::bit_cast<float>(0x7fc01234u), // NaN with a payload
    };
    for (size_t i = 0; i < std::size(awkward); ++i) PlayerPrefs::SetFloat("f" + std::to_string(i), awkward[i]);
    ASSERT_TRUE(PlayerPrefs::Save());
    Crash();
    for (size_t i = 0; i < std::size(awkward); ++i) {
        float back = PlayerPrefs::GetFloat("f" + std::to_string(i), 12345.0f);
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(awkward[i])) << "case " << i << ": " << awkward[i];
    }
}

TEST_F(PlayerPrefsTest, SaveWritesOnlyChangedKeys) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    EXPECT_TRUE(PlayerPrefs::IsDirty());
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    PlayerPrefs::SetInt("b", 2); // same value: nothing to write
    EXPECT_FALSE(PlayerPrefs::IsDirty());

    // If the Save rewrote every key, it would put b back to 2.
    ASSERT_EQ(ExecSql(StorePath(), "UPDATE prefs SET ivalue = 99 WHERE key = 'b'"), SQLITE_OK);
    PlayerPrefs::SetInt("a", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 99);
}

TEST_F(PlayerPrefsTest, FailedSaveKeepsChangesForTheNextOne) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());

    // Another writer holds the store, so this Save cannot get in.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    PlayerPrefs::SetInt("a", 2);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString("s", "kept");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(PlayerPrefs::IsDirty());
    EXPECT_EQ(PlayerPrefs::GetString("s"), "kept");
    EXPECT_FALSE(problems_.empty());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(PlayerPrefs::Save());
    Crash();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("s"), "kept");
}

TEST_F(PlayerPrefsTest, WithoutAStoreOnDiskPrefsLiveInMemory) {
    WriteBytes(dir_ / "file", "x");
    EXPECT_FALSE(PlayerPrefs::Open(dir_ / "file" / "prefs.db"));
    EXPECT_FALSE(problems_.empty());
    PlayerPrefs::SetInt("a", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(PlayerPrefs::IsDirty());
}

TEST_F(PlayerPrefsTest, FirstUseOpensTheDataDirectoryStore) {
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(fs::exists(DataPaths::File("prefs.db")));
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, RowsThatDoNotFitTheirTypeAreSkipped) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetInt("good", 1);
    PlayerPrefs::Close();
    ASSERT_EQ(ExecSql(StorePath(), "INSERT INTO prefs VALUES('unknown type', 7, 1, NULL, NULL);"
                                   "INSERT INTO prefs VALUES('text int', 0, 'abc', NULL, NULL);"
                                   "INSERT INTO prefs VALUES('too big', 0, 5000000000, NULL, NULL);"
                                   "INSERT INTO prefs VALUES('no string', 2, NULL, NULL, NULL);"
                                   "INSERT INTO prefs VALUES('plain real', 1, NULL, 2.5, NULL);"),
              SQLITE_OK);

    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("plain real"), 2.5f);
    for (const char* bad : {"unknown type", "text int", "too big", "no string"}) EXPECT_FALSE(PlayerPrefs::HasKey(bad)) << bad;
    EXPECT_EQ(problems_.size(), 1u);
    EXPECT_TRUE(CorruptCopies(dir_).empty());
}

TEST_F(PlayerPrefsTest, DumpJsonListsKeysWithTypes) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetString("b", "hi");
    PlayerPrefs::SetInt("a", 7);
    PlayerPrefs::SetFloat("c", 0.1f);
    PlayerPrefs::SetString("d", "\xff\xfe"); // not UTF-8: must not throw
    auto dumped = nlohmann::json::parse(PlayerPrefs::DumpJson());
    ASSERT_EQ(dumped.size(), 4u);
    EXPECT_EQ(dumped[0], nlohmann::json::parse(R"({"key":"a","type":"int","value":7})"));
    EXPECT_EQ(dumped[1], nlohmann::json::parse(R"({"key":"b","type":"string","value":"hi"})"));
    EXPECT_EQ(dumped[2], nlohmann::json::parse(R"({"key":"c","type":"float","value":0.1})"));
    EXPECT_EQ(dumped[3]["key"], "d");
    EXPECT_EQ(dumped[3]["type"], "string");
}

// --- Damaged stores -------------------------------------------------------------------------------------------

// Leaves a store with `count` keys and its WAL folded back into the main file.
void WriteGoodStore(const fs::path& path, int count) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    for (int i = 0; i < count; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(100, 'v'));
    PlayerPrefs::Close();
    ASSERT_FALSE(fs::exists(path.string() + "-wal"));
}

TEST_F(PlayerPrefsTest, DamagedStoreIsKeptAsideAndReplaced) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"garbage",
         [](const fs::path& p) {
             std::string junk;
             for (int i = 0; i < 8192; ++i) junk += char(i * 7 + 3);
             WriteBytes(p, junk);
         }},
        {"text file", [](const fs::path& p) { WriteBytes(p, "volume=0.5\ncoins=100\n"); }},
        {"wrong columns",
         [](const fs::path& p) {
             ASSERT_EQ(ExecSql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT);"
                                  "INSERT INTO prefs VALUES('coins', '100');"
                                  "PRAGMA user_version = 1;"),
                       SQLITE_OK);
         }},
        {"unknown schema version",
         [](const fs::path& p) {
             WriteGoodStore(p, 3);
             ASSERT_EQ(ExecSql(p, "PRAGMA user_version = 9"), SQLITE_OK);
         }},
        {"damaged page",
         [](const fs::path& p) {
             WriteGoodStore(p, 200);
             std::string bytes = ReadBytes(p);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\xa5'); // the prefs table's root page
             WriteBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = dir_ / c.name;
        fs::create_directory(dir);
        fs::path path = dir / "prefs.db";
        c.make(path);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        std::string original = ReadBytes(path);
        problems_.clear();

        EXPECT_TRUE(PlayerPrefs::Open(path));
        EXPECT_TRUE(PlayerPrefs::KeysForDump().empty());
        EXPECT_FALSE(problems_.empty());
        auto copies = CorruptCopies(dir); // with any -wal/-shm beside it
        auto main = std::find_if(copies.begin(), copies.end(), [](const fs::path& p) {
            return p.filename().string().rfind("prefs.db.corrupt-", 0) == 0;
        });
        ASSERT_NE(main, copies.end());
        EXPECT_TRUE(ReadBytes(*main) == original); // not EXPECT_EQ: it would print whole pages

        PlayerPrefs::SetInt("coins", 5);
        PlayerPrefs::Close();
        problems_.clear();
        EXPECT_TRUE(PlayerPrefs::Open(path));
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);
        EXPECT_TRUE(problems_.empty());
        EXPECT_EQ(CorruptCopies(dir), copies);
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, EarlierCopiesAreNeverOverwritten) {
    const std::string bad[] = {"first bad store", "second bad store", "third bad store"};
    for (const auto& bytes : bad) {
        WriteBytes(StorePath(), bytes);
        WriteBytes(StorePath().string() + "-wal", bytes + " wal");
        EXPECT_TRUE(PlayerPrefs::Open(StorePath()));
        PlayerPrefs::Close();
    }
    // Usually all in the same second, so the names must differ by more than the time stamp.
    std::vector<std::string> mains, wals;
    for (const auto& p : CorruptCopies(dir_)) {
        std::string name = p.filename().string();
        if (name.rfind("prefs.db.corrupt-", 0) == 0) mains.push_back(ReadBytes(p));
        if (name.rfind("prefs.db-wal.corrupt-", 0) == 0) wals.push_back(ReadBytes(p));
    }
    std::sort(mains.begin(), mains.end());
    std::sort(wals.begin(), wals.end());
    EXPECT_EQ(mains, std::vector<std::string>(std::begin(bad), std::end(bad)));
    EXPECT_EQ(wals, (std::vector<std::string>{"first bad store wal", "second bad store wal", "third bad store wal"}));
}

// --- Kill during Save -----------------------------------------------------------------------------------------

constexpr int kBatchKeys = 50;

std::string BatchKey(int k) { return "batch/" + std::to_string(k); }

std::string BigValue(int iteration) {
    std::string s = "iteration " + std::to_string(iteration) + ";";
    s.resize(50 * 1024, char('a' + iteration % 26));
    return s;
}

// Child side: flush batches until killed, telling the parent after each completed Save.
[[noreturn]] void SaveForever(const fs::path& path, int first, int reportFd) {
    if (!PlayerPrefs::Open(path)) _exit(3);
    for (int i = first; i < first + 1'000'000; ++i) {
        for (int k = 0; k < kBatchKeys; ++k) PlayerPrefs::SetInt(BatchKey(k), i);
        PlayerPrefs::SetFloat("batch/float", float(i) + 0.5f);
        PlayerPrefs::SetString("batch/big", BigValue(i));
        if (!PlayerPrefs::Save()) _exit(2);
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
    }
    _exit(0);
}

// The iteration every batch key agrees on (-1: no batch saved yet), or nothing if they disagree.
std::optional<int> StoredIteration() {
    int it = PlayerPrefs::GetInt(BatchKey(0), -1);
    for (int k = 0; k < kBatchKeys; ++k)
        if (PlayerPrefs::GetInt(BatchKey(k), -1) != it) return std::nullopt;
    if (it < 0) return PlayerPrefs::KeysForDump().empty() ? std::optional(-1) : std::nullopt;
    if (PlayerPrefs::GetFloat("batch/float") != float(it) + 0.5f) return std::nullopt;
    if (PlayerPrefs::GetString("batch/big") != BigValue(it)) return std::nullopt;
    return it;
}

TEST_F(PlayerPrefsTest, KilledDuringSavesLeavesOneWholeFlush) {
    std::mt19937 rng(testing::UnitTest::GetInstance()->random_seed());
    int stored = -1; // iteration on disk after the previous kill
    int completedSaves = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        PlayerPrefs::Close(false); // the child must not inherit a live connection
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int first = stored + 1;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            SaveForever(StorePath(), first, fds[1]);
        }
        close(fds[1]);

        // Let 0..4 saves complete, then kill at a random moment, most likely inside a Save.
        int reported = -1, value = 0;
        for (int wanted = int(rng() % 5); wanted > 0 && read(fds[0], &value, sizeof value) == sizeof value; --wanted)
            reported = value;
        usleep(rng() % 3000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "saver stopped by itself, status " << status;

        problems_.clear();
        ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
        EXPECT_TRUE(problems_.empty());
        EXPECT_TRUE(CorruptCopies(dir_).empty());
        std::optional<int> now = StoredIteration();
        ASSERT_TRUE(now.has_value()) << "keys of one batch disagree: a torn flush";
        // The last reported flush is on disk; at most one more finished before its report got out.
        const int floor = reported >= 0 ? reported : stored;
        EXPECT_TRUE(*now == floor || *now == (reported >= 0 ? reported + 1 : first))
            << "stored " << *now << ", last reported " << reported << ", before " << stored;
        completedSaves += reported >= 0 ? reported - first + 1 : 0;
        stored = *now;
    }
    EXPECT_GT(completedSaves, 0);
}

// --- DataPaths ------------------------------------------------------------------------------------------------

class DataPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVars) {
            const char* v = std::getenv(name);
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
        dir_ = MakeTempDir();
        ASSERT_FALSE(dir_.empty());
        Log::SetHook(&Capture, this);
    }
    void TearDown() override {
        for (size_t i = 0; i < std::size(kVars); ++i) Set(kVars[i], saved_[i]);
        DataPaths::SetOverride({});
        Log::SetHook(nullptr, nullptr);
        fs::remove_all(dir_);
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    static void Capture(LogLevel level, std::string_view, void* self) {
        if (level >= LogLevel::Warning) ++static_cast<DataPathsTest*>(self)->problems_;
    }

    static constexpr const char* kVars[] = {"PETSHOP_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved_;
    fs::path dir_;
    int problems_ = 0;
};

TEST_F(DataPathsTest, ResolutionOrder) {
    const std::string d = dir_.string();
    struct Case {
        const char* name;
        std::optional<std::string> override, petshop, xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"override wins", d + "/cli", d + "/env", d + "/xdg", d + "/home", d + "/cli"},
        {"env var", std::nullopt, d + "/env", d + "/xdg", d + "/home", d + "/env"},
        {"xdg", std::nullopt, std::nullopt, d + "/xdg", d + "/home", d + "/xdg/petshop"},
        {"empty values count as unset", "", "", "", d + "/home", d + "/home/.local/share/petshop"},
        {"relative xdg is ignored", std::nullopt, std::nullopt, "rel/xdg", d + "/home", d + "/home/.local/share/petshop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataPaths::SetOverride(c.override.value_or(""));
        Set("PETSHOP_DATA_DIR", c.petshop);
        Set("XDG_DATA_HOME", c.xdg);
        Set("HOME", c.home);
        EXPECT_EQ(DataPaths::Directory(), fs::path(c.expected));
        EXPECT_TRUE(fs::is_directory(c.expected));
        EXPECT_EQ(DataPaths::File("prefs.db"), fs::path(c.expected) / "prefs.db");
    }
    EXPECT_EQ(problems_, 0);
}

TEST_F(DataPathsTest, FileNamesStayInsideTheDirectory) {
    DataPaths::SetOverride(dir_);
    for (const char* name : {"../evil", "..", ".", "", "a/b", "/etc/passwd", "x\\y", "a..b"}) {
        SCOPED_TRACE(name);
        problems_ = 0;
        fs::path p = DataPaths::File(name);
        EXPECT_EQ(p.parent_path(), dir_);
        EXPECT_NE(p.filename(), "..");
        EXPECT_NE(p.filename(), ".");
        EXPECT_EQ(p.filename().string().find('/'), std::string::npos);
        EXPECT_EQ(problems_, 1);
    }
}

} // namespace
