#include "engine/backends/sqlite/SqliteFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/log/Log.h"
#include "engine/time/DateText.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    out += std::string(suffix);
    return out;
}

// "YYYYMMDD-HHMMSS" of a UTC reading, for the name of a file moved aside.
std::string Stamp(DateTime nowUtc) {
    CivilTime t = ToCivil(nowUtc);
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

SqliteFailure Classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return SqliteFailure::Damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return SqliteFailure::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SqliteFailure::Locked;
    case SQLITE_FULL:
        return SqliteFailure::DiskFull;
    default:
        return SqliteFailure::CannotOpen;
    }
}

// Holds the lock file's descriptor until the SqliteFile takes it over.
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

std::string_view Describe(SqliteFailure failure) {
    switch (failure) {
    case SqliteFailure::None: return "no failure";
    case SqliteFailure::Damaged: return "damaged";
    case SqliteFailure::ReadOnly: return "read-only";
    case SqliteFailure::Locked: return "locked by another process";
    case SqliteFailure::DiskFull: return "disk full";
    case SqliteFailure::CannotOpen: return "cannot be opened";
    }
    return "unknown failure";
}

// ---- SqliteStatement

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement); }

void SqliteStatement::Bind(int index, std::int64_t value) { sqlite3_bind_int64(statement, index, value); }

void SqliteStatement::Bind(int index, double value) { sqlite3_bind_double(statement, index, value); }

void SqliteStatement::BindText(int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

bool SqliteStatement::Next() {
    int rc = sqlite3_step(statement);
    failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    return rc == SQLITE_ROW;
}

bool SqliteStatement::Run() {
    int rc = sqlite3_step(statement);
    failed = rc != SQLITE_DONE;
    Reset();
    return !failed;
}

void SqliteStatement::Reset() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

SqliteStatement::Type SqliteStatement::ColumnType(int column) const {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Float;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
    }
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(statement, column); }

double SqliteStatement::Float(int column) const { return sqlite3_column_double(statement, column); }

std::string_view SqliteStatement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (text == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// ---- SqliteDatabase

SqliteError SqliteDatabase::Open(const fs::path& file, Mode mode) {
    Close();
    int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                : mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE
                                          : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        SqliteError error{SqliteFailure::CannotOpen,
                          std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
        Close();
        return error;
    }
    return {};
}

void SqliteDatabase::Close() {
    statements.clear();
    sqlite3_close_v2(db);
    db = nullptr;
}

bool SqliteDatabase::IsReadOnly() const { return db != nullptr && sqlite3_db_readonly(db, "main") == 1; }

SqliteError SqliteDatabase::Fail(int rc, std::string_view what) const {
    return {Classify(rc), std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
}

SqliteError SqliteDatabase::LastError(std::string_view what) const {
    return Fail(db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE, what);
}

SqliteError SqliteDatabase::Exec(const char* sql, std::string_view what) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? SqliteError{} : Fail(rc, what);
}

SqliteError SqliteDatabase::Prepare(const char* sql, SqliteStatement*& out, std::string_view what, bool persistent) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr);
    if (rc != SQLITE_OK) {
        SqliteError error = Fail(rc, what);
        if ((rc & 0xff) == SQLITE_ERROR) {
            error.kind = SqliteFailure::Damaged;
        }
        return error;
    }
    statements.push_back(std::unique_ptr<SqliteStatement>(new SqliteStatement(statement)));
    out = statements.back().get();
    return {};
}

SqliteError SqliteDatabase::Pragma(const char* sql, std::string& rows, std::string_view what) {
    sqlite3_stmt* pragma = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &pragma, nullptr);
    if (rc != SQLITE_OK) {
        return Fail(rc, what);
    }
    rows.clear();
    bool first = true;
    while ((rc = sqlite3_step(pragma)) == SQLITE_ROW) {
        const unsigned char* line = sqlite3_column_text(pragma, 0);
        rows += first ? "" : "; ";
        rows += line ? reinterpret_cast<const char*>(line) : "";
        first = false;
    }
    sqlite3_finalize(pragma);
    return rc == SQLITE_DONE ? SqliteError{} : Fail(rc, what);
}

SqliteError SqliteDatabase::CheckIntegrity() {
    std::string report;
    if (SqliteError error = Pragma("PRAGMA integrity_check", report, "integrity check failed")) {
        return error;
    }
    if (report != "ok") {
        return {SqliteFailure::Damaged, "integrity check failed: " + report};
    }
    return {};
}

