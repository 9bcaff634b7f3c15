/*
 * Exercises the preference store against real SQLite files in a temporary directory, and the rules
 * that choose the data directory. A typical test opens a store, changes keys, saves, then closes
 * with or without a flush and reopens to see what reached the disk. The store is process-wide
 * state behind static calls, so the fixture closes it around each test and collects its log lines
 * through a hook. Helpers write, spoil and inspect store files directly through SQLite or as raw
 * bytes. Crash tests fork children that are killed or cut short, and they fork while the parent's
 * store is closed, because a SQLite connection must not cross a fork.
 */
#include "engine/PlayerPrefs.h"

#include "engine/DataPaths.h"
#include "engine/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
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
using engine::Str;

// mkdtemp replaces the X's in place, so the pattern has to live in a writable string. The
// directory is created with access for its owner alone, which the read-only disk test has to
// widen. Failure gives an empty path, and both fixtures assert on that in SetUp.
fs::path MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "petshop-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// A file that cannot be opened reads as an empty string. Comparisons of a -wal before and after a
// step rely on this, since a store without one gives "" both times.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. The stream is a temporary, so it is flushed and closed by the end of
// the statement and the next line can open the file.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on the store through a connection of its own, as another tool would.
int ExecSql(const fs::path& db, const char* sql) {
    sqlite3* conn = nullptr;
    // A plain open creates the file when it is missing, which is how some cases build a store from
    // SQL alone.
    int rc = sqlite3_open(db.c_str(), &conn);
    if (rc == SQLITE_OK) rc = sqlite3_exec(conn, sql, nullptr, nullptr, nullptr);
    // Runs after a failed open too, because SQLite can hand out a connection that still needs
    // releasing, and a null one is ignored. Closing the last connection to a WAL store also folds
    // the journal back, so the main file then holds the change.
    sqlite3_close(conn);
    return rc;
}

// Lists set-aside files, including a -wal or -shm kept beside a main file. Directory order is
// unspecified, so the result is sorted and two listings can be compared directly.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Gives each test a directory of its own, a closed store and a log capture. Tests that loop over
// cases make one subdirectory per case below it.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops whatever an earlier test left open, without writing it to that test's files.
        PlayerPrefs::Close(false);
        dir_ = MakeTempDir();
        ASSERT_FALSE(dir_.empty());
        DataPaths::SetOverride(dir_); // a stray first-use open lands here, never in the real data directory
        Log::SetHook(&Capture, this);
    }
    void TearDown() override {
        // Closing without a flush comes before the directory goes away, so pending changes of a
        // failed test are not written. The log hook holds a pointer to this fixture and must be
        // removed before the object dies.
        PlayerPrefs::Close(false);
        // The page limit is global. Resetting it here keeps a test that stopped halfway from
        // limiting the next one.
        PlayerPrefs::SetPageLimitForTest(0);
        Log::SetHook(nullptr, nullptr);
        DataPaths::SetOverride({});
        // Gives back the mode bits a test took from the top directory, so that its entries can be
        // removed.
        fs::permissions(dir_, fs::perms::all);
        fs::remove_all(dir_);
    }
    // The hook takes a plain function and a user pointer, so this is static and gets the fixture
    // through `self`. A warning or error lands in both lists, anything milder in lines_ alone.
    static void Capture(LogLevel level, std::string_view line, void* self) {
        auto* test = static_cast<PlayerPrefsTest*>(self);
        test->lines_.emplace_back(line);
        if (level >= LogLevel::Warning) test->problems_.emplace_back(line);
    }
    // Substring search over what was captured since lines_ was last cleared. Tests that care about
    // one particular open clear the list just before it.
    bool Logged(std::string_view part) const {
        return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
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
    std::vector<std::string> problems_; // warnings and errors
    std::vector<std::string> lines_;    // everything
};

// Sends an entry through the typed setter that matches its variant, so a table of mixed entries
// exercises the same calls a game would make.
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
    // The entries cover an empty key, an empty string, a zero byte inside a string and both ends
    // of the int range. The text with the zero byte is built with an explicit length of 3, since a
    // plain literal would stop at "a".
    for (const auto& e : entries) Put(e);
    // There is no Save before this: the flush on Close is what has to write the entries.
    Restart();

    auto dumped = PlayerPrefs::KeysForDump();
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // counter.
    ASSERT_EQ(dumped.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(dumped[i].key, entries[i].key);
        EXPECT_EQ(dumped[i].value, entries[i].value) << entries[i].key;
    }
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), std::numeric_limits<int>::min());
    EXPECT_EQ(PlayerPrefs::GetFloat("audio.volume"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("nul"), std::string("a\0b", 3));
    // Loading a store must not count as changing it.
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    EXPECT_TRUE(problems_.empty());
}

TEST_F(PlayerPrefsTest, CrashLosesOnlyWhatWasNotSaved) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetInt("coins", 100);
    PlayerPrefs::SetString("name", "Rex");
    ASSERT_TRUE(PlayerPrefs::Save());
    // One change of each kind after the Save: an overwrite, a new key and a delete. The crash has
    // to undo all three.
    PlayerPrefs::SetInt("coins", 250);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::DeleteKey("name");
    Crash();

    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 100);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Rex");
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
}

// A text of the length already stored is rewritten in place, anything else replaces the row:
// every kind of change must read back the same after a crash.
TEST_F(PlayerPrefsTest, EveryKindOfChangeToAStoredKeyReadsBack) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    const std::string longText(30 * 1024, 'a'); // over many pages
    // Same length, one byte different near the middle, so the changed byte lies far from the start
    // of the stored text.
    std::string sameLength = longText;
    sameLength[20000] = 'b';
    // The cases run in order on a single store, so each change starts from what the case before it
    // left under "k".
    struct Case {
        const char* what;
        std::function<void()> change;
        PrefValue expected; // of "k"
    };
    const std::vector<Case> cases = {
        {"a long text", [&] { PlayerPrefs::SetString("k", longText); }, longText},
        {"one byte of it changed", [&] { PlayerPrefs::SetString("k", sameLength); }, sameLength},
        {"changed twice before one save",
         [&] {
             // The stored text has the length of the first value here but not of the second. How
             // the row gets written must follow from the last value set before the Save, not from
             // the first.
             PlayerPrefs::SetString("k", longText);
             PlayerPrefs::SetString("k", "short");
         },
         std::string("short")},
        {"a text of the same length", [&] { PlayerPrefs::SetString("k", "shirt"); }, std::string("shirt")},
        {"a longer one", [&] { PlayerPrefs::SetString("k", sameLength); }, sameLength},
        {"an int in its place", [&] { PlayerPrefs::SetInt("k", 7); }, 7},
        {"a text again", [&] { PlayerPrefs::SetString("k", "seven"); }, std::string("seven")},
        {"deleted and set again, same length",
         [&] {
             // "seven" is on disk and "eight" is also five characters long. The delete is still
             // pending when the new text arrives, so the row must end up with the new text,
             // neither missing nor old.
             PlayerPrefs::DeleteKey("k");
             PlayerPrefs::SetString("k", "eight");
         },
         std::string("eight")},
        {"everything deleted, then set to the same length",
         [&] {
             // The same with every row pending deletion. This also removes "other", which the loop
             // sets again before saving.
             PlayerPrefs::DeleteAll();
             PlayerPrefs::SetString("k", "nine!");
         },
         std::string("nine!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Keeps a second key present in every case, including the one that deletes everything, so
        // the count below is always 2. It also shows that changing "k" leaves its neighbour alone.
        PlayerPrefs::SetInt("other", 1);
        ASSERT_TRUE(PlayerPrefs::Save());
        Crash();
        // Comparing optionals makes a missing key fail here instead of reading as some default.
        EXPECT_EQ(PlayerPrefs::GetRaw("k"), std::optional<PrefValue>(c.expected));
        EXPECT_EQ(PlayerPrefs::GetInt("other"), 1);
        EXPECT_EQ(PlayerPrefs::KeysForDump().size(), 2u);
    }
    EXPECT_TRUE(problems_.empty());
}

TEST_F(PlayerPrefsTest, FlushScopeWritesItsChangesTogether) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    {
        PlayerPrefs::FlushScope outer;
        PlayerPrefs::SetInt("box", 1);
        // Save returns true inside a scope although nothing has been written yet, so its result
        // does not prove the change is on disk.
        EXPECT_TRUE(PlayerPrefs::Save()); // noted, not written
        {
            PlayerPrefs::FlushScope inner;
            PlayerPrefs::SetInt("queue", 0);
            // Asks for a flush from the inner scope. It too is held back until the outermost scope
            // ends.
            PlayerPrefs::Save();
        }
        EXPECT_TRUE(PlayerPrefs::IsDirty()) << "an inner scope must not flush for the outer one";
    }
    // Leaving the outer scope has carried out the flush asked for inside it. The crash that
    // follows shows both keys really got to disk.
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
        // Closes and reopens the store while the scope is still alive. When the scope ends just
        // after, it must not bring back the dropped changes.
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
    // Text that looks like a number must still read as the default through GetInt and GetFloat,
    // not as 12.
    PlayerPrefs::SetString("s", "12");
    // The first pass reads values set in this run, the second the ones loaded from disk, so both
    // paths must keep the types apart. The Restart at the end of each pass leaves the store open
    // for what follows.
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
    // Puts the int row on disk first, so the string that follows has to change the type of an
    // existing row rather than insert a new one.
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

    // The same delete is tried twice: here without a Save, so the crash brings the key back, and
    // below with one, so it stays gone.
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);

    PlayerPrefs::DeleteKey("a");
    ASSERT_TRUE(PlayerPrefs::Save());
    Crash();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));

    // DeleteAll follows the same rule: memory is empty at once, but the rows on disk remain until
    // a Save.
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);

    // Keys written after a DeleteAll survive it; everything older does not.
    PlayerPrefs::SetInt("b", 20);
    // Clears the pending b = 20 as well as b and c on disk. Only d, set afterwards, may be left.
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
    // Values that a detour through text, or a conversion that flushes denormals to zero, would
    // change.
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
    // Keys are "f0" to "f12", matching the index in the array.
    for (size_t i = 0; i < std::size(awkward); ++i) PlayerPrefs::SetFloat(std::string("f").append(std::to_string(i)), awkward[i]);
    ASSERT_TRUE(PlayerPrefs::Save());
    Crash();
    for (size_t i = 0; i < std::size(awkward); ++i) {
        // The default is not among the tested values, so a missing key cannot pass for a stored
        // one.
        float back = PlayerPrefs::GetFloat(std::string("f").append(std::to_string(i)), 12345.0f);
        // Compares bit patterns, because NaN is unequal to itself and -0.0 equals 0.0 under ==. A
        // plain comparison would fail on the first and miss a lost sign on the second.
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
    // Gives the Save something to write. The value 99 was put into b behind the store's back, and
    // memory still holds 2 for it.
    PlayerPrefs::SetInt("a", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 5);
    // The crash dropped the cached 2, so this reads the row itself. It is still 99 because b was
    // not among the changed keys.
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 99);
}

