#include "engine/PlayerPrefs.h"

#include "engine/DataPaths.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {
namespace {

namespace fs = std::filesystem;
using State = PlayerPrefs::State;
using Values = std::map<std::string, PrefValue, std::less<>>;

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 200; // a Save runs on the main thread: better fail and retry later than stall
constexpr int kMaxPages = 1073741823; // SQLite's own ceiling: what "no limit" means for max_page_count

// What PRAGMA table_info(prefs) must say: name, type, notnull, pk per column.
constexpr const char* kExpectedColumns =
    "key TEXT 0 1;type INTEGER 1 0;ivalue INTEGER 0 0;fvalue REAL 0 0;svalue TEXT 0 0;";
static_assert(kSchemaVersion == 1, "the text below writes version 1");
constexpr const char* kCreateSchema = "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL,"
                                      " ivalue INTEGER, fvalue REAL, svalue TEXT);"
                                      "PRAGMA user_version = 1;";
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5)";
// A text of the same length as the one stored is updated in place: SQLite then rewrites only the pages whose bytes
// changed (a long list with one number changed writes a page or two, not all of them). Other changes replace the
// row, which is cheaper when every page changes anyway.
constexpr const char* kUpdate = "UPDATE prefs SET type = ?2, ivalue = ?3, fvalue = ?4, svalue = ?5 WHERE key = ?1";

// Files SQLite may keep beside a store; they belong to it and travel with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::atomic<int> pageLimitForTest = 0; // also read by the checkpoint thread when it opens its connection

// Pages of a new store. Every page a commit changes is one WAL frame, and each frame costs two writes: with
// 4 KB pages a 200 KB list took about a hundred, at 32 KB it takes fourteen. An existing store with smaller pages
// is rebuilt with these once, when it is opened for writing.
constexpr int kPageSize = 32 * 1024;

// The WAL is folded into the main file by a thread of its own once it holds this many bytes of frames (SQLite's
// own automatic checkpoint would do it inside the commit that crosses it, syncing the main file on the frame).
constexpr long long kCheckpointBytes = 4000LL * 1024;
// A passive checkpoint never waits for a writer, so saves coming faster than the disk can fold them would let the
// WAL grow without end. Past this size a Save first waits for a pass that folds everything, which lets it start
// the WAL over.
constexpr long long kWalCapBytes = 16 * kCheckpointBytes;
// How long such a Save waits at most: a stuck disk must not hold up the game.
constexpr auto kCapWait = std::chrono::milliseconds(kBusyTimeoutMs);
// Once started over, the WAL file is cut back to at most the size the cap allows: keeping its blocks spares each
// save the cost of growing the file again.
constexpr long long kWalKeptBytes = kWalCapBytes;
// Tests scale both down, in frames, so that a few saves cross them; 0: the sizes above.
std::atomic<int> checkpointFramesForTest = 0, walCapFramesForTest = 0;

std::atomic<PlayerPrefs::CheckpointHook> checkpointHook = nullptr;
std::atomic<void*> checkpointHookUser = nullptr;

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Passive checkpoints on a worker thread with its own connection. Started on first need, stopped before the
// store's own connection closes (that close folds the rest and removes the WAL, as it always did).
class Checkpointer {
public:
    ~Checkpointer() { Stop(); }
    Checkpointer() = default;
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // A commit on the store's connection left `frames` frames in the WAL. Runs inside that commit.
    void Committed(const fs::path& store, int frames) {
        std::lock_guard lock(mutex_);
        frames_ = frames;
        if (frames < Frames(checkpointFramesForTest, kCheckpointBytes)) return;
        if (!thread_.joinable()) {
            stop_ = false;
            thread_ = std::thread([this, store] { Run(store); });
        }
        ++asked_;
        wake_.notify_one();
    }

    // Before a write: with the WAL past its cap, waits (a while at most) until every frame in it is folded.
    void HoldBackIfOver() {
        std::unique_lock lock(mutex_);
        if (frames_ < Frames(walCapFramesForTest, kWalCapBytes) || failing_ || !thread_.joinable()) return;
        done_.wait_for(lock, kCapWait, [&] { return passed_ >= asked_ || failing_; });
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) return;
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
        std::lock_guard lock(mutex_);
        thread_ = std::thread();
        asked_ = passed_ = 0;
        frames_ = 0;
        failing_ = false;
    }

    // The store's page size: a WAL frame holds one page.
    void SetPageSize(int bytes) {
        std::lock_guard lock(mutex_);
        pageSize_ = bytes > 0 ? bytes : 4096;
    }

private:
    void Run(const fs::path& store);
    int Frames(const std::atomic<int>& forTest, long long bytes) const {
        int frames = forTest.load();
        return frames > 0 ? frames : int(std::max<long long>(1, bytes / pageSize_));
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::thread thread_;
    bool stop_ = false;
    std::uint64_t asked_ = 0, passed_ = 0; // passes asked for, and the last one a finished pass answered
    int frames_ = 0;                       // in the WAL after the last commit
    int pageSize_ = 4096;
    bool failing_ = false;
};

struct Store {
    std::mutex mutex;
    bool open = false; // a store was chosen (on disk, or memory-only when db is null)
    fs::path path;
    sqlite3* db = nullptr; // only while Writable
    Statement begin, commit, rollback, upsert, update, erase, eraseAll;
    Values values;
    std::set<std::string, std::less<>> changed; // keys set or deleted since the last Save
    // For a changed key that held text when it was last saved (or loaded): that text's length.
    std::map<std::string, std::size_t, std::less<>> storedTextSize;
    bool clearAll = false;                      // DeleteAll since the last Save
    int flushHolds = 0;                         // FlushScopes alive
    bool flushWanted = false;                   // a Save was asked for while held
    std::string lastError;
    Checkpointer checkpointer;

