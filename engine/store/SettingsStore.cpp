#include <algorithm>
#include "engine/store/SettingsStore.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/log/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindText = 2;
static_assert(std::variant_size_v<StoreValue> == 3);

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    out += std::string(suffix);
    return out;
}

// "YYYYMMDD-HHMMSS" of a UTC reading, for the name of a file moved aside.
std::string Stamp(DateTime nowUtc) {
    using namespace std::chrono;
    auto whole = floor<seconds>(nowUtc);
    auto day = floor<days>(whole);
    year_month_day ymd{day};
    hh_mm_ss clock{whole - day};
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

// Why an attempt to open the database failed: a damaged file is moved aside and replaced, any
// other failure (permissions, a full disk, a read-only file) leaves the file as it is.
enum class OpenFailure { None, Damaged, Unusable };

OpenFailure Classify(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenFailure::Damaged : OpenFailure::Unusable;
}

// Runs one prepared statement to completion and readies it for the next use.
bool Run(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

bool SameValue(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (auto* f = std::get_if<float>(&a)) {
        // Bitwise, so that -0.0 replaces 0.0 and a NaN is not rewritten forever.
        return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
    }
    return a == b;
}

// Holds the lock file's descriptor until the store takes it over.
class LockHandle {
public:
    explicit LockHandle(int descriptor) : fd(descriptor) {}
    ~LockHandle() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    LockHandle(const LockHandle&) = delete;
    LockHandle& operator=(const LockHandle&) = delete;
    int Release() { return std::exchange(fd, -1); }

private:
    int fd;
};

}  // namespace

// A connection being opened: owns the database and its statements until the store takes them.
struct SettingsStore::Connection {
    sqlite3* db = nullptr;
    Statements statements;
    ValueMap values;
    OpenFailure failure = OpenFailure::None;
    std::string error;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Close(); }

    void Close() {
        for (sqlite3_stmt* s : {statements.begin, statements.commit, statements.rollback, statements.upsert,
                                statements.remove, statements.removeAll}) {
            sqlite3_finalize(s);
        }
        statements = {};
        sqlite3_close_v2(db);
        db = nullptr;
    }

    // `schema`: the statement names our table, so a plain SQL error means the table is not ours.
    bool Fail(int rc, std::string_view what, bool schema = false) {
        failure = schema && (rc & 0xff) == SQLITE_ERROR ? OpenFailure::Damaged : Classify(rc);
        error = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        return false;
    }

    bool Exec(const char* sql, std::string_view what) {
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || Fail(rc, what);
    }

    bool Prepare(const char* sql, sqlite3_stmt** out) {
        int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
        return rc == SQLITE_OK || Fail(rc, "cannot prepare the settings statements", true);
    }

    // Every row must pass, or the file counts as damaged.
    bool CheckIntegrity() {
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        if (rc != SQLITE_OK) {
            return Fail(rc, "integrity check failed");
        }
        std::string report;
        while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
            const unsigned char* line = sqlite3_column_text(check, 0);
            report += report.empty() ? "" : "; ";
            report += line ? reinterpret_cast<const char*>(line) : "";
        }
        sqlite3_finalize(check);
        if (rc != SQLITE_DONE) {
            return Fail(rc, "integrity check failed");
        }
        if (report != "ok") {
            failure = OpenFailure::Damaged;
            error = "integrity check failed: " + report;
            return false;
        }
        return true;
    }

    bool Configure() {
        sqlite3_stmt* mode = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
        if (rc != SQLITE_OK) {
            return Fail(rc, "cannot set the journal mode");
        }
        rc = sqlite3_step(mode);
        std::string journal = rc == SQLITE_ROW && sqlite3_column_text(mode, 0)
                                  ? reinterpret_cast<const char*>(sqlite3_column_text(mode, 0))
                                  : "";
        sqlite3_finalize(mode);
        if (rc != SQLITE_ROW) {
            return Fail(rc, "cannot set the journal mode");
        }
        if (journal != "wal") {
            // Still safe, only slower: the rollback journal keeps every flush atomic.
            Log().warn("settings store: journal mode is '{}', not WAL", journal);
        }
        // A flushed change must survive a power cut, not only a crash: flushes are rare enough.
        return Exec("PRAGMA synchronous=FULL", "cannot set the sync mode") &&
               Exec(kCreateTable, "cannot create the settings table");
    }

    bool Load() {
        sqlite3_stmt* select = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings", -1, &select, nullptr);
        if (rc != SQLITE_OK) {
            return Fail(rc, "settings table unreadable", true);
        }
        int skipped = 0;
        std::string firstSkipped;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
            std::optional<StoreValue> value = ReadValue(select);
            if (value) {
                values.insert_or_assign(std::move(key), std::move(*value));
            } else if (skipped++ == 0) {
                firstSkipped = std::move(key);
            }
        }
        sqlite3_finalize(select);
        if (rc != SQLITE_DONE) {
            return Fail(rc, "settings table unreadable");
        }
        if (skipped > 0) {
            // One odd row is not worth losing the rest: it reads as absent until the key is written.
            Log().warn("settings store: {} unreadable row(s) ignored, first under key '{}'", skipped, firstSkipped);
        }
        return true;
    }

    static std::optional<StoreValue> ReadValue(sqlite3_stmt* row) {
        int type = sqlite3_column_type(row, 2);
        switch (sqlite3_column_int(row, 1)) {
        case kKindInt:
            if (type == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(row, 2);
                if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
                    return StoreValue{std::in_place_index<kKindInt>, static_cast<std::int32_t>(v)};
                }
            }
            return std::nullopt;
        case kKindFloat:
            // SQLite keeps a NaN as NULL.
            if (type == SQLITE_NULL) {
                return StoreValue{std::in_place_index<kKindFloat>, std::numeric_limits<float>::quiet_NaN()};
            }
            if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
                return StoreValue{std::in_place_index<kKindFloat>, static_cast<float>(sqlite3_column_double(row, 2))};
            }
            return std::nullopt;
        case kKindText:
            if (type == SQLITE_TEXT) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
                return StoreValue{std::in_place_index<kKindText>,
                                  std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, 2)))};
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    bool PrepareWrites() {
        return Prepare("BEGIN IMMEDIATE", &statements.begin) && Prepare("COMMIT", &statements.commit) &&
               Prepare("ROLLBACK", &statements.rollback) &&
               Prepare("INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)",
                       &statements.upsert) &&
               Prepare("DELETE FROM settings WHERE key = ?1", &statements.remove) &&
               Prepare("DELETE FROM settings", &statements.removeAll);
    }

    bool Connect(const fs::path& path, int flags) {
        int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            failure = OpenFailure::Unusable;
            error = std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            return false;
        }
        return true;
    }

    // Opens `path` for reading and writing, creating it unless `existing`. An existing file is
    // first checked and loaded through a read-only connection: closing a writable one deletes
    // the -wal file, and a file that turns out damaged must be moved aside with all it had.
    bool OpenFile(const fs::path& path, bool existing) {
        if (existing) {
            if (!Connect(path, SQLITE_OPEN_READONLY) || !CheckIntegrity() || (HasTable() && !Load())) {
                return false;
            }
            Close();
        }
        if (!Connect(path, SQLITE_OPEN_READWRITE | (existing ? 0 : SQLITE_OPEN_CREATE))) {
            return false;
        }
        if (sqlite3_db_readonly(db, "main") == 1) {
            failure = OpenFailure::Unusable;
            error = "the file is read-only";
            return false;
        }
        return Configure() && PrepareWrites();
    }

    bool HasTable() {
        sqlite3_stmt* query = nullptr;
        bool found = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'settings'",
                                        -1, &query, nullptr) == SQLITE_OK &&
                     sqlite3_step(query) == SQLITE_ROW;
        sqlite3_finalize(query);
        return found;
    }
};