TEST_F(PlayerPrefsTest, FailedSaveKeepsChangesForTheNextOne) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());

    // Another writer holds the store, so this Save cannot get in.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write. Readers
    // still get in, but a second writer does not.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    PlayerPrefs::SetInt("a", 2);
    // The pending work is now a change, a wipe and a new key in that order. A failed Save has to
    // keep the wipe as well as the key, or "a" would come back after the retry.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString("s", "kept");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(PlayerPrefs::IsDirty());
    EXPECT_EQ(PlayerPrefs::GetString("s"), "kept");
    EXPECT_FALSE(problems_.empty());
    EXPECT_TRUE(PlayerPrefs::savingFails());
    // Releases the write lock. Without this the retry below could not succeed either.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // No setter is called in between, so this Save can only write what the failed one kept.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::savingFails());
    Crash();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("s"), "kept");
}

TEST_F(PlayerPrefsTest, WithoutAStoreOnDiskPrefsLiveInMemory) {
    // A regular file stands where a directory is needed, so the path cannot be created. Unlike a
    // permission bit, this stops root too.
    WriteBytes(dir_ / "file", "x");
    EXPECT_FALSE(PlayerPrefs::Open(dir_ / "file" / "prefs.db"));
    EXPECT_FALSE(problems_.empty());
    PlayerPrefs::SetInt("a", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    // The change stays pending, since no Save was able to store it.
    EXPECT_TRUE(PlayerPrefs::IsDirty());
}

TEST_F(PlayerPrefsTest, FirstUseOpensTheDataDirectoryStore) {
    // No Open was called. The first use opens the store in the data directory, which the fixture
    // has pointed at the temporary one.
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(fs::exists(DataPaths::File("prefs.db")));
    // Opens the store by explicit path, so it also proves that the first-use store is the same
    // file.
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, RowsThatDoNotFitTheirTypeAreSkipped) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetInt("good", 1);
    // Flushes and closes, so the rows added next through another connection are seen by a fresh
    // load.
    PlayerPrefs::Close();
    // The values follow the columns key, type, ivalue, fvalue, svalue. The bad rows have a type
    // number that is not in use, text where an int belongs, 5000000000 where an int ends at
    // 2147483647, and a string row with no string. The last row is a good one, with its float
    // given as an ordinary SQL number.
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
    // Four rows are skipped but only one warning is logged, so a store with many bad rows does not
    // flood the log.
    EXPECT_EQ(problems_.size(), 1u);
    // A few unusable rows do not make the store damaged, so it is not set aside.
    EXPECT_TRUE(CorruptCopies(dir_).empty());
}

TEST_F(PlayerPrefsTest, DumpJsonListsKeysWithTypes) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetString("b", "hi");
    PlayerPrefs::SetInt("a", 7);
    PlayerPrefs::SetFloat("c", 0.1f);
    // The JSON library throws by default when it has to write a string that is not valid UTF-8, so
    // the dump has to handle this value itself. Below, only the key and type are checked, not what
    // the text became.
    PlayerPrefs::SetString("d", "\xff\xfe"); // not UTF-8: must not throw
    auto dumped = nlohmann::json::parse(PlayerPrefs::DumpJson());
    ASSERT_EQ(dumped.size(), 4u);
    EXPECT_EQ(dumped[0], nlohmann::json::parse(R"({"key":"a","type":"int","value":7})"));
    EXPECT_EQ(dumped[1], nlohmann::json::parse(R"({"key":"b","type":"string","value":"hi"})"));
    // 0.1f widened to double is 0.10000000149011612, which would not equal the 0.1 parsed here.
    // The dump has to write the short form of the float.
    EXPECT_EQ(dumped[2], nlohmann::json::parse(R"({"key":"c","type":"float","value":0.1})"));
    EXPECT_EQ(dumped[3]["key"], "d");
    EXPECT_EQ(dumped[3]["type"], "string");
}

// --- Damaged stores -------------------------------------------------------------------------------------------

// Leaves a store with `count` keys and its WAL folded back into the main file.
// The page size a store's header gives: the tests below spoil whole pages.
std::size_t PageBytes(const fs::path& db) {
    // SQLite stores the page size in bytes 16 and 17 of the file, so 18 bytes are enough. A
    // shorter file gives 0, and callers assert on that before doing arithmetic with it.
    const std::string header = ReadBytes(db).substr(0, 18);
    if (header.size() < 18) return 0;
    // The two bytes are big-endian: 0x10 0x00 gives 4096. They go through an unsigned type first,
    // because char may be signed and 0x80 would turn negative and spoil the result.
    const std::size_t size = std::size_t(std::uint8_t(header[16])) << 8 | std::uint8_t(header[17]);
    // 65536 does not fit in two bytes, so the format writes it as 1.
    return size == 1 ? 65536 : size;
}

// Fills a store through the normal calls and closes it with a flush. With no -wal left, the main
// file holds everything, so bytes spoilt there are not hidden by a newer page in the journal.
void WriteGoodStore(const fs::path& path, int count) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    for (int i = 0; i < count; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(100, 'v'));
    PlayerPrefs::Close();
    ASSERT_FALSE(fs::exists(path.string() + "-wal"));
}