    State state = State::Closed;
    std::string openError;
    bool saveFailing = false;   // said once in the log; cleared, and said again, when a flush gets through
    bool expectEmpty = false;   // ReadOnly with nothing stored: getting write access may create the store
    bool damagedOnDisk = false; // ReadOnly because a damaged store could not be replaced: retrying replaces it

    ~Store() { CloseDb(); } // no logging here: the log may already be gone at exit

    void ResetStatements() {
        begin.reset();
        commit.reset();
        rollback.reset();
        upsert.reset();
        update.reset();
        erase.reset();
        eraseAll.reset();
    }
    void CloseDb() {
        checkpointer.Stop();
        ResetStatements();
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
int Step(sqlite3* db, sqlite3_stmt* stmt, std::string* error, int bound = SQLITE_OK) {
    int rc = bound == SQLITE_OK ? sqlite3_step(stmt) : bound;
    if (rc != SQLITE_DONE) *error = sqlite3_errmsg(db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Step(Store& s, sqlite3_stmt* stmt, int bound = SQLITE_OK) {
    return Step(s.db, stmt, &s.lastError, bound);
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

// --- Memory -------------------------------------------------------------------------------------------------
//
// A save of a long text has SQLite build a record of its size, and free it again, every time. The system allocator
// hands such blocks back to the kernel and takes fresh pages for the next one, which then fault in one by one while
// the record is copied: a quarter of a 200 KB save. Big blocks SQLite frees are kept here for its next ask.

class BigBlocks {
public:
    static void Install() {
        static std::once_flag once;
        std::call_once(once, [] {
            // Only before SQLite starts; a process that used it first (a tool, a test) keeps the system's.
            if (sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods) != SQLITE_OK)
                Log::Debug("PlayerPrefs: SQLite was started before the store; it keeps the system allocator");
        });
    }

private:
    static constexpr std::size_t kHeader = 16;      // keeps malloc's alignment
    static constexpr int kBig = 64 * 1024;          // smaller blocks come and go as the system likes
    static constexpr std::size_t kKeptMax = 2 << 20; // at most this much held back
    static constexpr int kSlots = 8;

    static int& Size(void* block) { return *static_cast<int*>(static_cast<void*>(static_cast<char*>(block) - kHeader)); }
    static void* Base(void* block) { return static_cast<char*>(block) - kHeader; }

    static void* Malloc(int n) {
        if (n <= 0) return nullptr;
        if (n >= kBig) {
            std::lock_guard lock(mutex);
            // The smallest kept block that fits without wasting more than it holds.
            int best = -1;
            for (int i = 0; i < count; ++i)
                if (Size(kept[i]) >= n && Size(kept[i]) / 2 <= n && (best < 0 || Size(kept[i]) < Size(kept[best])))
                    best = i;
            if (best >= 0) {
                void* block = kept[best];
                keptBytes -= std::size_t(Size(block));
                kept[best] = kept[--count];
                return block;
            }
        }
        void* base = std::malloc(std::size_t(n) + kHeader);
        if (!base) return nullptr;
        void* block = static_cast<char*>(base) + kHeader;
        Size(block) = n;
        return block;
    }
    static void Free(void* block) {
        if (!block) return;
        if (const int n = Size(block); n >= kBig) {
            std::lock_guard lock(mutex);
            if (count < kSlots && keptBytes + std::size_t(n) <= kKeptMax) {
                kept[count++] = block;
                keptBytes += std::size_t(n);
                return;
            }
        }
        std::free(Base(block));
    }
    static void* Realloc(void* block, int n) {
        if (!block) return Malloc(n);
        if (n <= 0) {
            Free(block);
            return nullptr;
        }
        if (n <= Size(block)) return block;
        void* grown = Malloc(n);
        if (!grown) return nullptr;
        std::memcpy(grown, block, std::size_t(Size(block)));
        Free(block);
        return grown;
    }
    static int SizeOf(void* block) { return block ? Size(block) : 0; }
    static int Roundup(int n) { return (n + 7) & ~7; }
    static int Init(void*) { return SQLITE_OK; }
    static void Shutdown(void*) {}

    static inline std::mutex mutex;
    static inline void* kept[kSlots] = {};
    static inline int count = 0;
    static inline std::size_t keptBytes = 0;
    static constexpr sqlite3_mem_methods kMethods = {Malloc, Free, Realloc, SizeOf, Roundup, Init, Shutdown, nullptr};
};

// --- Connections ----------------------------------------------------------------------------------------------

sqlite3* OpenDb(const std::string& name, int flags, std::string* why) {
    BigBlocks::Install();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (int pages = pageLimitForTest.load(); pages > 0) Query(db, Str("PRAGMA max_page_count = ", pages).c_str());
    return db;
}

// Closes a connection we only read through: a normal close would fold the -wal into the main file, and a store we
// keep aside, refuse or merely read must stay exactly as we found it.
void Discard(sqlite3* db) {
    if (!db) return;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
}

void Checkpointer::Run(const fs::path& store) {
    sqlite3* db = nullptr;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || asked_ > passed_; });
        if (stop_) break;
        const std::uint64_t ticket = asked_;
        lock.unlock();
        std::string why;
        if (!db) {
            db = OpenDb(store.string(), SQLITE_OPEN_READWRITE, &why);
            // This connection must never fold or remove the WAL on its own close; a first read lets it see
            // that the store is in WAL mode (until then a checkpoint does nothing).
            if (db) {
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                if (int read = Query(db, "PRAGMA schema_version"); read != SQLITE_OK) {
                    why = sqlite3_errmsg(db);
                    sqlite3_close_v2(db);
                    db = nullptr;
                }
            }
        }
        PlayerPrefs::CheckpointHook hook = checkpointHook.load();
        void* user = checkpointHookUser.load();
        if (hook) hook(true, user);
        int inWal = -1, folded = -1;
        int rc = db ? sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &inWal, &folded)
                    : SQLITE_CANTOPEN;
        if (db && rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) why = sqlite3_errmsg(db);
        if (hook) hook(false, user);
        lock.lock();
        passed_ = ticket;
        // Busy: someone else is folding it right now, which is as good.
        const bool failed = rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY;
        if (failed && !failing_)
            Log::Error(Str("PlayerPrefs: cannot fold the WAL of '", store.string(), "' into it (", why,
                           "); tried again after later saves"));
        else if (!failed && failing_)
            Log::Info(Str("PlayerPrefs: folding the WAL of '", store.string(), "' works again"));
        failing_ = failed;
        if (failed && db) {
            sqlite3_close_v2(db); // a fresh connection next time
            db = nullptr;
        }
        done_.notify_all();
    }
    lock.unlock();
    if (db) sqlite3_close_v2(db);
}