SqliteError SqliteDatabase::Configure() {
    std::string journal;
    if (SqliteError error = Pragma("PRAGMA journal_mode=WAL", journal, "cannot set the journal mode")) {
        return error;
    }
    if (journal != "wal") {
        // Still safe, only slower: the rollback journal keeps every transaction atomic.
        Log().warn("sqlite {}: journal mode is '{}', not WAL", sqlite3_db_filename(db, "main"), journal);
    }
    // Writes are rare enough to afford the sync that makes them survive a power cut.
    return Exec("PRAGMA synchronous=FULL", "cannot set the sync mode");
}

bool SqliteDatabase::HasTable(std::string_view name) {
    sqlite3_stmt* query = nullptr;
    bool found = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1, &query,
                                    nullptr) == SQLITE_OK &&
                 sqlite3_bind_text(query, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC) == SQLITE_OK &&
                 sqlite3_step(query) == SQLITE_ROW;
    sqlite3_finalize(query);
    return found;
}

bool SqliteDatabase::InTransaction() const { return db != nullptr && sqlite3_get_autocommit(db) == 0; }

void SqliteDatabase::OnCommit(std::function<void()> callback) {
    onCommit = std::move(callback);
    sqlite3_commit_hook(
        db,
        [](void* self) {
            auto* database = static_cast<SqliteDatabase*>(self);
            if (database->onCommit) {
                database->onCommit();
            }
            return 0;
        },
        this);
}

// ---- SqliteFile

namespace {

// Opens `path` for reading and writing, creating it unless `existing`. An existing file is
// first checked and loaded through a read-only connection: closing a writable one deletes
// the -wal file, and a file that turns out damaged must be moved aside with all it had.
SqliteError OpenFile(SqliteDatabase& db, const fs::path& path, bool existing, const SqliteFileSpec& spec) {
    if (existing) {
        if (SqliteError error = db.Open(path, SqliteDatabase::Mode::ReadOnly)) {
            return error;
        }
        if (SqliteError error = db.CheckIntegrity()) {
            return error;
        }
        if (spec.load) {
            if (SqliteError error = spec.load(db)) {
                return error;
            }
        }
        db.Close();
    }
    if (SqliteError error = db.Open(path, existing ? SqliteDatabase::Mode::ReadWrite : SqliteDatabase::Mode::Create)) {
        return error;
    }
    if (db.IsReadOnly()) {
        return {SqliteFailure::ReadOnly, "the file is read-only"};
    }
    if (SqliteError error = db.Configure()) {
        return error;
    }
    if (SqliteError error = db.Exec(spec.schema, "cannot create the tables")) {
        return error;
    }
    return spec.prepare ? spec.prepare(db) : SqliteError{};
}

}  // namespace

SqliteFileOpen SqliteFile::Open(const fs::path& file, const SqliteFileSpec& spec) {
    SqliteFileOpen result;
    auto fail = [&](SqliteError error) {
        result.status = SqliteOpenStatus::CannotOpen;
        result.error = std::move(error);
        result.file.reset();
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
        return fail({SqliteFailure::CannotOpen, "cannot create " + lockPath.string() + ": " + std::strerror(err)});
    }
    LockHandle lock(fd);
    // flock, not fcntl locks: it conflicts between two opens in one process too, and the kernel
    // drops it when the holder dies, however it dies.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            result.status = SqliteOpenStatus::Locked;
            result.error = {SqliteFailure::Locked, file.string() + " is already in use by another process"};
            return result;
        }
        return fail({SqliteFailure::CannotOpen, "cannot lock " + lockPath.string() + ": " + std::strerror(err)});
    }

    const bool existing = fs::exists(file, ec) && fs::file_size(file, ec) > 0 && !ec;
    result.file.reset(new SqliteFile());
    result.file->path = file;
    SqliteError error = OpenFile(result.file->db, file, existing, spec);
    result.status = existing ? SqliteOpenStatus::Opened : SqliteOpenStatus::Created;

    if (error && existing && error.kind == SqliteFailure::Damaged) {
        result.file->db.Close();  // the damaged file is closed before it is renamed
        std::string moveError;
        std::optional<fs::path> movedTo = MoveAside(file, spec.nowUtc, moveError);
        if (!movedTo) {
            return fail({SqliteFailure::Damaged, error.detail + "; " + moveError});
        }
        result.status = SqliteOpenStatus::RecoveredFromCorruption;
        result.movedAsideTo = *movedTo;
        result.error = std::move(error);
        error = OpenFile(result.file->db, file, false, spec);
    }
    if (error) {
        return fail(std::move(error));
    }
    result.file->lockFd = lock.Release();
    return result;
}

SqliteFile::~SqliteFile() {
    db.Close();
    if (lockFd >= 0) {
        ::close(lockFd);
    }
}

}  // namespace engine