namespace {

// Renames a damaged file and its -wal and -shm companions to a name that is not taken.
// Returns the new name, or nothing if the main file could not be moved.
std::optional<fs::path> MoveAside(const fs::path& file, DateTime nowUtc, std::string& error) {
    const fs::path base = WithSuffix(WithSuffix(file, ".corrupt-"), Stamp(nowUtc));
    fs::path target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(WithSuffix(target, "-wal"), ec); ++n) {
        target = WithSuffix(WithSuffix(base, "-"), std::to_string(n));
    }
    fs::rename(file, target, ec);
    if (ec) {
        error = "cannot move the damaged file aside: " + ec.message();
        return std::nullopt;
    }
    for (std::string_view suffix : {"-wal", "-shm"}) {
        fs::path companion = WithSuffix(file, suffix);
        if (fs::exists(companion, ec)) {
            fs::rename(companion, WithSuffix(target, suffix), ec);
            if (ec) {
                // A new database would replay the old log: better no store on file than that.
                error = "cannot move " + companion.string() + " aside: " + ec.message();
                return std::nullopt;
            }
        }
    }
    return target;
}

}  // namespace

OpenResult SettingsStore::Open(const fs::path& file) {
    return Open(file, std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()));
}

OpenResult SettingsStore::Open(const fs::path& file, DateTime nowUtc) {
    OpenResult result;
    auto fallBack = [&](std::string why) {
        result.status = StoreStatus::CannotOpen;
        result.message = "settings store " + file.string() + ": " + why + "; settings will not be kept";
        result.store = InMemory();
        Log().error("{}", result.message);
        return std::move(result);
    };

    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);  // a failure shows when the lock file is made
    }
    const fs::path lockPath = WithSuffix(file, ".lock");
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        return fallBack("cannot create " + lockPath.string() + ": " + std::strerror(err));
    }
    LockHandle lock(fd);
    // flock, not fcntl locks: it conflicts between two opens in one process too, and the kernel
    // drops it when the holder dies, however it dies.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            result.status = StoreStatus::Locked;
            result.message = "settings store " + file.string() + " is already in use by another process";
            Log().error("{}", result.message);
            return result;
        }
        return fallBack("cannot lock " + lockPath.string() + ": " + std::strerror(err));
    }

    const bool existing = fs::exists(file, ec) && fs::file_size(file, ec) > 0 && !ec;
    auto connection = std::make_unique<Connection>();
    bool opened = connection->OpenFile(file, existing);
    result.status = existing ? StoreStatus::Opened : StoreStatus::Created;

    if (!opened && existing && connection->failure == OpenFailure::Damaged) {
        std::string damage = std::move(connection->error);
        connection = std::make_unique<Connection>();  // closes the damaged file before it is renamed
        std::string moveError;
        std::optional<fs::path> movedTo = MoveAside(file, nowUtc, moveError);
        if (!movedTo) {
            return fallBack(damage + "; " + moveError);
        }
        Log().warn("settings store {} was damaged ({}); moved to {}, starting with default settings", file.string(),
                   damage, movedTo->string());
        result.status = StoreStatus::RecoveredFromCorruption;
        result.movedAsideTo = *movedTo;
        opened = connection->OpenFile(file, false);
    }
    if (!opened) {
        return fallBack(connection->error);
    }

    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->db = std::exchange(connection->db, nullptr);
    store->statements = std::exchange(connection->statements, {});
    store->values = std::move(connection->values);
    store->MakeSpareEntries();
    store->lockFd = lock.Release();
    store->file = file;
    sqlite3_commit_hook(
        store->db,
        [](void* self) {
            ++static_cast<SettingsStore*>(self)->stats.commits;
            return 0;
        },
        store.get());
    if (result.status == StoreStatus::RecoveredFromCorruption) {
        result.message = "settings store " + file.string() + " was damaged and moved to " +
                         result.movedAsideTo.string() + "; starting with default settings";
    } else {
        result.message = "settings store " + file.string() +
                         (result.status == StoreStatus::Created ? " created" : " opened");
    }
    result.store = std::move(store);
    return result;
}

