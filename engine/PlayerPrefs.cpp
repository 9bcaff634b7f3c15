#include "engine/PlayerPrefs.h"

#include "engine/DataPaths.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 200; // a Save runs on the main thread: better fail and retry later than stall

// What PRAGMA table_info(prefs) must say: name, type, notnull, pk per column.
constexpr const char* kExpectedColumns =
    "key TEXT 0 1;type INTEGER 1 0;ivalue INTEGER 0 0;fvalue REAL 0 0;svalue TEXT 0 0;";

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

enum class OpenResult { Ok, Corrupt, Failed };

struct Store {
    std::mutex mutex;
    bool open = false; // a store was chosen (on disk, or memory-only when db is null)
    fs::path path;
    sqlite3* db = nullptr;
    Statement begin, commit, rollback, upsert, erase, eraseAll;
    std::map<std::string, PrefValue, std::less<>> values;
    std::set<std::string, std::less<>> changed; // keys set or deleted since the last Save
    bool clearAll = false;                      // DeleteAll since the last Save
    int flushHolds = 0;                         // FlushScopes alive
    bool flushWanted = false;                   // a Save was asked for while held
    std::string lastError;

    ~Store() { CloseDb(); } // no logging here: the log may already be gone at exit

    void CloseDb() {
        begin.reset();
        commit.reset();
        rollback.reset();
        upsert.reset();
        erase.reset();
        eraseAll.reset();
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
};

Store& TheStore() {
    static Store s;
    return s;
}

bool IsCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Statement Prepare(sqlite3* db, const char* sql, int* rc, unsigned flags = 0) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    return Statement(raw);
}