TEST_F(PlayerPrefsTest, DamagedStoreIsKeptAsideAndReplaced) {
    struct Case {
        // The makers are plain function pointers, so their lambdas can capture nothing and get the
        // path as an argument.
        const char* name;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"garbage",
         [](const fs::path& p) {
             std::string junk;
             // The bytes start with 3, not with the text that opens a SQLite file, so the header
             // alone shows this is no store.
             for (int i = 0; i < 8192; ++i) junk += char(i * 7 + 3);
             WriteBytes(p, junk);
         }},
        {"text file", [](const fs::path& p) { WriteBytes(p, "volume=0.5\ncoins=100\n"); }},
        {"wrong columns",
         [](const fs::path& p) {
             // The version matches what this build expects, so the columns must be what makes this
             // store unusable.
             ASSERT_EQ(ExecSql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT);"
                                  "INSERT INTO prefs VALUES('coins', '100');"
                                  "PRAGMA user_version = 1;"),
                       SQLITE_OK);
         }},
        {"damaged page",
         [](const fs::path& p) {
             WriteGoodStore(p, 200);
             std::string bytes = ReadBytes(p);
             const std::size_t page = PageBytes(p);
             ASSERT_GT(page, 0u);
             // The fill below covers the second page, so the file must hold at least two or the
             // iterators would run past its end.
             ASSERT_GE(bytes.size(), 2 * page);
             std::fill(bytes.begin() + page, bytes.begin() + 2 * page, '\xa5'); // the prefs table's root page
             WriteBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = dir_ / c.name;
        fs::create_directory(dir);
        fs::path path = dir / "prefs.db";
        c.make(path);
        // An ASSERT inside a maker leaves only that lambda. Checking here stops the test before it
        // judges a store that was not built as intended.
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        // Taken after the damage and before the open, so the copy is compared with exactly what
        // the store found.
        std::string original = ReadBytes(path);
        problems_.clear();

        EXPECT_TRUE(PlayerPrefs::Open(path));
        EXPECT_TRUE(PlayerPrefs::KeysForDump().empty());
        EXPECT_FALSE(problems_.empty());
        auto copies = CorruptCopies(dir); // with any -wal/-shm beside it
        // rfind at position 0 tests for a prefix. It picks the main file's copy, since that of a
        // journal starts with "prefs.db-wal" instead.
        auto main = std::find_if(copies.begin(), copies.end(), [](const fs::path& p) {
            return p.filename().string().rfind("prefs.db.corrupt-", 0) == 0;
        });
        ASSERT_NE(main, copies.end());
        EXPECT_TRUE(ReadBytes(*main) == original); // not EXPECT_EQ: it would print whole pages

        PlayerPrefs::SetInt("coins", 5);
        PlayerPrefs::Close();
        // The second open checks that the replacement is a sound store: it keeps its key, logs no
        // problem and sets nothing more aside.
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
        // From the second round on, this overwrites the good store that the previous open put in
        // place, so each round sets aside a new main file and a new journal.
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
    // Sorted by content, because the order of the copies' names says nothing certain about which
    // round made them.
    std::sort(mains.begin(), mains.end());
    std::sort(wals.begin(), wals.end());
    EXPECT_EQ(mains, std::vector<std::string>(std::begin(bad), std::end(bad)));
    EXPECT_EQ(wals, (std::vector<std::string>{"first bad store wal", "second bad store wal", "third bad store wal"}));
}

// --- Stores worth more than a fresh start ---------------------------------------------------------------------

constexpr int kRows = 200;

// 1,000 characters, different for every row, so a value read from the wrong row shows; the rows fill several
// table pages, so one page can be spoilt between good ones.
std::string RowValue(int i) {
    // The number is padded with zeros to 998 characters and "v-" makes it 1,000: row 7 is "v-",
    // 997 zeros and "7". TableWithRows builds the same text with printf, so the two must change
    // together.
    std::string n = std::to_string(i);
    return "v-" + std::string(998 - n.size(), '0') + n;
}

// The prefs table as this build makes it, with `extra` columns, and `rows` rows in the form RowValue gives.
std::string TableWithRows(const std::string& extra, int rows = kRows) {
    // The recursion starts at 0 and adds one while i is below rows - 1, so 200 rows are key0 to
    // key199. `extra` is pasted after the last column and needs its own leading comma, as in ",
    // note TEXT". The INSERT names its columns, so an extra one is simply left unset.
    return Str("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ivalue INTEGER, fvalue REAL,"
               " svalue TEXT", extra, ");"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ", rows - 1, ")"
               " INSERT INTO prefs(key, type, svalue) SELECT 'key' || i, 2, printf('v-%0998d', i) FROM n;");
}

// Builds a sound store through the normal calls, with values that RowsPresent can check. The
// assert on the -wal makes sure that later edits to the main file hit the live data.
void WriteRows(const fs::path& path, int count) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    for (int i = 0; i < count; ++i) PlayerPrefs::SetString("key" + std::to_string(i), RowValue(i));
    PlayerPrefs::Close();
    ASSERT_FALSE(fs::exists(path.string() + "-wal"));
}

// How many of key0..key<count-1> the open store holds with their right value; a wrong value fails the test.
int RowsPresent(int count) {
    int present = 0;
    for (int i = 0; i < count; ++i) {
        std::string key = "key" + std::to_string(i);
        // A missing key only lowers the count, since some tests expect lost rows. A wrong value is
        // a failure in each of them.
        if (!PlayerPrefs::HasKey(key)) continue;
        EXPECT_EQ(PlayerPrefs::GetString(key), RowValue(i)) << key;
        ++present;
    }
    return present;
}