enum class Verdict {
    Good,    // this build's store
    Empty,   // a new file
    Newer,   // a later build's format: not ours to read or change
    Damaged, // not a usable store; its readable rows are worth saving
    Failed,  // could not be read here (read-only directory, I/O): says nothing about the store
};

struct Inspection {
    Verdict verdict = Verdict::Failed;
    std::string why;
    int version = 0;
};

Inspection Problem(sqlite3* db, int rc, const char* what) {
    if (IsCorruption(rc)) return {Verdict::Damaged, Str(what, ": ", sqlite3_errmsg(db))};
    return {Verdict::Failed, sqlite3_errmsg(db)};
}

// Read-only, so a store we end up keeping aside or refusing is left exactly as we found it.
Inspection Inspect(sqlite3* db) {
    Inspection in;
    int tables = 0;
    if (int rc = Query(db, "PRAGMA user_version", [&](sqlite3_stmt* r) { in.version = sqlite3_column_int(r, 0); }))
        return Problem(db, rc, "cannot be read");
    if (int rc = Query(db, "SELECT count(*) FROM sqlite_schema", [&](sqlite3_stmt* r) { tables = sqlite3_column_int(r, 0); }))
        return Problem(db, rc, "cannot be read");
    if (in.version > kSchemaVersion) {
        in.verdict = Verdict::Newer;
        in.why = Str("store format ", in.version, ", this version reads up to ", kSchemaVersion);
        return in;
    }
    std::string check;
    if (int rc = Query(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* r) { check = ColumnText(r, 0); }))
        return Problem(db, rc, "cannot be checked");
    in.verdict = Verdict::Damaged;
    if (check != "ok") {
        in.why = "integrity check says '" + check + "'";
        return in;
    }
    if (in.version == 0 && tables == 0) {
        in.verdict = Verdict::Empty;
        return in;
    }
    if (in.version != kSchemaVersion) {
        in.why = Str("schema version ", in.version, ", this build writes ", kSchemaVersion);
        return in;
    }
    std::string columns;
    if (int rc = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* r) {
            columns += Str(ColumnText(r, 1), ' ', ColumnText(r, 2), ' ', sqlite3_column_int(r, 3), ' ',
                           sqlite3_column_int(r, 5), ';');
        }))
        return Problem(db, rc, "cannot be read");
    if (columns != kExpectedColumns) {
        in.why = Str("unexpected prefs table '", columns, "'");
        return in;
    }
    in.verdict = Verdict::Good;
    return in;
}

struct Rows {
    Values values;
    size_t skipped = 0; // rows that do not fit their declared type
    std::string firstSkipped;
    std::string stop; // why a salvage could not read everything
    void Take(sqlite3_stmt* row) {
        std::optional<PrefValue> value = ReadValue(row);
        if (value && sqlite3_column_type(row, 0) == SQLITE_TEXT) {
            values.insert_or_assign(ColumnText(row, 0), std::move(*value));
        } else if (skipped++ == 0) {
            firstSkipped = ColumnText(row, 0);
        }
    }
};

int ReadRows(sqlite3* db, Rows& rows) {
    return Query(db, "SELECT key, type, ivalue, fvalue, svalue FROM prefs", [&](sqlite3_stmt* r) { rows.Take(r); });
}

// Every row that still reads from a damaged store. The table itself is walked (an index may be what is broken),
// and a damaged page is stepped over: seeks ever further on find rows beyond it, then a bisection finds the first.
void SalvageRows(sqlite3* db, Rows& rows) {
    int rc = SQLITE_OK;
    Statement stmt = Prepare(db,
                             "SELECT key, type, ivalue, fvalue, svalue, rowid FROM prefs NOT INDEXED"
                             " WHERE rowid >= ?1 ORDER BY rowid",
                             &rc);
    if (rc != SQLITE_OK) {
        rows.stop = sqlite3_errmsg(db);
        return;
    }
    using Rowid = sqlite3_int64;
    constexpr Rowid kMax = std::numeric_limits<Rowid>::max();
    auto readsFrom = [&](Rowid from) {
        sqlite3_bind_int64(stmt.get(), 1, from);
        int r = sqlite3_step(stmt.get());
        sqlite3_reset(stmt.get());
        return r == SQLITE_ROW || r == SQLITE_DONE;
    };
    Rowid from = std::numeric_limits<Rowid>::min();
    for (;;) {
        sqlite3_bind_int64(stmt.get(), 1, from);
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            rows.Take(stmt.get());
            Rowid id = sqlite3_column_int64(stmt.get(), 5);
            if (id == kMax) break;
            from = id + 1;
        }
        if (rc != SQLITE_DONE && rc != SQLITE_ROW && rows.stop.empty()) rows.stop = sqlite3_errmsg(db);
        sqlite3_reset(stmt.get());
        if (rc == SQLITE_DONE || rc == SQLITE_ROW || !IsCorruption(rc)) return;
        Rowid bad = std::max<Rowid>(from, 0); // rowids the store assigns start at 1
        Rowid good = 0;
        for (Rowid jump = 1;; jump *= 2) {
            if (jump > (Rowid(1) << 61) || bad > kMax - jump) return; // nothing readable further on
            if (readsFrom(bad + jump)) {
                good = bad + jump;
                break;
            }
            bad += jump;
        }
        while (good - bad > 1) {
            Rowid mid = bad + (good - bad) / 2;
            (readsFrom(mid) ? good : bad) = mid;
        }
        from = good;
    }
}

