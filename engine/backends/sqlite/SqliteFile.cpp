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

// `systemErrno`: the errno of the call that failed, which tells a file that cannot be opened or
// written for want of rights or room from one that cannot be used at all.
SqliteFailure Classify(int rc, int systemErrno) {
    if ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_IOERR) {
        switch (systemErrno) {
        case EACCES:
        case EPERM:
        case EROFS:
            return SqliteFailure::ReadOnly;
        case ENOSPC:
        case EDQUOT:
            return SqliteFailure::DiskFull;
        default:
            break;
        }
    }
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
    int flags = mode == Mode::ReadOnly || mode == Mode::Immutable ? SQLITE_OPEN_READONLY
                : mode == Mode::ReadWrite                         ? SQLITE_OPEN_READWRITE
                                                                  : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string name = file.string();
    if (mode == Mode::Immutable) {
        // A URI, so that the path's own '?', '#' and '%' stay part of the name.
        std::string uri = "file:";
        for (unsigned char c : name) {
            if (c == '?' || c == '#' || c == '%' || c < 0x20 || c >= 0x7f) {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                uri += escaped;
            } else {
                uri += static_cast<char>(c);
            }
        }
        name = uri + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        SqliteError error = Fail(rc, "cannot open");
        Close();
        return error;
    }
    sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count()));
    return {};
}

void SqliteDatabase::Close() {
    statements.clear();
    sqlite3_close_v2(db);
    db = nullptr;
}

bool SqliteDatabase::IsReadOnly() const { return db != nullptr && sqlite3_db_readonly(db, "main") == 1; }

