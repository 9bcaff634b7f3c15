#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Stored type of a pref; the numbers are what the store's `type` column holds.
enum class PrefType { Int = 0, Float = 1, String = 2 };

using PrefValue = std::variant<int, float, std::string>; // index == PrefType

struct PrefEntry {
    std::string key;
    PrefValue value;
    PrefType Type() const { return static_cast<PrefType>(value.index()); }
};

// Small persistent key-value settings. Reads and writes are served from memory; only Save() and Close()
// touch the disk, and a Save is one transaction, so a killed game keeps each key's old or new value.
// Used from the main thread; a mutex covers the odd callback from elsewhere. The journal is folded back into
// the store by a thread of its own, so a Save never waits for that.
class PlayerPrefs {
public:
    // A key's type is whatever was written last; asking for another type returns `def`.
    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0.0f);
    static std::string GetString(const std::string& key, std::string def = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, std::string value);
    static bool HasKey(const std::string& key);
    // The stored value with its own type, for readers that must tell a value of another type from
    // an absent key; nullopt when absent.
    static std::optional<PrefValue> GetRaw(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes what changed since the last Save. On failure the changes stay in memory, still dirty.
    static bool Save();
    static bool IsDirty();

    // Changes that must reach the disk together (a delivered box and the shorter queue, a credit and
    // the emptied list): while any scope lives, Save() only notes that a flush is wanted, and the
    // last scope to end flushes once. Nested scopes join the outer one.
    class FlushScope {
    public:
        FlushScope();
        ~FlushScope();
        FlushScope(const FlushScope&) = delete;
        FlushScope& operator=(const FlushScope&) = delete;
    };

    // What the open store allows.
    enum class State {
        Closed,     // not opened yet
        Writable,   // loaded; saves reach the disk
        ReadOnly,   // loaded what the disk holds (maybe nothing), but it takes no writes: changes stay in memory
                    // and every Save tries to get write access again
        MemoryOnly, // a store is there but cannot be read: prefs live in memory and the file is left alone
        Refused,    // saved by a newer version of the game: left untouched, and the game must not start on it
    };

    // Without Open, first use opens DataPaths::File("prefs.db"). Open closes (and flushes) any open store.
    // A damaged store is kept aside as "<name>.corrupt-<time>" after its readable rows move to a fresh one.
    // Returns true when the store is Writable; otherwise state() and lastOpenError() say why.
    static bool Open(const std::filesystem::path& path);
    // flush=false drops unsaved changes, as a crash would.
    static void Close(bool flush = true);
    static State state();
    // Why the last Open gave no writable store, for the player to read; empty when it did.
    static std::string lastOpenError();
    // True while progress cannot reach the disk: the last flush failed, or the store is not Writable.
    static bool savingFails();

    // Tests stand in for a full disk: the store may not grow past `pages` pages (0 lifts the limit).
    static void SetPageLimitForTest(int pages);
    // Tests watch the WAL being folded into the store, which happens on a thread of its own: the hook runs there,
    // with true as a pass starts and false as it ends. Null clears it.
    using CheckpointHook = void (*)(bool running, void* user);
    static void SetCheckpointHookForTest(CheckpointHook hook, void* user);
    // Tests scale the journal down: folded once it holds `foldAtFrames` pages, a Save waits for it past
    // `capFrames`. 0 restores the defaults.
    static void SetJournalLimitsForTest(int foldAtFrames, int capFrames);

    // Every key in key order, for --dump-prefs and tools.
    static std::vector<PrefEntry> KeysForDump();
    // [{"key":..,"type":"int|float|string","value":..}, ...]
    static std::string DumpJson();
};

} // namespace engine