// Runs fixed SQL text (never built from data), handing each row to onRow.
template <class OnRow>
int Query(sqlite3* db, const char* sql, OnRow&& onRow) {
    int rc = SQLITE_OK;
    Statement stmt = Prepare(db, sql, &rc);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) onRow(stmt.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Query(sqlite3* db, const char* sql) {
    return Query(db, sql, [](sqlite3_stmt*) {});
}

std::string ColumnText(sqlite3_stmt* s, int col) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// Runs a kept statement once (unless binding it failed) and leaves it ready and unbound for the next use.
int Step(Store& s, sqlite3_stmt* stmt, int bound = SQLITE_OK) {
    int rc = bound == SQLITE_OK ? sqlite3_step(stmt) : bound;
    if (rc != SQLITE_DONE) s.lastError = sqlite3_errmsg(s.db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// SQLITE_STATIC throughout: key and value outlive the step, and Step clears the bindings.
int BindKey(sqlite3_stmt* stmt, const std::string& key) {
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int BindPref(sqlite3_stmt* stmt, const std::string& key, const PrefValue& v) {
    int rc = BindKey(stmt, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, int(v.index()));
    if (rc != SQLITE_OK) return rc;
    if (auto* i = std::get_if<int>(&v)) return sqlite3_bind_int64(stmt, 3, *i);
    if (auto* f = std::get_if<float>(&v)) {
        // REAL alone cannot hold every float (-0.0 comes back as 0, NaN as NULL): the bits are the value,
        // fvalue is there for people reading the store with other tools.
        rc = sqlite3_bind_int64(stmt, 3, std::bit_cast<uint32_t>(*f));
        return rc == SQLITE_OK ? sqlite3_bind_double(stmt, 4, *f) : rc;
    }
    const std::string& str = std::get<std::string>(v);
    return sqlite3_bind_text64(stmt, 5, str.data(), str.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// The row's value, or nothing when the row does not fit its declared type.
std::optional<PrefValue> ReadValue(sqlite3_stmt* row) {
    bool hasInt = sqlite3_column_type(row, 2) == SQLITE_INTEGER;
    sqlite3_int64 i = sqlite3_column_int64(row, 2);
    switch (sqlite3_column_int(row, 1)) {
    case int(PrefType::Int):
        if (hasInt && i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return int(i);
        break;
    case int(PrefType::Float):
        if (hasInt && i >= 0 && i <= std::numeric_limits<uint32_t>::max())
            return std::bit_cast<float>(static_cast<uint32_t>(i));
        if (int t = sqlite3_column_type(row, 3); t == SQLITE_FLOAT || t == SQLITE_INTEGER)
            return static_cast<float>(sqlite3_column_double(row, 3)); // a row written by a tool, without the bits
        break;
    case int(PrefType::String):
        if (sqlite3_column_type(row, 4) == SQLITE_TEXT) return ColumnText(row, 4);
        break;
    }
    return std::nullopt;
}

OpenResult Fail(Store& s, int rc, const char* what) {
    OpenResult result = IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    std::string detail = s.db ? sqlite3_errmsg(s.db) : sqlite3_errstr(rc);
    Log::Write(result == OpenResult::Corrupt ? LogLevel::Warning : LogLevel::Error,
               Str("PlayerPrefs: store '", s.path.string(), "' ", what, ": ", detail));
    return result;
}

OpenResult Corrupt(Store& s, const std::string& why) {
    Log::Warning(Str("PlayerPrefs: store '", s.path.string(), "' is unusable: ", why));
    return OpenResult::Corrupt;
}

// Read-only, so a store we end up keeping aside is left exactly as we found it. `empty`: a new file.
OpenResult CheckSchema(Store& s, bool* empty) {
    int version = -1, tables = 0;
    if (int rc = Query(s.db, "PRAGMA user_version", [&](sqlite3_stmt* r) { version = sqlite3_column_int(r, 0); }))
        return Fail(s, rc, "cannot be read");
    if (int rc = Query(s.db, "SELECT count(*) FROM sqlite_schema", [&](sqlite3_stmt* r) { tables = sqlite3_column_int(r, 0); }))
        return Fail(s, rc, "cannot be read");
    *empty = version == 0 && tables == 0;
    if (*empty) return OpenResult::Ok;
    if (version != kSchemaVersion)
        return Corrupt(s, Str("schema version ", version, ", this build reads ", kSchemaVersion));

    std::string columns;
    if (int rc = Query(s.db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* r) {
            columns += Str(ColumnText(r, 1), ' ', ColumnText(r, 2), ' ', sqlite3_column_int(r, 3), ' ',
                           sqlite3_column_int(r, 5), ';');
        }))
        return Fail(s, rc, "cannot be read");
    if (columns != kExpectedColumns) return Corrupt(s, Str("unexpected prefs table '", columns, "'"));
    return OpenResult::Ok;
}

OpenResult CreateSchema(Store& s) {
    static_assert(kSchemaVersion == 1, "the text below writes version 1");
    const char* create = "BEGIN IMMEDIATE;"
                         "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL,"
                         " ivalue INTEGER, fvalue REAL, svalue TEXT);"
                         "PRAGMA user_version = 1;"
                         "COMMIT;";
    if (int rc = sqlite3_exec(s.db, create, nullptr, nullptr, nullptr)) return Fail(s, rc, "cannot be created");
    return OpenResult::Ok;
}

OpenResult LoadValues(Store& s) {
    size_t skipped = 0;
    std::string firstSkipped;
    int rc = Query(s.db, "SELECT key, type, ivalue, fvalue, svalue FROM prefs", [&](sqlite3_stmt* row) {
        std::optional<PrefValue> value = ReadValue(row);
        if (value && sqlite3_column_type(row, 0) == SQLITE_TEXT) {
            s.values.insert_or_assign(ColumnText(row, 0), std::move(*value));
        } else if (skipped++ == 0) {
            firstSkipped = ColumnText(row, 0);
        }
    });
    if (rc != SQLITE_OK) return Fail(s, rc, "cannot be read");
    // Rows stay on disk untouched until their key is written again; the rest of the store is fine.
    if (skipped)
        Log::Warning(Str("PlayerPrefs: ignored ", skipped, " unreadable row(s) in '", s.path.string(), "', first key '",
                         firstSkipped, "'"));
    return OpenResult::Ok;
}

OpenResult TryOpen(Store& s) {
    int rc = sqlite3_open_v2(s.path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(s, rc, "cannot be opened");
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, kBusyTimeoutMs);

    std::string check;
    if ((rc = Query(s.db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* r) { check = ColumnText(r, 0); })))
        return Fail(s, rc, "cannot be read");
    if (check != "ok") return Corrupt(s, "integrity check says '" + check + "'");
    bool empty = false;
    if (OpenResult r = CheckSchema(s, &empty); r != OpenResult::Ok) return r;

    // WAL with synchronous=NORMAL: a commit is in the WAL file before COMMIT returns, so a killed process never
    // loses or tears a saved transaction. Only an OS crash or power cut can drop the last commits, whole.
    std::string mode;
    if ((rc = Query(s.db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* r) { mode = ColumnText(r, 0); })))
        return Fail(s, rc, "cannot be read");
    if (mode != "wal") Log::Warning(Str("PlayerPrefs: store '", s.path.string(), "' runs in journal mode '", mode, "'"));
    if ((rc = Query(s.db, "PRAGMA synchronous=NORMAL"))) return Fail(s, rc, "cannot be configured");

    if (empty)
        if (OpenResult r = CreateSchema(s); r != OpenResult::Ok) return r;
    if (OpenResult r = LoadValues(s); r != OpenResult::Ok) return r;

    struct {
        Statement& stmt;
        const char* sql;
    } kept[] = {
        {s.begin, "BEGIN IMMEDIATE"},
        {s.commit, "COMMIT"},
        {s.rollback, "ROLLBACK"},
        {s.upsert, "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5)"},
        {s.erase, "DELETE FROM prefs WHERE key = ?1"},
        {s.eraseAll, "DELETE FROM prefs"},
    };
    for (auto& k : kept) {
        k.stmt = Prepare(s.db, k.sql, &rc, SQLITE_PREPARE_PERSISTENT); // kept for every later Save
        if (rc != SQLITE_OK) return Fail(s, rc, "cannot be prepared");
    }
    return OpenResult::Ok;
}

// Keeps a bad store for inspection: "<name>.corrupt-<stamp>" for the file and each companion SQLite left beside it.
bool MoveAside(const fs::path& path) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);

    const char* companions[] = {"", "-wal", "-shm", "-journal"};
    std::string suffix = Str(".corrupt-", stamp);
    for (int n = 1;; ++n) {
        bool taken = false;
        for (const char* c : companions) {
            std::error_code ec;
            taken = taken || fs::exists(path.string() + c + suffix, ec);
        }
        if (!taken) break;
        suffix = Str(".corrupt-", stamp, "-", n);
    }
    // A leftover -wal would be replayed into the fresh store, so every companion must move or we stop.
    for (const char* c : companions) {
        fs::path from = path.string() + c;
        std::error_code ec;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, from.string() + suffix, ec);
        if (ec) {
            Log::Error(Str("PlayerPrefs: cannot move '", from.string(), "' aside: ", ec.message()));
            return false;
        }
    }
    Log::Warning(Str("PlayerPrefs: kept the unusable store as '", path.string(), suffix, "'; starting empty"));
    return true;
}

bool IsDirtyLocked(const Store& s) {
    return s.clearAll || !s.changed.empty();
}

bool SaveLocked(Store& s) {
    if (!IsDirtyLocked(s)) return true;
    if (!s.db) {
        Log::Error(Str("PlayerPrefs: no store on disk; ", s.changed.size(), " change(s) kept in memory only"));
        return false;
    }
    auto write = [&]() -> int {
        if (int rc = Step(s, s.begin.get())) return rc;
        if (s.clearAll)
            if (int rc = Step(s, s.eraseAll.get())) return rc;
        for (const std::string& key : s.changed) {
            auto it = s.values.find(key);
            int rc = it == s.values.end() ? Step(s, s.erase.get(), BindKey(s.erase.get(), key))
                                          : Step(s, s.upsert.get(), BindPref(s.upsert.get(), key, it->second));
            if (rc != SQLITE_OK) return rc;
        }
        return Step(s, s.commit.get());
    };
    if (write() != SQLITE_OK) {
        std::string why = s.lastError;
        if (!sqlite3_get_autocommit(s.db)) Step(s, s.rollback.get());
        Log::Error(Str("PlayerPrefs: saving to '", s.path.string(), "' failed (", why, "); ", s.changed.size(),
                       " change(s) kept in memory"));
        return false;
    }
    s.changed.clear();
    s.clearAll = false;
    return true;
}

void CloseLocked(Store& s, bool flush) {
    if (!s.open) return;
    if (flush) SaveLocked(s);
    s.CloseDb();
    s.values.clear();
    s.changed.clear();
    s.clearAll = false;
    s.flushWanted = false;
    s.open = false;
}

bool OpenLocked(Store& s, const fs::path& path) {
    CloseLocked(s, true);
    s.open = true;
    s.path = path;
    OpenResult result = TryOpen(s);
    if (result == OpenResult::Corrupt) {
        // Closing normally would checkpoint and delete the -wal we are about to keep.
        sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        s.CloseDb();
        s.values.clear();
        result = MoveAside(path) ? TryOpen(s) : OpenResult::Failed;
    }
    if (result != OpenResult::Ok) {
        s.CloseDb();
        s.values.clear();
        Log::Error(Str("PlayerPrefs: no usable store at '", path.string(), "'; prefs live in memory only this session"));
        return false;
    }
    Log::Debug(Str("PlayerPrefs: opened '", path.string(), "' with ", s.values.size(), " key(s)"));
    return true;
}

Store& Opened(Store& s) {
    if (!s.open) OpenLocked(s, DataPaths::File("prefs.db"));
    return s;
}

bool Same(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

void Set(const std::string& key, PrefValue value) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Opened(s);
    auto it = s.values.find(key);
    if (it != s.values.end() && Same(it->second, value)) return;
    s.values.insert_or_assign(key, std::move(value));
    s.changed.insert(key);
}

template <class T>
T Get(const std::string& key, T def) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Opened(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return def;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : def;
}

// The shortest text that reads back as the same float, so 0.1f dumps as 0.1 rather than 0.10000000149011612.
double ForJson(float f) {
    if (!std::isfinite(f)) return f; // JSON has no NaN or infinity; the dump shows null
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, f).ptr;
    double d = f;
    std::from_chars(text, end, d);
    return d;
}