// Runs `body` in a child process and returns its wait status.
template <class Body>
int RunChild(Body&& body) {
    pid_t pid = fork();
    if (pid == 0) {
        Log::SetStderrEnabled(false);
        // _exit skips destructors and exit handlers, so an open store is neither flushed nor
        // closed and its journal stays as a crash would leave it. It also keeps the child from
        // going on with the rest of the test run.
        _exit(body());
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return status;
}

// Runs SQL through a connection that is never closed, as a killed game leaves one: the -wal keeps the changes.
void LeaveInWal(const fs::path& db, const std::string& sql) {
    int status = RunChild([&] {
        sqlite3* conn = nullptr;
        int rc = sqlite3_open(db.c_str(), &conn);
        // The journal mode is switched first, so the statements after it go to the -wal. They have
        // to stay below SQLite's default limit of 1000 journal pages, past which a commit folds
        // them into the main file.
        if (rc == SQLITE_OK) rc = sqlite3_exec(conn, ("PRAGMA journal_mode=WAL;" + sql).c_str(), nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A WAL starts with a 32-byte header, so a larger file holds at least some of the changes.
    ASSERT_GT(fs::file_size(db.string() + "-wal"), 32u);
}

// (page number, cells) for every page of `name` of the given kind, in b-tree order (dbstat's path).
std::vector<std::pair<int, int>> Pages(const fs::path& db, const char* name, const char* kind) {
    std::vector<std::pair<int, int>> out;
    sqlite3* conn = nullptr;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_open(db.c_str(), &conn);
    // dbstat exists only in SQLite builds that enable it. Without it the prepare fails and the
    // list comes back empty, so callers that depend on the pages have to check for that.
    if (sqlite3_prepare_v2(conn, "SELECT pageno, ncell FROM dbstat WHERE name = ?1 AND pagetype = ?2 ORDER BY path",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        // SQLITE_STATIC means SQLite keeps the pointer without copying. That is fine here, because
        // both strings outlive the statement.
        sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, kind, -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) out.emplace_back(sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1));
    }
    // The statement has to go first, since sqlite3_close refuses while one is still open. Both
    // calls accept null.
    sqlite3_finalize(stmt);
    sqlite3_close(conn);
    return out;
}

// Overwrites one whole page of a closed store. Pages count from 1, so page 3 of a store with
// 4096-byte pages is bytes 8192 to 12287. The asserts only leave this function, so callers check
// for a fatal failure themselves.
void Scribble(const fs::path& db, int page) {
    std::string bytes = ReadBytes(db);
    const std::size_t size = PageBytes(db);
    ASSERT_GT(size, 0u);
    ASSERT_GE(bytes.size(), size_t(page) * size);
    std::fill(bytes.begin() + (page - 1) * size, bytes.begin() + page * size, '\xa5');
    WriteBytes(db, bytes);
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The one set-aside name under which `dir` keeps a store (".corrupt-..."), checking its main file holds `main`
// and, when `wal` is given, that its WAL sits beside it under the same name holding `wal`.
std::string KeptSet(const fs::path& dir, const std::string& main, const std::optional<std::string>& wal) {
    // Collects the part after "prefs.db" (8 characters), so "prefs.db.corrupt-X" gives
    // ".corrupt-X". A main file and its journal count as one set only when this part is the same
    // for both.
    std::vector<std::string> suffixes;
    for (const std::string& name : Names(dir))
        if (name.rfind("prefs.db.corrupt-", 0) == 0) suffixes.push_back(name.substr(8));
    EXPECT_EQ(suffixes.size(), 1u);
    // With none or several copies there is no single name to return. The failure is already
    // recorded, and the empty result tells the caller not to match names against it.
    if (suffixes.size() != 1) return {};
    EXPECT_TRUE(ReadBytes(dir / ("prefs.db" + suffixes[0])) == main);
    if (wal) {
        EXPECT_TRUE(fs::exists(dir / ("prefs.db-wal" + suffixes[0])));
        EXPECT_TRUE(ReadBytes(dir / ("prefs.db-wal" + suffixes[0])) == *wal);
    }
    return suffixes[0];
}

TEST_F(PlayerPrefsTest, ReadableRowsOfAnUnusableStoreMoveToTheFreshOne) {
    struct Case {
        const char* name;
        // Spoils the store; returns how many rows no longer read.
        int (*spoil)(const fs::path&);
    };
    const Case cases[] = {
        {"damaged index",
         [](const fs::path& p) {
             // This is the index SQLite makes for the text primary key. The rows themselves are in
             // the table's own pages, so spoiling the index leaves no row unreadable and the case
             // returns 0.
             auto pages = Pages(p, "sqlite_autoindex_prefs_1", "leaf");
             EXPECT_FALSE(pages.empty()) << "no dbstat?";
             for (auto [page, cells] : pages) Scribble(p, page);
             return 0;
         }},
        {"damaged table page between good ones",
         [](const fs::path& p) {
             auto leaves = Pages(p, "prefs", "leaf");
             // Three leaves are the least that leave a good page on either side of the spoilt one.
             EXPECT_GE(leaves.size(), 3u);
             if (leaves.size() < 3) return 0;
             Scribble(p, leaves[1].first);
             // A cell on a table leaf is one row, so the page's cell count is the number of rows
             // lost with it.
             return leaves[1].second;
         }},
        {"extra column",
         [](const fs::path& p) {
             // Every row still reads, but the table no longer has the shape this build makes, so
             // the store is replaced and its rows move over.
             EXPECT_EQ(ExecSql(p, "ALTER TABLE prefs ADD COLUMN note TEXT DEFAULT 'x'"), SQLITE_OK);
             return 0;
         }},
        {"no schema version", [](const fs::path& p) {
             // The table is intact and only the version number is missing.
             EXPECT_EQ(ExecSql(p, "PRAGMA user_version = 0"), SQLITE_OK);
             return 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = dir_ / c.name;
        fs::create_directory(dir);
        fs::path path = dir / "prefs.db";
        WriteRows(path, kRows);
        const int lost = c.spoil(path);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const std::string original = ReadBytes(path);
        // The log check below must see only what the coming open reports.
        lines_.clear();

        EXPECT_TRUE(PlayerPrefs::Open(path));
        EXPECT_EQ(RowsPresent(kRows), kRows - lost);
        EXPECT_EQ(PlayerPrefs::KeysForDump().size(), size_t(kRows - lost));
        if (lost) { // rows past the damaged page are found again, not only those before it
            EXPECT_TRUE(PlayerPrefs::HasKey("key0"));
            EXPECT_TRUE(PlayerPrefs::HasKey("key99")); // the last key in the order Save writes them
        }
        // The count in the message has to be the exact number of rows that moved, so a partial
        // recovery cannot pass for a full one.
        EXPECT_TRUE(Logged(Str("recovered ", kRows - lost, " row(s)")));
        KeptSet(dir, original, std::nullopt);

        problems_.clear();
        // The flush and second open show that the recovered rows are in the new store on disk, not
        // just in memory, and that the new store is accepted without complaint.
        PlayerPrefs::Close();
        EXPECT_TRUE(PlayerPrefs::Open(path));
        EXPECT_EQ(RowsPresent(kRows), kRows - lost);
        EXPECT_TRUE(problems_.empty());
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, StoreFromANewerVersionIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"next format",
         [](const fs::path& p) {
             // One version above the 1 this build uses, with an otherwise normal table. The number
             // alone has to cause the refusal.
             WriteRows(p, 3);
             ASSERT_EQ(ExecSql(p, "PRAGMA user_version = 2"), SQLITE_OK);
         }},
        {"far newer, its last saves still in the WAL",
         [](const fs::path& p) { LeaveInWal(p, TableWithRows(", added TEXT") + "PRAGMA user_version = 9;"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = dir_ / c.name;
        fs::create_directory(dir);
        fs::path path = dir / "prefs.db";
        c.make(path);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        // The first case has no -wal, so its bytes are "" here and must still be "" at the end.
        const std::string main = ReadBytes(path), wal = ReadBytes(path.string() + "-wal");

        for (int open = 0; open < 2; ++open) { // and refused again: never emptied on the way
            problems_.clear();
            EXPECT_FALSE(PlayerPrefs::Open(path));
            EXPECT_EQ(PlayerPrefs::state(), PlayerPrefs::State::Refused);
            EXPECT_NE(PlayerPrefs::lastOpenError().find("newer version"), std::string::npos) << PlayerPrefs::lastOpenError();
            EXPECT_FALSE(problems_.empty());
            EXPECT_TRUE(PlayerPrefs::savingFails());
            EXPECT_TRUE(PlayerPrefs::KeysForDump().empty());
            // Both the Save and the flushing Close after it have a pending change, and neither may
            // touch the newer store.
            PlayerPrefs::SetInt("coins", 300); // a new game's first write must not reach it
            EXPECT_FALSE(PlayerPrefs::Save());
            PlayerPrefs::Close();
        }
        EXPECT_TRUE(ReadBytes(path) == main);
        EXPECT_TRUE(ReadBytes(path.string() + "-wal") == wal);
        // A refused store is not damaged, so no set-aside copy may appear. A -wal or -shm is
        // allowed, as SQLite may create them while looking at the store.
        for (const std::string& name : Names(dir))
            EXPECT_TRUE(name == "prefs.db" || name == "prefs.db-wal" || name == "prefs.db-shm") << name;
    }
}

// --- Stores with smaller pages than this build makes ------------------------------------------------------------

// A store as earlier builds made it: 4 KB pages, `rows` rows.
void WriteSmallPagedStore(const fs::path& path, int rows) {
    // The page size has to come before the table, because SQLite fixes it once the first page is
    // written. The assert below confirms that it took effect.
    ASSERT_EQ(ExecSql(path, Str("PRAGMA page_size = 4096;", TableWithRows("", rows), "PRAGMA user_version = 1;").c_str()),
              SQLITE_OK);
    ASSERT_EQ(PageBytes(path), 4096u);
}

TEST_F(PlayerPrefsTest, SmallPagedStoreIsRebuiltOnceKeepingEveryKey) {
    WriteSmallPagedStore(StorePath(), kRows);
    // Its last save still in the WAL, as a killed game of an earlier build leaves it.
    LeaveInWal(StorePath(), "INSERT INTO prefs(key, type, ivalue) VALUES('coins', 0, 300);");
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    EXPECT_EQ(RowsPresent(kRows), kRows);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 300);
    // A rebuild is routine work. It is logged, but not as a warning, and no copy is set aside.
    EXPECT_TRUE(problems_.empty());
    EXPECT_TRUE(Logged("rebuilt"));
    // Reads the size from the main file's header, so the bigger pages must be in the store itself
    // and not just in its journal.
    EXPECT_GT(PageBytes(StorePath()), 4096u);
    EXPECT_TRUE(CorruptCopies(dir_).empty());

    PlayerPrefs::SetInt("coins", 301);
    ASSERT_TRUE(PlayerPrefs::Save());
    // Cleared before the reopen, so a "rebuilt" line found below could only come from the second
    // start.
    lines_.clear();
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 301);
    EXPECT_EQ(RowsPresent(kRows), kRows);
    EXPECT_FALSE(Logged("rebuilt")) << "rebuilt at every start";
    EXPECT_TRUE(problems_.empty());
}

// The process dies while its store is being rebuilt with bigger pages: the next start finds every key.
TEST_F(PlayerPrefsTest, KillWhileRebuildingPagesLosesNothing) {
    constexpr int kBigRows = 1500; // 1.5 MB: a rebuild that takes long enough to be killed in
    // Filling the store is done once. Each round then works on a copy of the same old store.
    const fs::path tmpl = dir_ / "template.db";
    WriteSmallPagedStore(tmpl, kBigRows);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // How long an open that rebuilds takes here.
    fs::create_directory(dir_ / "timed");
    fs::copy_file(tmpl, dir_ / "timed" / "prefs.db");
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(PlayerPrefs::Open(dir_ / "timed" / "prefs.db"));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    // Closed before the forks below, so that no child inherits the connection.
    PlayerPrefs::Close(false);

    // Seeded from the test runner, so runs with the same seed draw the same delays.
    std::mt19937 rng(testing::UnitTest::GetInstance()->random_seed());
    int unfinished = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path dir = dir_ / Str("round", round);
        fs::create_directory(dir);
        const fs::path path = dir / "prefs.db";
        fs::copy_file(tmpl, path);
        // The child sends one byte once its open has finished. The parent never waits for it, but
        // uses it afterwards to tell whether the kill came before that point.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Log::SetStderrEnabled(false);
            const char done = PlayerPrefs::Open(path) ? 1 : 2;
            if (write(fds[1], &done, 1) != 1) _exit(4);
            pause(); // killed here at the latest
            _exit(0);
        }
        // The parent must not hold a write end itself, or its read below would wait forever after
        // the child died without reporting.
        close(fds[1]);
        // The delay runs from 0 to 1.2 times the measured open. If that took 50,000 microseconds,
        // kills land between 0 and 60,000, so most fall inside the rebuild and a few after it.
        usleep(useconds_t(rng() % std::uint32_t(took.count() * 12 / 10 + 1)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        char done = 0;
        // The pipe ended without a byte, so the child died before Open returned.
        if (read(fds[0], &done, 1) != 1) ++unfinished;
        close(fds[0]);

        problems_.clear();
        // This start may find the old store, a half-made one or the finished one. In each case
        // every row must be there, with no warning and nothing set aside.
        ASSERT_TRUE(PlayerPrefs::Open(path));
        EXPECT_EQ(RowsPresent(kBigRows), kBigRows);
        EXPECT_EQ(PlayerPrefs::KeysForDump().size(), size_t(kBigRows));
        EXPECT_TRUE(problems_.empty());
        EXPECT_TRUE(CorruptCopies(dir).empty());
        PlayerPrefs::Close(false);
        EXPECT_GT(PageBytes(path), 4096u);
    }
    // Guards the test itself: if every open had finished before its kill, the rounds above would
    // have proved nothing.
    EXPECT_GT(unfinished, 0) << "no kill landed before the open was done";
}

int stepsLeft = 0; // for the child killed at a given step

TEST_F(PlayerPrefsTest, KillWhileSettingAsideLosesNothing) {
    // What a crash can leave: the main file without a table, every row in the -wal. The extra column makes the
    // store unusable as it stands, though each row reads.
    fs::path tmpl = dir_ / "template";
    fs::create_directory(tmpl);
    // The rows are committed only to the journal. Losing the -wal while moving the files would
    // therefore lose all of them.
    LeaveInWal(tmpl / "prefs.db", TableWithRows(", note TEXT") + "PRAGMA user_version = 1;");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::string main = ReadBytes(tmpl / "prefs.db"), wal = ReadBytes(tmpl / "prefs.db-wal");

    bool ranThrough = false;
    // Each round dies one step later than the round before, until a child gets through the whole
    // open. The bound of 20 stops the loop if that never happens.
    for (int step = 1; !ranThrough && step < 20; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        fs::path dir = dir_ / std::to_string(step);
        fs::copy(tmpl, dir);
        fs::path path = dir / "prefs.db";
        int status = RunChild([&] {
            // The log hook is a plain function and cannot capture, so the step count reaches it
            // through the global.
            stepsLeft = step;
            Log::SetHook(
                [](LogLevel, std::string_view line, void*) {
                    // Each "set-aside step" line counts down and the child ends at the chosen one.
                    // For step 3 it survives two such lines and dies on the third. Exit code 8
                    // means that line was the final "done", 9 an earlier one, and 0 that the open
                    // returned.
                    if (line.find("set-aside step") != line.npos && --stepsLeft == 0)
                        _exit(line.find("step: done") != line.npos ? 8 : 9);
                },
                nullptr);
            PlayerPrefs::Open(path);
            return 0;
        });
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ranThrough = WEXITSTATUS(status) == 0;
        // Only a move stopped before its last step leaves work for the next start. With code 8 the
        // files are already in place, so that start must log no problem.
        const bool cutShort = WEXITSTATUS(status) == 9;

        problems_.clear();
        ASSERT_TRUE(PlayerPrefs::Open(path));
        EXPECT_EQ(RowsPresent(kRows), kRows);
        EXPECT_EQ(cutShort, !problems_.empty()) << "a restart that finishes a move says so";
        // Wherever the move was cut, the main file and its journal must end up under one shared
        // name with their bytes unchanged.
        std::string suffix = KeptSet(dir, main, wal);
        for (const std::string& name : Names(dir))
            EXPECT_TRUE(name == "prefs.db" || name == "prefs.db-wal" || name == "prefs.db-shm" ||
                        (!suffix.empty() && name.find(suffix) != name.npos))
                << name;
        PlayerPrefs::Close();
    }
    // Shows that the loop covered every step and did not just run into its bound.
    EXPECT_TRUE(ranThrough);
}

TEST_F(PlayerPrefsTest, WalLeftWithoutItsStoreIsNeverDropped) {
    fs::path tmpl = dir_ / "template";
    fs::create_directory(tmpl);
    LeaveInWal(tmpl / "prefs.db", TableWithRows(", note TEXT") + "PRAGMA user_version = 1;");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::string main = ReadBytes(tmpl / "prefs.db"), wal = ReadBytes(tmpl / "prefs.db-wal");

    struct Case {
        const char* name;
        bool keptMain;  // an older build moved the main file aside and was killed before its WAL
        bool emptyMain; // an empty store file was made since
    };
    const Case cases[] = {
        {"move cut short by an older build", true, false},
        {"move cut short, empty store since", true, true},
        {"WAL alone", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = dir_ / c.name;
        fs::create_directory(dir);
        // Only the journal and its -shm are put in place. The matching main file is missing, or
        // lies under a set-aside name.
        fs::copy_file(tmpl / "prefs.db-wal", dir / "prefs.db-wal");
        fs::copy_file(tmpl / "prefs.db-shm", dir / "prefs.db-shm");
        // Last written before the move was cut short, after the older copies were kept.
        const std::chrono::sys_seconds june2019 = std::chrono::sys_days{std::chrono::year{2019} / 6 / 1};
        // The journal's time lies between the name stamps: the two decoys are stamped earlier and
        // the copy that belongs to it later. That leaves one copy the journal can go with.
        fs::last_write_time(dir / "prefs.db-wal", fs::file_time_type::clock::from_sys(june2019));
        // Older copies without a WAL, which must be left alone: not a store, and a store but not the newest.
        WriteBytes(dir / "prefs.db.corrupt-20190101-000000", "not a store");
        ASSERT_EQ(ExecSql(dir / "prefs.db.corrupt-20180101-000000", "CREATE TABLE t(x)"), SQLITE_OK);
        const std::string decoy = ReadBytes(dir / "prefs.db.corrupt-20180101-000000");
        // The main file this journal belongs to, under the name an interrupted move gave it.
        if (c.keptMain) fs::copy_file(tmpl / "prefs.db", dir / "prefs.db.corrupt-20200101-000000");
        // An empty file at the store's path must not be taken for the main file of the waiting
        // journal.
        if (c.emptyMain) WriteBytes(dir / "prefs.db", "");
        problems_.clear();

        EXPECT_TRUE(PlayerPrefs::Open(dir / "prefs.db"));
        EXPECT_FALSE(problems_.empty());
        if (c.keptMain) {
            EXPECT_EQ(RowsPresent(kRows), kRows);
            // Together again under one name.
            bool whole = false;
            for (const std::string& name : Names(dir)) {
                // Passes over the decoys by comparing content, so that only the copy of the real
                // main file is checked for a journal of the same suffix.
                if (name.rfind("prefs.db.corrupt-", 0) != 0 || ReadBytes(dir / name) != main) continue;
                whole = ReadBytes(dir / ("prefs.db-wal" + name.substr(8))) == wal;
            }
            EXPECT_TRUE(whole);
        } else {
            // The journal's rows cannot be used without the main file, so the new store starts
            // empty. The journal itself must still be kept under a set-aside name with its bytes
            // unchanged.
            EXPECT_TRUE(PlayerPrefs::KeysForDump().empty());
            bool kept = false;
            for (const std::string& name : Names(dir))
                kept = kept || (name.rfind("prefs.db-wal.corrupt-", 0) == 0 && ReadBytes(dir / name) == wal);
            EXPECT_TRUE(kept);
        }
        // Neither decoy may be changed or paired with the journal.
        EXPECT_EQ(ReadBytes(dir / "prefs.db.corrupt-20190101-000000"), "not a store");
        EXPECT_TRUE(ReadBytes(dir / "prefs.db.corrupt-20180101-000000") == decoy);
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, FullDiskKeepsChangesAndTriesAgainAtEverySave) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PlayerPrefs::SetInt("coins", 1);
    PlayerPrefs::SetString("name", "Rex");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::savingFails());

    PlayerPrefs::SetPageLimitForTest(1); // not one page more than the store has
    problems_.clear();
    PlayerPrefs::SetInt("coins", 2);
    // 64 KB cannot fit in the pages the store already has, so the whole flush fails, including the
    // small change to coins.
    PlayerPrefs::SetString("big", std::string(64 * 1024, 'x'));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(problems_.size(), 1u) << "said once, not at every save";
    EXPECT_TRUE(PlayerPrefs::savingFails());
    EXPECT_TRUE(PlayerPrefs::IsDirty());
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 2);
    // The disk keeps the last flush that got through.
    std::string onDisk;
    sqlite3* other = nullptr;
    // Reads through a second connection, because the open store answers from memory, where coins
    // is already 2.
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &other), SQLITE_OK);
    // Joins the rows in key order into one string, taking the int column or, when it is null, the
    // text. A half-written flush would show here as coins=2 beside the old name.
    sqlite3_exec(
        other, "SELECT group_concat(key || '=' || coalesce(ivalue, svalue), ',') FROM (SELECT * FROM prefs ORDER BY key)",
        [](void* out, int, char** v, char**) {
            *static_cast<std::string*>(out) = v[0] ? v[0] : "";
            return 0;
        },
        &onDisk, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(onDisk, "coins=1,name=Rex");

    // No setter runs between this and the Save, so the retry writes just what the failed saves
    // kept.
    PlayerPrefs::SetPageLimitForTest(0);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::savingFails());
    EXPECT_TRUE(Logged("works again"));
    Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("big").size(), 64u * 1024);

    // A first start on a full disk: no store can be made yet, one is once there is room.
    PlayerPrefs::SetPageLimitForTest(1);
    fs::path fresh = dir_ / "fresh.db";
    // The store cannot even be created, yet the prefs stay usable in memory and the state is
    // ReadOnly rather than Refused.
    EXPECT_FALSE(PlayerPrefs::Open(fresh));
    EXPECT_EQ(PlayerPrefs::state(), PlayerPrefs::State::ReadOnly);
    EXPECT_TRUE(PlayerPrefs::savingFails());
    PlayerPrefs::SetInt("coins", 300);
    EXPECT_FALSE(PlayerPrefs::Save());
    PlayerPrefs::SetPageLimitForTest(0);
    // This Save has to create the store as well as write the key, which takes the state from
    // ReadOnly to Writable.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::state(), PlayerPrefs::State::Writable);
    // Closes without a flush, so the 300 read next must come from the Save above.
    PlayerPrefs::Close(false);
    EXPECT_TRUE(PlayerPrefs::Open(fresh));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 300);
}

// Checks made in a child process, sent back as text.
struct ChildChecks {
    std::string failed;
    // A gtest check that fails in a forked child is recorded in the child's memory and dies with
    // it. This gathers the messages as text, which the child sends to the parent.
    void operator()(bool ok, const std::string& what) {
        if (!ok) failed += what + "\n";
    }
};

// Runs `before` in a child process that cannot write to the test's files, then `between` here (with full
// rights), then `after` in the child. Root ignores file modes, so a root test drops the child to nobody first.
// Returns the child's failed checks, or nothing when it could not give up its rights.
template <class Before, class Between, class After>
std::optional<std::string> RunWithoutWriteAccess(const fs::path& dir, Before&& before, Between&& between, After&& after) {
    // `up` carries the child's ready byte and later its failed checks, `down` carries the parent's
    // go-ahead.
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        // Each side closes the ends it does not use. Otherwise a read could wait forever on a pipe
        // whose real writer is gone.
        close(up[0]);
        close(down[1]);
        Log::SetStderrEnabled(false);
        // Supplementary groups and group id have to go before the user id, because after setuid
        // the process may no longer change them. Code 77 tells the parent that the setup is not
        // possible here, which is not a failed check.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        if (access(dir.c_str(), R_OK | X_OK) != 0) _exit(77); // the temporary directory is private to root
        ChildChecks check;
        before(check);
        char go = 0;
        // Reports that `before` is done, then waits until the parent has looked at the files and
        // changed their modes. The process stays the same throughout, so `after` sees the same
        // open store and pending changes.
        if (write(up[1], "1", 1) != 1 || read(down[0], &go, 1) != 1) _exit(3);
        after(check);
        if (!check.failed.empty() && write(up[1], check.failed.data(), check.failed.size()) < 0) _exit(4);
        _exit(0);
    }
    close(up[1]);
    close(down[0]);
    char ready = 0;
    // A child that gave up early closes the pipe without sending a byte. `between` is then skipped
    // and the exit status below gives the reason.
    if (read(up[0], &ready, 1) == 1) {
        between();
        if (write(down[1], "1", 1) != 1) ADD_FAILURE() << "child gone";
    }
    close(down[1]);
    std::string failed;
    char buf[512];
    // Reads until the child closes its end by exiting. Waiting for the child first could hang, as
    // a long report can fill the pipe and block it.
    for (ssize_t n; (n = read(up[0], buf, sizeof buf)) > 0;) failed.append(buf, size_t(n));
    close(up[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed += Str("child ended with status ", status, "\n");
    return failed;
}

TEST_F(PlayerPrefsTest, ReadOnlyDiskLoadsTheStoreAndNeverWritesIt) {
    enum Kind { Clean, WalAndShm, WalOnly, Damaged };
    struct Case {
        const char* name;
        Kind kind;
        fs::perms file;
    };
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto readWrite = readOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const Case cases[] = {
        {"read-only directory and file", Clean, readOnly},
        {"read-only directory, writable file", Clean, readWrite},
        {"crash left a WAL and its -shm", WalAndShm, readOnly},
        {"crash left a WAL, -shm lost", WalOnly, readOnly},
        {"damaged store", Damaged, readOnly},
    };
    // The temporary directory starts out private to its owner. A child that has dropped to another
    // user needs to enter and list it, so everything but group and others' write access is
    // granted.
    fs::permissions(dir_, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
    constexpr int kKeys = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = dir_ / c.name;
        fs::create_directory(dir);
        fs::path path = dir / "prefs.db";
        WriteRows(path, kKeys);
        // The crash cases save one more key than the 50 written at first. They expect 51, and the
        // extra one is in the journal alone.
        const int keys = kKeys + (c.kind == WalAndShm || c.kind == WalOnly);
        if (c.kind == WalAndShm || c.kind == WalOnly) {
            // The child opens the store, saves one more row and exits without closing, which
            // leaves the -wal and -shm in place.
            int status = RunChild([&] {
                PlayerPrefs::Open(path);
                PlayerPrefs::SetString("key" + std::to_string(kKeys), RowValue(kKeys));
                return PlayerPrefs::Save() ? 0 : 1; // and dies without closing
            });
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            ASSERT_TRUE(fs::exists(path.string() + "-wal"));
            // The directory becomes read-only below, so a lost -shm cannot be made again there.
            // The journal's row has to load without one.
            if (c.kind == WalOnly) fs::remove(path.string() + "-shm");
        }
        // Only the index is spoilt, so all 50 rows still read and `keys` stays the same. The copy
        // and replacement that such a store calls for are not possible on this disk.
        if (c.kind == Damaged)
            for (auto [page, cells] : Pages(path, "sqlite_autoindex_prefs_1", "leaf")) Scribble(path, page);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        // A snapshot of names and bytes. It is taken before the modes change and compared while
        // the child holds the store open.
        std::map<std::string, std::string> before;
        for (const std::string& name : Names(dir)) {
            before[name] = ReadBytes(dir / name);
            fs::permissions(dir / name, c.file);
        }
        // Without write access to the directory no file can be created, renamed or removed in it,
        // even in the case where the store file itself is writable.
        fs::permissions(dir, readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);

        auto failed = RunWithoutWriteAccess(
            dir,
            [&](ChildChecks& check) {
                check(!PlayerPrefs::Open(path), "Open says the store is writable");
                check(PlayerPrefs::state() == PlayerPrefs::State::ReadOnly, "not ReadOnly");
                check(PlayerPrefs::savingFails(), "savingFails is false");
                check(!PlayerPrefs::lastOpenError().empty(), "no reason given");
                check(int(PlayerPrefs::KeysForDump().size()) == keys, Str(PlayerPrefs::KeysForDump().size(), " keys loaded"));
                check(PlayerPrefs::GetString("key7") == RowValue(7), "key7 lost");
                // The child works on its own copy of the fixture, so problems_ holds what its Open
                // just logged. The three failing saves below must add nothing to it.
                const size_t said = problems_.size();
                check(said > 0, "nothing in the log");
                PlayerPrefs::SetInt("coins", 7);
                for (int i = 0; i < 3; ++i) check(!PlayerPrefs::Save(), "a Save got through");
                check(problems_.size() == said, "each failing save is logged");
                check(PlayerPrefs::GetInt("coins") == 7, "the change is gone from memory");
            },
            [&] {
                // First checks that nothing new appeared and no byte changed, then hands back the
                // write rights. Files are opened to all users, since the child may be running as
                // another one.
                for (const std::string& name : Names(dir)) EXPECT_TRUE(before.contains(name)) << name << " appeared";
                for (const auto& [name, bytes] : before) EXPECT_TRUE(ReadBytes(dir / name) == bytes) << name << " changed";
                fs::permissions(dir, fs::perms::all);
                for (const std::string& name : Names(dir)) fs::permissions(dir / name, readWrite);
            },
            [&](ChildChecks& check) {
                // The first Save after the disk takes writes again has to store the pending change
                // without a new Open.
                check(PlayerPrefs::Save(), "no Save once the disk takes writes");
                check(PlayerPrefs::state() == PlayerPrefs::State::Writable, "not Writable");
                check(!PlayerPrefs::savingFails(), "savingFails stays true");
                check(Logged("works again"), "recovery not logged");
                PlayerPrefs::Close();
            });
        // An empty optional means the child could not give up its rights, so the test is skipped
        // rather than passed.
        if (!failed) GTEST_SKIP() << "cannot run a process without write access here";
        EXPECT_EQ(*failed, "");

        ASSERT_TRUE(PlayerPrefs::Open(path));
        EXPECT_EQ(RowsPresent(keys), keys);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 7);
        // Setting the damaged store aside had to wait until the disk took writes. The copy must
        // hold the same bytes as before the child first opened it.
        if (c.kind == Damaged) KeptSet(dir, before["prefs.db"], std::nullopt);
        PlayerPrefs::Close();
    }
}

// --- Kill during Save -----------------------------------------------------------------------------------------

constexpr int kBatchKeys = 50;

std::string BatchKey(int k) { return "batch/" + std::to_string(k); }

// Starts with the iteration number and is filled to 50 KB with a letter that repeats every 26
// iterations. Iterations 0 and 26 both use 'a', and the number in front still tells them apart.
std::string BigValue(int iteration) {
    std::string s = "iteration " + std::to_string(iteration) + ";";
    s.resize(50 * 1024, char('a' + iteration % 26));
    return s;
}

// Child side: flush batches until killed, telling the parent after each completed Save.
[[noreturn]] void SaveForever(const fs::path& path, int first, int reportFd) {
    // The exit codes tell the failures apart: 3 for the open, 2 for a Save and 4 for the pipe. The
    // parent expects death by signal, so any of them fails the test.
    if (!PlayerPrefs::Open(path)) _exit(3);
    for (int i = first; i < first + 1'000'000; ++i) {
        // Every key of the batch carries the iteration, in three types and over many pages. A
        // flush that reached the disk in part would leave keys from two iterations.
        for (int k = 0; k < kBatchKeys; ++k) PlayerPrefs::SetInt(BatchKey(k), i);
        PlayerPrefs::SetFloat("batch/float", float(i) + 0.5f);
        PlayerPrefs::SetString("batch/big", BigValue(i));
        if (!PlayerPrefs::Save()) _exit(2);
        // Sent after the Save returned, so the parent may rely on a reported iteration being on
        // disk.
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
    }
    _exit(0);
}

// The iteration every batch key agrees on (-1: no batch saved yet), or nothing if they disagree.
std::optional<int> StoredIteration() {
    int it = PlayerPrefs::GetInt(BatchKey(0), -1);
    for (int k = 0; k < kBatchKeys; ++k)
        if (PlayerPrefs::GetInt(BatchKey(k), -1) != it) return std::nullopt;
    // With no batch key there must be nothing at all. A leftover float or big text would mean part
    // of a first flush got through.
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
        // Iterations go on from what the disk holds, so each round writes values not stored before
        // and a stale batch cannot pass for a new one.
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
        // Stops early if the pipe ends, which means the child quit by itself. The check on its
        // status below then reports that.
        for (int wanted = int(rng() % 5); wanted > 0 && read(fds[0], &value, sizeof value) == sizeof value; --wanted)
            reported = value;
        usleep(rng() % 3000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
        close(fds[0]);
        // Any other ending means the child ran into an error of its own, and the round would say
        // nothing about being killed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "saver stopped by itself, status " << status;

        problems_.clear();
        ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
        EXPECT_TRUE(problems_.empty());
        EXPECT_TRUE(CorruptCopies(dir_).empty());
        std::optional<int> now = StoredIteration();
        ASSERT_TRUE(now.has_value()) << "keys of one batch disagree: a torn flush";
        // The last reported flush is on disk; at most one more finished before its report got out.
        const int floor = reported >= 0 ? reported : stored;
        // If 7 was the last report, the disk must hold 7, or 8 when the kill came after the Save
        // but before its report. With no report in this round it must hold the old batch or the
        // first new one.
        EXPECT_TRUE(*now == floor || *now == (reported >= 0 ? reported + 1 : first))
            << "stored " << *now << ", last reported " << reported << ", before " << stored;
        // Counts the reported saves of this round: first 8 and last report 10 make 3. The check
        // after the loop makes sure that the kills did not all come before the first Save.
        completedSaves += reported >= 0 ? reported - first + 1 : 0;
        stored = *now;
    }
    EXPECT_GT(completedSaves, 0);
}

// --- Folding the journal -------------------------------------------------------------------------------------

// Small journal limits, so that a few saves cross them; restored when the test ends.
class PlayerPrefsJournalTest : public PlayerPrefsTest {
protected:
    static constexpr int kFoldAt = 64, kCap = 512; // pages
    void SetUp() override {
        PlayerPrefsTest::SetUp();
        // Set after the base SetUp has closed any open store and before the test opens its own, so
        // the limits hold from the first save on.
        PlayerPrefs::SetJournalLimitsForTest(kFoldAt, kCap);
    }
    void TearDown() override {
        // The store is closed before the hook and the limits are reset, so they do not change
        // under an open store.
        PlayerPrefs::Close(false);
        PlayerPrefs::SetCheckpointHookForTest(nullptr, nullptr);
        PlayerPrefs::SetJournalLimitsForTest(0, 0);
        PlayerPrefsTest::TearDown();
    }
};

// Shared between the test and whichever thread folds the journal, so its counters are read and
// written under the mutex. `saver` is the thread that creates the object, which is the one that
// calls Save in the test.
struct PassLog {
    std::mutex mutex;
    int passes = 0;
    bool onSavingThread = false;
    std::thread::id saver = std::this_thread::get_id();
};

void NotePass(bool running, void* user) {
    auto* log = static_cast<PassLog*>(user);
    std::lock_guard lock(log->mutex);
    // The hook is called with `running` true when a pass starts. Other calls are ignored, so a
    // pass counts once.
    if (!running) return;
    ++log->passes;
    log->onSavingThread |= std::this_thread::get_id() == log->saver;
}

// Saves back to back, faster than any disk folds them: the journal is folded by another thread,
// never grows far past its cap, and what it held is in the store after a crash.
TEST_F(PlayerPrefsJournalTest, JournalIsFoldedOffTheSavingThreadAndStaysBounded) {
    ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
    PassLog log;
    PlayerPrefs::SetCheckpointHookForTest(&NotePass, &log);
    const fs::path wal = StorePath().string() + "-wal";
    const std::size_t pageBytes = PageBytes(StorePath());
    ASSERT_GT(pageBytes, 0u);
    // Frames a save adds: its 50 KB value's pages and the few of the table it changes.
    const int framesPerSave = int((50 * 1024 + pageBytes - 1) / pageBytes) + 1;
    // framesPerSave rounds the 50 KB up to whole pages and adds one. With 16384-byte pages that is
    // 4 + 1 = 5 frames, and 10 * 512 / 5 gives 1024 saves.
    const int kSaves = 10 * kCap / framesPerSave; // about ten times the cap in all
    std::uintmax_t largest = 0;
    for (int i = 0; i < kSaves; ++i) {
        PlayerPrefs::SetString("batch/big", BigValue(i));
        PlayerPrefs::SetInt("batch/n", i);
        ASSERT_TRUE(PlayerPrefs::Save()) << i;
        // Measured after each save, because the journal can shrink or start over between them and
        // its final size would not show the peak.
        largest = std::max(largest, fs::file_size(wal));
    }
    {
        // The folding thread may still be in the hook, so the counters are read under the lock.
        std::lock_guard lock(log.mutex);
        EXPECT_GT(log.passes, 0);
        EXPECT_FALSE(log.onSavingThread) << "a Save folded the journal itself";
    }
    // The cap, and a few saves that may slip past it while a slow disk folds.
    const std::uintmax_t frame = pageBytes + 24;
    // A frame is a page plus a 24-byte header. The limit allows the cap and four saves more, which
    // is 512 + 20 frames when a save takes 5.
    EXPECT_LE(largest, frame * std::uintmax_t(kCap + 4 * framesPerSave)) << "the journal outgrew its cap";
    Crash();
    // The reopened store must hold the last save, whether its pages were already folded or still
    // in the journal.
    EXPECT_EQ(PlayerPrefs::GetInt("batch/n", -1), kSaves - 1);
    EXPECT_EQ(PlayerPrefs::GetString("batch/big"), BigValue(kSaves - 1));
    EXPECT_TRUE(problems_.empty());
}

// Child side of the kill test below: tells the parent of every save it completes (its iteration)
// and of every fold of the journal that starts (-1).
int passReportFd = -1;
void ReportPass(bool running, void*) {
    // Iterations start at 0, so -1 cannot be mistaken for one. Writes this small to a pipe are
    // atomic, so reports from the folding and the saving thread do not mix.
    const int started = -1;
    if (running && write(passReportFd, &started, sizeof started) != sizeof started) _exit(5);
}

// The process dies while another thread folds the journal into the store: every key is still at
// its old or its new value, one whole flush.
TEST_F(PlayerPrefsJournalTest, KilledWhileTheJournalIsFoldedLeavesOneWholeFlush) {
    std::mt19937 rng(testing::UnitTest::GetInstance()->random_seed());
    int stored = -1;
    int passesSeen = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        PlayerPrefs::Close(false);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int first = stored + 1;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            passReportFd = fds[1];
            // Set in the child alone. The small journal limits need no second call, because the
            // child inherits them from SetUp through the fork.
            PlayerPrefs::SetCheckpointHookForTest(&ReportPass, nullptr);
            SaveForever(StorePath(), first, fds[1]);
        }
        close(fds[1]);

        // Kill a little after the 1st to 3rd fold has started, most likely while it runs.
        int reported = -1, value = 0;
        // Saves and fold starts arrive on one pipe. The loop counts down on -1 only and remembers
        // the last iteration it passed on the way.
        for (int folds = 1 + int(rng() % 3); folds > 0 && read(fds[0], &value, sizeof value) == sizeof value;) {
            if (value < 0) {
                --folds;
                ++passesSeen;
            } else {
                reported = value;
            }
        }
        // Much shorter than in the test above, since the fold has already begun when its report
        // arrives.
        usleep(rng() % 400);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Drains what the child sent before it died. Fold reports are skipped so that `reported`
        // stays the last completed save.
        while (read(fds[0], &value, sizeof value) == sizeof value)
            if (value >= 0) reported = value;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "saver stopped by itself, status " << status;

        problems_.clear();
        ASSERT_TRUE(PlayerPrefs::Open(StorePath()));
        EXPECT_TRUE(problems_.empty());
        EXPECT_TRUE(CorruptCopies(dir_).empty());
        std::optional<int> now = StoredIteration();
        ASSERT_TRUE(now.has_value()) << "keys of one batch disagree: a torn flush";
        const int floor = reported >= 0 ? reported : stored;
        EXPECT_TRUE(*now == floor || *now == (reported >= 0 ? reported + 1 : first))
            << "stored " << *now << ", last reported " << reported << ", before " << stored;
        stored = *now;
    }
    // Each of the 10 rounds waits for at least one fold to start, so a smaller count means that
    // some round ended without one.
    EXPECT_GE(passesSeen, 10) << "the journal was never folded while saving";
}