std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->MakeSpareEntries();
    return store;
}

void SettingsStore::MakeSpareEntries() {
    // Buckets for the spares too, so that taking one never rehashes.
    values.reserve(values.size() + kSpareEntries);
    dirty.reserve(values.size() + kSpareEntries);
    ValueMap madeValues;
    KeyMarks madeMarks;
    spareValues.reserve(kSpareEntries);
    spareMarks.reserve(kSpareEntries);
    for (std::size_t i = 0; i < kSpareEntries; ++i) {
        std::string key;
        key.reserve(kSpareKeyBytes);
        key = std::to_string(i);
        std::string markKey = key;
        markKey.reserve(kSpareKeyBytes);
        spareValues.push_back(madeValues.extract(madeValues.emplace(std::move(key), StoreValue{}).first));
        spareMarks.push_back(madeMarks.extract(madeMarks.emplace(std::move(markKey), false).first));
    }
}

SettingsStore::~SettingsStore() {
    if (Flush() == FlushStatus::Failed) {
        Log().error("settings store {}: the last changes could not be written", file.string());
    }
    Connection closing;
    closing.db = db;
    closing.statements = statements;
    closing.Close();  // the last connection to close also folds the WAL back into the file
    if (lockFd >= 0) {
        ::close(lockFd);
    }
}