SqliteError SqliteDatabase::Fail(int rc, std::string_view what) const {
    int systemErrno = db ? sqlite3_system_errno(db) : 0;
    std::string detail = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    if (systemErrno != 0 && ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_IOERR)) {
        detail += std::string(" (") + std::strerror(systemErrno) + ")";
    }
    return {Classify(rc, systemErrno), std::move(detail)};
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
    if (SqliteError error = Pragma("PRAGMA integrity_check", report, "cannot read the file")) {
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

std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

// The page size a WAL's header gives, or 0 when `wal` does not start like a WAL.
std::uint32_t WalPageSize(const fs::path& wal) {
    unsigned char header[12] = {};
    std::FILE* in = std::fopen(wal.c_str(), "rb");
    if (in == nullptr) {
        return 0;
    }
    const bool read = std::fread(header, 1, sizeof header, in) == sizeof header;
    std::fclose(in);
    auto word = [&](int at) {
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 | std::uint32_t{header[at + 2]} << 8 |
               std::uint32_t{header[at + 3]};
    };
    const std::uint32_t magic = word(0), pageSize = word(8);
    const bool powerOfTwo = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    return read && (magic == 0x377f0682 || magic == 0x377f0683) && powerOfTwo ? pageSize : 0;
}

// SQLite deletes the WAL of a main file that has no page, taking what it holds with it. A main
// file cut to nothing (or missing) beside a WAL that still holds the data is given one empty
// page, on which SQLite replays the WAL as after any crash; the pages the WAL lacks read as
// zeros, and the integrity check tells whether anything is missing.
SqliteError GiveTheWalAPage(const fs::path& file) {
    const fs::path wal = WithSuffix(file, "-wal");
    if (SizeOf(file) > 0 || SizeOf(wal) == 0) {
        return {};
    }
    const std::uint32_t pageSize = WalPageSize(wal);
    if (pageSize == 0) {
        return {};
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        return {Classify(SQLITE_CANTOPEN, err), "cannot open the file to replay its WAL: " + std::string(std::strerror(err))};
    }
    const int err = ::ftruncate(fd, pageSize) == 0 && ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (err != 0) {
        return {Classify(SQLITE_IOERR, err), "cannot give the file a page to replay its WAL: " + std::string(std::strerror(err))};
    }
    Log().warn("sqlite {}: the file was empty beside a WAL of {} bytes; replaying the WAL", file.string(), SizeOf(wal));
    return {};
}

// Checks an existing file and hands it to the store's `load`, on a read-only connection: closing
// a writable one would delete the -wal, and a file that turns out damaged must be set aside
// with all it had. A file that cannot be read the usual way because its WAL index cannot be
// made (a read-only folder, a full disk) is read as immutable, if it has no WAL to lose.
SqliteError ReadFile(SqliteDatabase& db, const fs::path& path, const SqliteFileLayout& layout) {
    const fs::path wal = WithSuffix(path, "-wal"), shm = WithSuffix(path, "-shm");
    std::error_code ec;
    const bool hadWal = fs::exists(wal, ec), hadShm = fs::exists(shm, ec);
    // A reading connection leaves an empty WAL and its index behind, made with the main file's
    // rights: a read-only main file would get a read-only index that keeps the file read-only
    // after its own rights come back. What this reading made and did not use goes again.
    auto tidy = [&] {
        db.Close();
        if (!hadWal && !hadShm && SizeOf(wal) == 0) {
            fs::remove(wal, ec);
            fs::remove(shm, ec);
        }
    };
    auto read = [&](SqliteDatabase::Mode mode) -> SqliteError {
        if (SqliteError error = db.Open(path, mode)) {
            return error;
        }
        if (SqliteError error = db.CheckIntegrity()) {
            return error;
        }
        return layout.load ? layout.load(db) : SqliteError{};
    };
    SqliteError error = read(SqliteDatabase::Mode::ReadOnly);
    const bool noIndex = error.kind == SqliteFailure::ReadOnly || error.kind == SqliteFailure::DiskFull;
    if (noIndex && SizeOf(WithSuffix(path, "-wal")) == 0) {
        if (SqliteError again = read(SqliteDatabase::Mode::Immutable); !again) {
            error.detail += "; read as it stands";
        }
    }
    tidy();
    return error;
}

// Opens `path` for writing (creating it unless `existing`) and readies it for the store.
SqliteError WriteFile(SqliteDatabase& db, const fs::path& path, bool existing, const SqliteFileLayout& layout) {
    SqliteError error = db.Open(path, existing ? SqliteDatabase::Mode::ReadWrite : SqliteDatabase::Mode::Create);
    if (!error && db.IsReadOnly()) {
        error = {SqliteFailure::ReadOnly, "the file is read-only"};
    }
    if (!error) {
        error = db.Configure();
    }
    if (!error) {
        error = db.Exec(layout.schema, "cannot create the tables");
    }
    if (!error && layout.prepare) {
        error = layout.prepare(db);
    }
    if (!error) {
        // A file can be writable and its WAL index not (left read-only by a session that could
        // only read): only taking the write lock tells. A lock held by another connection may
        // pass, and every write waits for it anyway.
        error = db.Exec("BEGIN IMMEDIATE", "cannot write");
        if (error.kind == SqliteFailure::Locked) {
            error = {};
        }
        if (db.InTransaction()) {
            db.Exec("ROLLBACK", "cannot end the write test");
        }
    }
    if (error) {
        db.Close();
    }
    return error;
}

// Renames a damaged file, and its WAL if that holds anything, to a name that is not taken; an
// empty WAL and the WAL index (-shm, rebuilt from the WAL by whoever opens it) are removed.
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
    const fs::path wal = WithSuffix(file, "-wal");
    if (SizeOf(wal) > 0) {
        fs::rename(wal, WithSuffix(target, "-wal"), ec);
    } else {
        fs::remove(wal, ec);
    }
    std::error_code shm;
    fs::remove(WithSuffix(file, "-shm"), shm);
    if (ec || fs::exists(wal)) {
        // A new database would replay the old log: better no store on file than that.
        error = "cannot move " + wal.string() + " aside: " + ec.message();
        return std::nullopt;
    }
    return target;
}

}  // namespace