// --- DataPaths ------------------------------------------------------------------------------------------------

class DataPathsTest : public ::testing::Test {
protected:
    // The variables are read before anything that can fail, because TearDown also runs after a
    // failed SetUp and restores them by index. An unset variable is kept as nullopt, apart from
    // one set to "".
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
    // nullopt removes the variable, while an empty string sets it to empty. The tests below need
    // both, since the two have to resolve alike.
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    static void Capture(LogLevel level, std::string_view, void* self) {
        if (level >= LogLevel::Warning) ++static_cast<DataPathsTest*>(self)->problems_;
    }

    // Order matters: saved_ is filled and read back by the same index.
    static constexpr const char* kVars[] = {"PETSHOP_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved_;
    fs::path dir_;
    int problems_ = 0;
};

TEST_F(DataPathsTest, ResolutionOrder) {
    const std::string d = dir_.string();
    struct Case {
        const char* name;
        // The fields stand in order of precedence, so each case shows which source wins when those
        // before it are missing or unusable.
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
        // A case without an override passes the empty path, which clears the one left by the case
        // before.
        DataPaths::SetOverride(c.override.value_or(""));
        Set("PETSHOP_DATA_DIR", c.petshop);
        Set("XDG_DATA_HOME", c.xdg);
        Set("HOME", c.home);
        EXPECT_EQ(DataPaths::Directory(), fs::path(c.expected));
        // Asking for the directory also creates it, with any missing parents: the ".local/share"
        // path does not exist beforehand.
        EXPECT_TRUE(fs::is_directory(c.expected));
        EXPECT_EQ(DataPaths::File("prefs.db"), fs::path(c.expected) / "prefs.db");
    }
    // Falling through to the next source is normal, so not even the ignored relative path may log
    // a warning.
    EXPECT_EQ(problems_, 0);
}

TEST_F(DataPathsTest, FileNamesStayInsideTheDirectory) {
    DataPaths::SetOverride(dir_);
    // The list mixes ways out of the directory, names with either slash, special names and "a..b",
    // which is refused although it could not leave the directory.
    for (const char* name : {"../evil", "..", ".", "", "a/b", "/etc/passwd", "x\\y", "a..b"}) {
        SCOPED_TRACE(name);
        problems_ = 0;
        fs::path p = DataPaths::File(name);
        // Whatever was asked for, the result is a file directly in the data directory, so a caller
        // can use the path as it is.
        EXPECT_EQ(p.parent_path(), dir_);
        EXPECT_NE(p.filename(), "..");
        EXPECT_NE(p.filename(), ".");
        EXPECT_EQ(p.filename().string().find('/'), std::string::npos);
        // One warning per bad name. The counter is reset for each, so a silent name cannot hide
        // behind a noisy one.
        EXPECT_EQ(problems_, 1);
    }
}

} // namespace