const StoreValue* SettingsStore::Find(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

std::optional<std::int32_t> SettingsStore::GetInt(std::string_view key) const {
    const StoreValue* value = Find(key);
    const std::int32_t* v = value ? std::get_if<std::int32_t>(value) : nullptr;
    return v ? std::optional(*v) : std::nullopt;
}

std::optional<float> SettingsStore::GetFloat(std::string_view key) const {
    const StoreValue* value = Find(key);
    const float* v = value ? std::get_if<float>(value) : nullptr;
    return v ? std::optional(*v) : std::nullopt;
}

std::optional<std::string_view> SettingsStore::GetText(std::string_view key) const {
    const StoreValue* value = Find(key);
    const std::string* v = value ? std::get_if<std::string>(value) : nullptr;
    return v ? std::optional<std::string_view>(*v) : std::nullopt;
}

bool SettingsStore::Has(std::string_view key) const {
    return values.find(key) != values.end();
}

void SettingsStore::SetInt(std::string_view key, std::int32_t value) {
    Put(key, StoreValue{std::in_place_index<kKindInt>, value});
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    Put(key, StoreValue{std::in_place_index<kKindFloat>, value});
}

void SettingsStore::SetText(std::string_view key, std::string_view value) {
    Put(key, StoreValue{std::in_place_index<kKindText>, std::string(value)});
}

void SettingsStore::Put(std::string_view key, StoreValue value) {
    auto it = values.find(key);
    if (it != values.end()) {
        if (SameValue(it->second, value)) {
            return;
        }
        it->second = std::move(value);
    } else if (!spareValues.empty() && key.size() <= spareValues.back().key().capacity()) {
        ValueMap::node_type entry = std::move(spareValues.back());
        spareValues.pop_back();
        entry.key().assign(key);
        entry.mapped() = std::move(value);
        values.insert(std::move(entry));
    } else {
        values.emplace(std::string(key), std::move(value));
    }
    MarkDirty(key);
}

void SettingsStore::Delete(std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) {
        return;
    }
    values.erase(it);
    MarkDirty(key);
}

void SettingsStore::DeleteAll() {
    values.clear();
    ClearMarks();
    clearAll = true;
    NotePending();
}

void SettingsStore::MarkDirty(std::string_view key) {
    auto it = dirty.find(key);
    if (it == dirty.end()) {
        if (!spareMarks.empty() && key.size() <= spareMarks.back().key().capacity()) {
            KeyMarks::node_type entry = std::move(spareMarks.back());
            spareMarks.pop_back();
            entry.key().assign(key);
            entry.mapped() = false;
            it = dirty.insert(std::move(entry)).position;
        } else {
            it = dirty.emplace(std::string(key), false).first;
        }
    }
    if (!it->second) {
        it->second = true;
        ++dirtyCount;
    }
    NotePending();
}

void SettingsStore::ClearMarks() {
    for (auto& [key, marked] : dirty) {
        marked = false;
    }
    dirtyCount = 0;
}

void SettingsStore::NotePending() {
    if (!pendingSince) {
        pendingSince = lastTick;  // unset before the first tick: that tick starts the wait
    }
}

void SettingsStore::Tick(std::chrono::steady_clock::time_point now) {
    lastTick = now;
    if (!HasPending()) {
        return;
    }
    if (!pendingSince) {
        pendingSince = now;
    }
    if (now - *pendingSince >= kFlushDelay) {
        Flush();
    }
}

FlushStatus SettingsStore::Flush() {
    if (!HasPending()) {
        return FlushStatus::NothingPending;
    }
    if (db && !WritePending()) {
        if (sqlite3_get_autocommit(db) == 0) {
            Run(statements.rollback);
        }
        Log().warn("settings store {}: flush failed ({}); will retry", file.string(), sqlite3_errmsg(db));
        pendingSince = lastTick;
        return FlushStatus::Failed;
    }
    ClearMarks();
    clearAll = false;
    pendingSince.reset();
    ++stats.flushes;
    return FlushStatus::Written;
}

bool SettingsStore::WritePending() {
    if (!Run(statements.begin) || (clearAll && !Run(statements.removeAll))) {
        return false;
    }
    for (const auto& [key, marked] : dirty) {
        if (!marked) {
            continue;
        }
        auto it = values.find(key);
        sqlite3_stmt* s = it == values.end() ? statements.remove : statements.upsert;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values.end()) {
            const StoreValue& value = it->second;
            sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
            if (auto* i = std::get_if<std::int32_t>(&value)) {
                sqlite3_bind_int(s, 3, *i);
            } else if (auto* f = std::get_if<float>(&value)) {
                sqlite3_bind_double(s, 3, static_cast<double>(*f));
            } else {
                const std::string& text = std::get<std::string>(value);
                sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        if (!Run(s)) {
            return false;
        }
    }
    return Run(statements.commit);
}

std::vector<std::pair<std::string, StoreValue>> SettingsStore::Snapshot() const {
    std::vector<std::pair<std::string, StoreValue>> out(values.begin(), values.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

}  // namespace engine