const char* TypeName(PrefType t) {
    switch (t) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
    }
    return "?";
}

} // namespace

int PlayerPrefs::GetInt(const std::string& key, int def) { return Get<int>(key, def); }
float PlayerPrefs::GetFloat(const std::string& key, float def) { return Get<float>(key, def); }
std::string PlayerPrefs::GetString(const std::string& key, std::string def) { return Get<std::string>(key, std::move(def)); }
void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void PlayerPrefs::SetString(const std::string& key, std::string value) { Set(key, std::move(value)); }

bool PlayerPrefs::HasKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return Opened(s).values.contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (Opened(s).values.erase(key)) s.changed.insert(key);
}

void PlayerPrefs::DeleteAll() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Opened(s);
    s.values.clear();
    s.changed.clear();
    s.clearAll = true;
}

bool PlayerPrefs::Save() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (s.flushHolds > 0) {
        s.flushWanted = true;
        return true;
    }
    return SaveLocked(s);
}

PlayerPrefs::FlushScope::FlushScope() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    ++s.flushHolds;
}

PlayerPrefs::FlushScope::~FlushScope() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (--s.flushHolds > 0 || !s.flushWanted) return;
    s.flushWanted = false;
    SaveLocked(s);
}

bool PlayerPrefs::IsDirty() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return IsDirtyLocked(s);
}

bool PlayerPrefs::Open(const std::filesystem::path& path) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return OpenLocked(s, path);
}

void PlayerPrefs::Close(bool flush) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    CloseLocked(s, flush);
}

std::vector<PrefEntry> PlayerPrefs::KeysForDump() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    std::vector<PrefEntry> out;
    for (const auto& [key, value] : Opened(s).values) out.push_back({key, value});
    return out;
}

std::string PlayerPrefs::DumpJson() {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const PrefEntry& e : KeysForDump()) {
        nlohmann::ordered_json item;
        item["key"] = e.key;
        item["type"] = TypeName(e.Type());
        switch (e.Type()) {
        case PrefType::Int: item["value"] = std::get<int>(e.value); break;
        case PrefType::Float: item["value"] = ForJson(std::get<float>(e.value)); break;
        case PrefType::String: item["value"] = std::get<std::string>(e.value); break;
        }
        out.push_back(std::move(item));
    }
    // Keys and strings are the game's bytes, not always UTF-8: replace rather than throw.
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace engine