// A complete store holding `values`, in one file: rollback journal, so nothing beside it is left once it is closed.
bool WriteFreshStore(const fs::path& path, const Values& values, std::string* why) {
    sqlite3* db = OpenDb(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
    if (!db) return false;
    int rc = sqlite3_exec(db, Str("PRAGMA page_size = ", kPageSize, ";BEGIN IMMEDIATE;", kCreateSchema).c_str(), nullptr,
                          nullptr, nullptr);
    if (rc == SQLITE_OK) {
        Statement upsert = Prepare(db, kUpsert, &rc);
        for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it)
            rc = Step(db, upsert.get(), why, BindPref(upsert.get(), it->first, it->second));
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        *why = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (int closed = sqlite3_close(db); closed != SQLITE_OK && rc == SQLITE_OK) {
        *why = sqlite3_errstr(closed);
        rc = closed;
    }
    return rc == SQLITE_OK;
}

// --- Keeping a damaged store aside ----------------------------------------------------------------------------
//
// The store and its companions move as one: the readable rows are first written to "<name>.rebuild", then
// "<name>.moving-aside" notes the set-aside name, then the companions and the main file move and the rebuild takes
// the store's place. Each step leaves files the next open can finish from, so a kill anywhere loses nothing.

fs::path With(const fs::path& p, std::string_view tail) {
    return fs::path(p.string() + std::string(tail));
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// -1 when missing or not a file.
std::intmax_t FileSize(const fs::path& p) {
    std::error_code ec;
    auto size = fs::file_size(p, ec);
    return ec ? -1 : std::intmax_t(size);
}

void SyncDirectory(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void NoteStep(std::string_view what) {
    Log::Debug(Str("PlayerPrefs: set-aside step: ", what));
}

fs::path RebuildPath(const fs::path& store) { return With(store, ".rebuild"); }
fs::path MarkerPath(const fs::path& store) { return With(store, ".moving-aside"); }

void RemoveRebuild(const fs::path& store) {
    std::error_code ec;
    fs::path rebuild = RebuildPath(store);
    fs::remove(rebuild, ec);
    for (const char* c : kCompanions) fs::remove(With(rebuild, c), ec);
}

// ".corrupt-<stamp>", with a counter when a copy of that second already exists.
std::string FreeSuffix(const fs::path& store) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string suffix = Str(".corrupt-", stamp);
    for (int n = 1;; ++n) {
        bool taken = Exists(With(store, suffix));
        for (const char* c : kCompanions) taken = taken || Exists(With(store, c + suffix));
        if (!taken) return suffix;
        suffix = Str(".corrupt-", stamp, "-", n);
    }
}

bool IsSuffix(const std::string& s) {
    return s.rfind(".corrupt-", 0) == 0 && s.size() < 64 && s.find('/') == std::string::npos;
}

bool WriteMarker(const fs::path& store, const std::string& suffix, std::string* why) {
    fs::path marker = MarkerPath(store), tmp = With(marker, ".tmp");
    std::string text = suffix + "\n";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    std::error_code ec;
    if (ok) fs::rename(tmp, marker, ec);
    if (!ok || ec) {
        *why = ec ? ec.message() : std::generic_category().message(err);
        fs::remove(tmp, ec);
        return false;
    }
    SyncDirectory(store.parent_path());
    return true;
}

bool MoveFile(const fs::path& from, const fs::path& to, std::string* why) {
    if (Exists(to)) {
        *why = Str("'", to.string(), "' is in the way");
        return false;
    }
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        *why = Str("cannot move '", from.string(), "': ", ec.message());
        return false;
    }
    NoteStep(Str("moved '", from.string(), "' to '", to.string(), "'"));
    return true;
}

// The move the marker describes: whatever of it is still to do.
bool FinishMove(const fs::path& store, const std::string& suffix, std::string* why) {
    fs::path rebuild = RebuildPath(store);
    // Without the rebuild its last step is done and the file at `store` is the fresh store: leave it.
    if (Exists(rebuild)) {
        for (const char* c : kCompanions) {
            fs::path from = With(store, c);
            if (Exists(from) && !MoveFile(from, With(from, suffix), why)) return false;
        }
        if (Exists(store) && !MoveFile(store, With(store, suffix), why)) return false;
        if (!MoveFile(rebuild, store, why)) return false;
    }
    std::error_code ec;
    fs::remove(MarkerPath(store), ec);
    SyncDirectory(store.parent_path());
    NoteStep("done");
    return true;
}

// Sets the damaged store at `store` aside with its companions and puts a fresh one holding `values` in its place.
bool ReplaceDamaged(const fs::path& store, const Values& values, std::string* suffix, std::string* why) {
    RemoveRebuild(store);
    if (!WriteFreshStore(RebuildPath(store), values, why)) {
        RemoveRebuild(store);
        return false;
    }
    NoteStep(Str("wrote ", values.size(), " row(s) to '", RebuildPath(store).string(), "'"));
    *suffix = FreeSuffix(store);
    if (!WriteMarker(store, *suffix, why)) {
        RemoveRebuild(store);
        return false;
    }
    NoteStep(Str("noted the move in '", MarkerPath(store).string(), "'"));
    return FinishMove(store, *suffix, why);
}

// Page size from a store's header, 0 when it is not one.
uint32_t StorePageSize(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char h[18] = {};
    if (!in.read(h, sizeof h) || std::string_view(h, 16) != std::string_view("SQLite format 3\0", 16)) return 0;
    uint32_t size = (uint32_t(uint8_t(h[16])) << 8) | uint8_t(h[17]);
    return size == 1 ? 65536 : size;
}

// Page size from a WAL's header, 0 when it is not one.
uint32_t WalPageSize(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    unsigned char h[12] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return 0;
    auto be = [&](int at) { return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | h[at + 3]; };
    uint32_t magic = be(0);
    return magic == 0x377f0682 || magic == 0x377f0683 ? be(8) : 0;
}

// When the copy named by `suffix` was set aside, or nothing when the name says no time.
std::optional<std::time_t> AsideTime(const std::string& suffix) {
    std::tm tm{};
    if (std::sscanf(suffix.c_str(), ".corrupt-%4d%2d%2d-%2d%2d%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec) != 6)
        return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    return t == std::time_t(-1) ? std::nullopt : std::optional(t);
}

// The newest kept main file that has no kept WAL, could own `wal` (page size) and was set aside after `wal` was
// last written: what an older build's move, cut short between the main file and its WAL, leaves behind.
std::optional<fs::path> AsideWithoutWal(const fs::path& store, const fs::path& wal) {
    struct stat st{};
    if (::stat(wal.c_str(), &st) != 0) return std::nullopt;
    const uint32_t pageSize = WalPageSize(wal);
    const std::string prefix = store.filename().string() + ".corrupt-";
    std::optional<fs::path> best;
    std::pair<std::string, long> bestKey;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(store.parent_path().empty() ? "." : store.parent_path(), ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::string suffix = name.substr(store.filename().string().size());
        if (Exists(With(store, "-wal" + suffix)) || StorePageSize(e.path()) != pageSize) continue;
        // A copy kept before the WAL's last write is not its store (the stamp has whole seconds).
        if (auto when = AsideTime(suffix); !when || *when + 2 < st.st_mtime) continue;
        // ".corrupt-YYYYmmdd-HHMMSS" then maybe "-n"
        std::string stamp = suffix.substr(9, 15);
        long n = suffix.size() > 25 ? std::strtol(suffix.c_str() + 25, nullptr, 10) : 0;
        std::pair<std::string, long> key{stamp, n};
        if (!best || key > bestKey) {
            best = e.path();
            bestKey = key;
        }
    }
    return best;
}

// SQLite throws away a WAL whose main file is missing or empty, so one found that way is dealt with first.
void KeepLoneWal(const fs::path& store) {
    fs::path wal = With(store, "-wal");
    constexpr std::intmax_t kWalHeader = 32; // a WAL no longer than its header holds no saves
    if (FileSize(wal) <= kWalHeader || FileSize(store) > 0) return;
    std::error_code ec;
    std::string why;
    if (auto partner = AsideWithoutWal(store, wal)) {
        if (Exists(store)) fs::remove(store, ec); // empty: holds nothing
        fs::rename(*partner, store, ec);
        if (!ec) {
            Log::Warning(Str("PlayerPrefs: found '", wal.string(), "' without its store and '", partner->string(),
                             "' without its WAL (a set-aside cut short); put them back together to check them again"));
            return;
        }
        Log::Error(Str("PlayerPrefs: cannot put '", partner->string(), "' back with '", wal.string(), "': ", ec.message()));
    }
    std::string suffix = FreeSuffix(store);
    bool ok = MoveFile(wal, With(wal, suffix), &why);
    if (ok && Exists(With(store, "-shm"))) ok = MoveFile(With(store, "-shm"), With(store, "-shm" + suffix), &why);
    if (ok && Exists(store)) ok = MoveFile(store, With(store, suffix), &why);
    if (ok)
        Log::Warning(Str("PlayerPrefs: found '", wal.string(), "' with no store beside it; kept it as '", wal.string(),
                         suffix, "' and starting from an empty store"));
    else
        Log::Error(Str("PlayerPrefs: found '", wal.string(), "' with no store beside it and cannot keep it aside: ", why));
}

// Completes whatever an earlier run left half done. False when a set-aside cannot be finished.
bool FinishInterruptedWork(const fs::path& store, std::string* why) {
    std::error_code ec;
    fs::remove(With(MarkerPath(store), ".tmp"), ec);
    fs::path marker = MarkerPath(store);
    if (Exists(marker)) {
        std::string suffix;
        std::getline(std::ifstream(marker), suffix);
        if (!IsSuffix(suffix)) suffix = FreeSuffix(store);
        Log::Warning(Str("PlayerPrefs: the set-aside of '", store.string(), "' was cut short; finishing it"));
        if (!FinishMove(store, suffix, why)) return false;
        Log::Warning(Str("PlayerPrefs: kept the unusable store as '", store.string(), suffix,
                         "'; the fresh store holds its readable rows"));
    } else if (Exists(RebuildPath(store))) {
        Log::Warning(Str("PlayerPrefs: removing '", RebuildPath(store).string(),
                         "', a fresh store left half made; the store it came from is checked again"));
        RemoveRebuild(store);
    }
    KeepLoneWal(store);
    return true;
}

// --- Opening --------------------------------------------------------------------------------------------------

int PageSize(sqlite3* db) {
    int size = 0;
    Query(db, "PRAGMA page_size", [&](sqlite3_stmt* r) { size = sqlite3_column_int(r, 0); });
    return size;
}

// A store from before pages were kPageSize is rebuilt with them. Only VACUUM changes the page size, and only in a
// rollback journal, which keeps the old pages until the copy is whole: a kill at any step leaves the old store or
// the rebuilt one, both readable, and the next open goes on from there. When it cannot be done (another
// connection, no room for the copy) the store keeps its pages and works as before.
void GrowPages(Store& s, sqlite3* db) {
    const int before = PageSize(db);
    if (before <= 0 || before >= kPageSize) return;
    std::string mode;
    int rc = Query(db, "PRAGMA journal_mode=DELETE", [&](sqlite3_stmt* r) { mode = ColumnText(r, 0); });
    if (rc == SQLITE_OK && mode == "delete") {
        rc = Query(db, Str("PRAGMA page_size = ", kPageSize).c_str());
        if (rc == SQLITE_OK) rc = Query(db, "VACUUM");
    }
    if (rc == SQLITE_OK && PageSize(db) == kPageSize) {
        Log::Info(Str("PlayerPrefs: rebuilt '", s.path.string(), "' with ", kPageSize / 1024, " KB pages (they were ",
                      before / 1024.0, " KB)"));
        return;
    }
    Log::Warning(Str("PlayerPrefs: store '", s.path.string(), "' keeps its ", before, "-byte pages (",
                     rc == SQLITE_OK ? "not changed" : sqlite3_errmsg(db), "); saves still work"));
}

// Readies a connection for saving, keeping its statements in `s`; false, with none kept, when it takes no writes.
bool MakeWritable(Store& s, sqlite3* db, bool empty, std::string* why) {
    if (sqlite3_db_readonly(db, "main") == 1) {
        *why = "the file cannot be written";
        return false;
    }
    // A new store takes its page size before its first page is written.
    if (empty) Query(db, Str("PRAGMA page_size = ", kPageSize).c_str());
    else GrowPages(s, db);
    // WAL with synchronous=NORMAL: a commit is in the WAL file before COMMIT returns, so a killed process never
    // loses or tears a saved transaction. Only an OS crash or power cut can drop the last commits, whole.
    std::string mode;
    int rc = Query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* r) { mode = ColumnText(r, 0); });
    if (rc == SQLITE_OK && mode != "wal")
        Log::Warning(Str("PlayerPrefs: store '", s.path.string(), "' runs in journal mode '", mode, "'"));
    if (rc == SQLITE_OK) rc = Query(db, "PRAGMA synchronous=NORMAL");
    if (rc == SQLITE_OK) rc = Query(db, Str("PRAGMA journal_size_limit = ", kWalKeptBytes).c_str());
    // Our own commit hook replaces SQLite's automatic checkpoint: the checkpoint runs on another thread.
    if (rc == SQLITE_OK)
        sqlite3_wal_hook(
            db,
            [](void* store, sqlite3*, const char*, int frames) {
                auto* st = static_cast<Store*>(store);
                st->checkpointer.Committed(st->path, frames);
                return SQLITE_OK;
            },
            &s);
    if (rc == SQLITE_OK && empty) {
        rc = sqlite3_exec(db, Str("BEGIN IMMEDIATE;", kCreateSchema, "COMMIT;").c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            *why = sqlite3_errmsg(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    struct {
        Statement& stmt;
        const char* sql;
    } kept[] = {
        {s.begin, "BEGIN IMMEDIATE"},
        {s.commit, "COMMIT"},
        {s.rollback, "ROLLBACK"},
        {s.upsert, kUpsert},
        {s.update, kUpdate},
        {s.erase, "DELETE FROM prefs WHERE key = ?1"},
        {s.eraseAll, "DELETE FROM prefs"},
    };
    for (auto& k : kept) {
        if (rc != SQLITE_OK) break;
        k.stmt = Prepare(db, k.sql, &rc, SQLITE_PREPARE_PERSISTENT); // kept for every later Save
    }
    s.checkpointer.SetPageSize(PageSize(db));
    if (rc != SQLITE_OK) {
        *why = sqlite3_errmsg(db);
        s.ResetStatements();
        return false;
    }
    return true;
}

// The store is not Writable: say so once, here; the Saves that fail after this stay quiet.
bool CannotSave(Store& s, State state, std::string message) {
    s.state = state;
    s.openError = std::move(message);
    s.saveFailing = true;
    Log::Error(Str("PlayerPrefs: ", s.openError));
    return false;
}

bool Refuse(Store& s, const Inspection& in) {
    s.values.clear();
    return CannotSave(s, State::Refused,
                      Str("'", s.path.string(), "' was saved by a newer version of the game (", in.why,
                          "); it is left untouched. Update the game to go on with this saved game."));
}

void LogSkipped(const Store& s, const Rows& rows) {
    // Such rows stay on disk (or in the kept copy) untouched until their key is written again.
    if (rows.skipped)
        Log::Warning(Str("PlayerPrefs: ignored ", rows.skipped, " unreadable row(s) in '", s.path.string(),
                         "', first key '", rows.firstSkipped, "'"));
}

bool Settle(Store& s, sqlite3* db, Inspection in, const std::string& cannotWrite, int depth);
bool OpenFromCopy(Store& s, const std::string& why, int depth);

// Opens the store where its files are.
bool OpenInPlace(Store& s, int depth) {
    std::string why;
    sqlite3* db = OpenDb(s.path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &why);
    Inspection in = db ? Inspect(db) : Inspection{Verdict::Failed, why};
    return Settle(s, db, std::move(in), "", depth);
}

// Percent-encoded, for a "file:" URI.
std::string UriPath(const fs::path& p) {
    std::string out;
    std::error_code ec;
    for (unsigned char c : fs::absolute(p, ec).string()) {
        bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        out += plain ? std::string(1, char(c)) : Str('%', "0123456789ABCDEF"[c >> 4], "0123456789ABCDEF"[c & 15]);
    }
    return out;
}

// The store cannot be read where it lies (a read-only directory gives SQLite no room for its -shm): read a copy.
bool OpenFromCopy(Store& s, const std::string& why, int depth) {
    fs::path wal = With(s.path, "-wal");
    if (FileSize(s.path) <= 0 && FileSize(wal) <= 0) {
        s.expectEmpty = true;
        return CannotSave(s, State::ReadOnly,
                          Str("no store can be made at '", s.path.string(), "' (", why, "); progress cannot be saved"));
    }
    std::error_code ec;
    std::string dir = (fs::temp_directory_path(ec) / "petshop-prefs-read-XXXXXX").string();
    const bool madeDir = mkdtemp(dir.data()) != nullptr;
    bool copied = madeDir;
    fs::path copy = fs::path(dir) / "prefs.db";
    if (copied) {
        copied = fs::copy_file(s.path, copy, ec);
        if (copied && Exists(wal)) copied = fs::copy_file(wal, With(copy, "-wal"), ec);
    }
    sqlite3* db = nullptr;
    std::string openWhy;
    if (copied) {
        db = OpenDb(copy.string(), SQLITE_OPEN_READWRITE, &openWhy);
    } else {
        // No room for a copy: read the main file as it stands, without its WAL.
        db = OpenDb(Str("file:", UriPath(s.path), "?immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &openWhy);
        if (Exists(wal))
            Log::Warning(Str("PlayerPrefs: cannot read '", wal.string(), "'; the latest saves in it are not loaded"));
    }
    Inspection in = db ? Inspect(db) : Inspection{Verdict::Failed, openWhy};
    bool result;
    if (in.verdict == Verdict::Failed) {
        Discard(db);
        s.values.clear();
        result = CannotSave(s, State::MemoryOnly,
                            Str("'", s.path.string(), "' cannot be read (", why, "; ", in.why,
                                "); prefs live in memory this session and the file is left as it is"));
    } else {
        result = Settle(s, db, std::move(in), why, depth);
    }
    if (madeDir) fs::remove_all(dir, ec);
    return result;
}

// Decides what to do with a store, given a connection that reads it (in place, or a copy when `cannotWrite` says
// why the original cannot be used). Takes the connection.
bool Settle(Store& s, sqlite3* db, Inspection in, const std::string& cannotWrite, int depth) {
    const bool inPlace = cannotWrite.empty();
    Rows rows;
    if (in.verdict == Verdict::Good) {
        if (int rc = ReadRows(db, rows); rc != SQLITE_OK) {
            in = Problem(db, rc, "cannot be read");
            rows = Rows{};
        }
    }
    switch (in.verdict) {
    case Verdict::Failed:
        Discard(db);
        return inPlace ? OpenFromCopy(s, in.why, depth)
                       : CannotSave(s, State::MemoryOnly, Str("'", s.path.string(), "' cannot be read (", in.why, ")"));
    case Verdict::Newer:
        Discard(db);
        return Refuse(s, in);
    case Verdict::Damaged: {
        Log::Warning(Str("PlayerPrefs: store '", s.path.string(), "' is unusable: ", in.why));
        SalvageRows(db, rows);
        Discard(db);
        LogSkipped(s, rows);
        std::string recovered = Str(rows.values.size(), " row(s)");
        if (!rows.stop.empty()) recovered += Str(" (reading met: ", rows.stop, ")");
        std::string suffix, why;
        if (depth == 0 && ReplaceDamaged(s.path, rows.values, &suffix, &why)) {
            Log::Warning(Str("PlayerPrefs: kept the unusable store as '", s.path.string(), suffix, "'; recovered ",
                             recovered, " into a fresh store"));
            return OpenInPlace(s, depth + 1);
        }
        if (why.empty()) why = "it is damaged again after replacing it";
        s.values = std::move(rows.values);
        s.damagedOnDisk = true;
        return CannotSave(s, State::ReadOnly,
                          Str("the unusable store '", s.path.string(), "' cannot be replaced (", why, "); read ",
                              recovered, " from it, progress cannot be saved"));
    }
    case Verdict::Good:
    case Verdict::Empty: {
        LogSkipped(s, rows);
        bool empty = in.verdict == Verdict::Empty;
        std::string why = cannotWrite;
        if (inPlace && MakeWritable(s, db, empty, &why)) {
            s.db = db;
            s.values = std::move(rows.values);
            s.state = State::Writable;
            s.saveFailing = false;
            return true;
        }
        Discard(db);
        s.values = std::move(rows.values);
        s.expectEmpty = empty;
        return CannotSave(s, State::ReadOnly,
                          Str("'", s.path.string(), "' cannot be written (", why, "); loaded ", s.values.size(),
                              " key(s) from it, progress cannot be saved"));
    }
    }
    return false;
}

bool IsDirtyLocked(const Store& s) {
    return s.clearAll || !s.changed.empty();
}

// ReadOnly: tries for write access to the store that was loaded, never to another one.
bool RegainWrite(Store& s, std::string* why) {
    if (s.damagedOnDisk) {
        std::string suffix;
        if (!FinishInterruptedWork(s.path, why) || !ReplaceDamaged(s.path, s.values, &suffix, why)) return false;
        Log::Warning(Str("PlayerPrefs: kept the unusable store as '", s.path.string(), suffix, "'; the fresh store holds ",
                         s.values.size(), " key(s)"));
        s.damagedOnDisk = false;
        s.changed.clear(); // all of memory is in the fresh store
        s.storedTextSize.clear();
        s.clearAll = false;
    }
    int flags = SQLITE_OPEN_READWRITE | (s.expectEmpty ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = OpenDb(s.path.string(), flags, why);
    if (!db) return false;
    Inspection in = Inspect(db);
    Verdict expected = s.expectEmpty ? Verdict::Empty : Verdict::Good;
    if (in.verdict != expected) {
        *why = in.verdict == Verdict::Failed ? in.why : "the store on disk is not the one that was loaded";
        Discard(db);
        return false;
    }
    if (!MakeWritable(s, db, s.expectEmpty, why)) {
        Discard(db);
        return false;
    }
    s.db = db;
    s.state = State::Writable;
    s.expectEmpty = false;
    s.openError.clear();
    return true;
}

bool SaveFailed(Store& s, const std::string& why) {
    if (!s.saveFailing) {
        s.saveFailing = true;
        Log::Error(Str("PlayerPrefs: progress cannot be saved to '", s.path.string(), "' (", why, "); ",
                       s.changed.size(), " change(s) kept in memory, tried again at every save"));
    }
    return false;
}

bool SaveLocked(Store& s) {
    if (!IsDirtyLocked(s)) return true;
    std::string why;
    switch (s.state) {
    case State::Writable: break;
    case State::ReadOnly:
        if (!RegainWrite(s, &why)) return SaveFailed(s, why);
        break;
    default: return SaveFailed(s, s.openError.empty() ? "no store" : s.openError);
    }
    s.checkpointer.HoldBackIfOver();
    auto write = [&]() -> int {
        if (!IsDirtyLocked(s)) return SQLITE_OK;
        if (int rc = Step(s, s.begin.get())) return rc;
        if (s.clearAll)
            if (int rc = Step(s, s.eraseAll.get())) return rc;
        for (const std::string& key : s.changed) {
            auto it = s.values.find(key);
            if (it == s.values.end()) {
                if (int rc = Step(s, s.erase.get(), BindKey(s.erase.get(), key))) return rc;
                continue;
            }
            auto before = s.storedTextSize.find(key);
            const auto* text = std::get_if<std::string>(&it->second);
            if (!s.clearAll && text && before != s.storedTextSize.end() && before->second == text->size()) {
                if (int rc = Step(s, s.update.get(), BindPref(s.update.get(), key, it->second))) return rc;
                if (sqlite3_changes(s.db) > 0) continue;
            }
            if (int rc = Step(s, s.upsert.get(), BindPref(s.upsert.get(), key, it->second))) return rc;
        }
        return Step(s, s.commit.get());
    };
    if (write() != SQLITE_OK) {
        std::string failed = s.lastError;
        if (!sqlite3_get_autocommit(s.db)) Step(s, s.rollback.get());
        return SaveFailed(s, failed);
    }
    s.changed.clear();
    s.storedTextSize.clear();
    s.clearAll = false;
    if (s.saveFailing) {
        s.saveFailing = false;
        Log::Info(Str("PlayerPrefs: saving to '", s.path.string(), "' works again"));
    }
    return true;
}

void CloseLocked(Store& s, bool flush) {
    if (!s.open) return;
    if (flush) SaveLocked(s);
    s.CloseDb();
    s.values.clear();
    s.changed.clear();
    s.storedTextSize.clear();
    s.clearAll = false;
    s.flushWanted = false;
    s.open = false;
    s.state = State::Closed;
    s.saveFailing = false;
    s.expectEmpty = false;
    s.damagedOnDisk = false;
}

bool OpenLocked(Store& s, const fs::path& path) {
    CloseLocked(s, true);
    s.open = true;
    s.path = path;
    s.openError.clear();
    std::string why;
    if (!FinishInterruptedWork(path, &why))
        return CannotSave(s, State::MemoryOnly,
                          Str("an unfinished set-aside of '", path.string(), "' cannot be completed (", why,
                              "); prefs live in memory this session"));
    bool ok = OpenInPlace(s, 0);
    if (ok) Log::Debug(Str("PlayerPrefs: opened '", path.string(), "' with ", s.values.size(), " key(s)"));
    return ok;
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

// Before the first change of a key since the last Save: what the disk holds for it is the value in memory.
void NoteStored(Store& s, const std::string& key, const PrefValue& stored) {
    if (s.clearAll || s.changed.contains(key)) return;
    if (const auto* text = std::get_if<std::string>(&stored)) s.storedTextSize.insert_or_assign(key, text->size());
}

void Set(const std::string& key, PrefValue value) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Opened(s);
    auto it = s.values.find(key);
    if (it != s.values.end() && Same(it->second, value)) return;
    if (it != s.values.end()) NoteStored(s, key, it->second);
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

std::optional<PrefValue> PlayerPrefs::GetRaw(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    const auto& values = Opened(s).values;
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    auto& values = Opened(s).values;
    auto it = values.find(key);
    if (it == values.end()) return;
    NoteStored(s, key, it->second);
    values.erase(it);
    s.changed.insert(key);
}

void PlayerPrefs::DeleteAll() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Opened(s);
    s.values.clear();
    s.changed.clear();
    s.storedTextSize.clear();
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

PlayerPrefs::State PlayerPrefs::state() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.state;
}

std::string PlayerPrefs::lastOpenError() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.openError;
}

bool PlayerPrefs::savingFails() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.open && (s.state != State::Writable || s.saveFailing);
}

void PlayerPrefs::SetPageLimitForTest(int pages) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    pageLimitForTest.store(pages > 0 ? pages : 0);
    if (s.db) Query(s.db, Str("PRAGMA max_page_count = ", pages > 0 ? pages : kMaxPages).c_str());
}

void PlayerPrefs::SetJournalLimitsForTest(int foldAtFrames, int capFrames) {
    checkpointFramesForTest.store(std::max(foldAtFrames, 0));
    walCapFramesForTest.store(std::max(capFrames, 0));
}

void PlayerPrefs::SetCheckpointHookForTest(CheckpointHook hook, void* user) {
    checkpointHookUser.store(user);
    checkpointHook.store(hook);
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