SqliteFileOpen SqliteFile::Open(const fs::path& file, const SqliteFileLayout& layout) {
    SqliteFileOpen result;
    auto fail = [&](SqliteError error) {
        result.status = SqliteOpenStatus::CannotOpen;
        result.error = std::move(error);
        result.file.reset();
        return std::move(result);
    };
    // What was read stays loaded and is played on; nothing will be written.
    auto unwritable = [&](SqliteError error) {
        result.status = error.kind == SqliteFailure::CannotOpen ? SqliteOpenStatus::CannotOpen : SqliteOpenStatus::Unwritable;
        result.error = std::move(error);
        return std::move(result);
    };

    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);  // a failure shows when the lock file is made
    }
    result.file.reset(new SqliteFile());
    result.file->path = file;
    SqliteDatabase& db = result.file->db;

    const fs::path lockPath = WithSuffix(file, ".lock");
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    SqliteError noLock;
    if (fd < 0) {
        const int err = errno;
        noLock = {Classify(SQLITE_CANTOPEN, err), "cannot create " + lockPath.string() + ": " + std::strerror(err)};
        // A lock file left by an earlier session still serves in a folder that became read-only.
        fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    }
    LockHandle lock(fd);
    // flock, not fcntl locks: it conflicts between two opens in one process too, and the kernel
    // drops it when the holder dies, however it dies.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            result.status = SqliteOpenStatus::Locked;
            result.error = {SqliteFailure::Locked, file.string() + " is already in use by another process"};
            result.file.reset();
            return result;
        }
        return fail({SqliteFailure::CannotOpen, "cannot lock " + lockPath.string() + ": " + std::strerror(err)});
    }
    result.file->lockFd = lock.Release();

    // Without the lock nothing is written, not even the page a WAL needs.
    SqliteError walPage = noLock ? SqliteError{} : GiveTheWalAPage(file);
    const bool existing = SizeOf(file) > 0;
    result.status = existing ? SqliteOpenStatus::Opened : SqliteOpenStatus::Created;
    if (walPage) {
        return unwritable(std::move(walPage));  // the WAL is left as it is for a later session
    }

    // (only when nothing at all is there: an empty file, or a folder in its place, goes on as before)
    if (layout.createLater && !noLock && !fs::exists(file, ec) && !ec) {
        result.file->toCreate = true;
        return result;
    }
    SqliteError error = existing ? ReadFile(db, file, layout) : SqliteError{};
    if (error.kind != SqliteFailure::Damaged) {
        if (!error) {
            error = noLock;
        }
        if (error) {
            return unwritable(std::move(error));
        }
        error = WriteFile(db, file, existing, layout);
    }
    if (error && existing && error.kind == SqliteFailure::Damaged) {
        if (noLock) {
            return fail({SqliteFailure::Damaged, error.detail + "; " + noLock.detail});
        }
        std::string moveError;
        std::optional<fs::path> movedTo = MoveAside(file, layout.nowUtc, moveError);
        if (!movedTo) {
            return fail({SqliteFailure::Damaged, error.detail + "; " + moveError});
        }
        result.status = SqliteOpenStatus::RecoveredFromCorruption;
        result.movedAsideTo = *movedTo;
        result.error = std::move(error);
        error = WriteFile(db, file, false, layout);
    }
    if (error) {
        return unwritable(std::move(error));
    }
    return result;
}

SqliteError SqliteFile::Create(const SqliteFileLayout& layout) {
    if (!toCreate) {
        return {};
    }
    SqliteError error = WriteFile(db, path, false, layout);
    if (error.kind == SqliteFailure::Damaged) {
        // (a new file's own tables and statements failing is not the file's damage)
        error.kind = SqliteFailure::CannotOpen;
    }
    toCreate = false;
    return error;
}

SqliteFile::~SqliteFile() {
    db.Close();
    if (lockFd >= 0) {
        ::close(lockFd);
    }
}

}  // namespace engine
