// One SQLite database file kept the way the game's stores keep theirs. It owns the rules every
// such file follows: a lock sidecar ("<file>.lock") against a second running instance, a
// connection in WAL mode with full sync, an integrity check before anything is written, one
// list of the reasons a file cannot be used, and the setting aside of a damaged file together
// with its -wal and -shm. It knows no table: a store brings its schema as SQL and its own
// reading and writing through SqliteStatement. The only place in the game that calls SQLite.
//
//   SqliteFileLayout layout{.schema = "CREATE TABLE IF NOT EXISTS ...", .load = ..., .prepare = ...};
//   SqliteFileOpen opened = SqliteFile::Open(path, layout);
//   if (opened.file && opened.file->Database().IsOpen()) ... write through prepared statements
//   (with layout.createLater a new file's connection comes with opened.file->Create(layout))
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time/DateTime.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Why a database file, or one operation on it, failed.
enum class SqliteFailure : std::uint8_t {
    None,
    Damaged,     // not a database, fails its integrity check, or its tables are not the store's
    ReadOnly,    // the file or its folder cannot be written
    Locked,      // another connection holds the database's lock
    DiskFull,    // no room left on the disk
    CannotOpen,  // anything else: a folder in its place, no right to read it, ...
};

// A few words for a message: "damaged", "read-only", "locked by another process", ...
std::string_view Describe(SqliteFailure failure);

struct SqliteError {
    SqliteFailure kind = SqliteFailure::None;
    std::string detail;  // the step that failed and SQLite's own words, for the log
    explicit operator bool() const { return kind != SqliteFailure::None; }
};

// A prepared statement, owned by the connection that prepared it and finalised when that
// connection closes.
class SqliteStatement {
public:
    enum class Type : std::uint8_t { Integer, Float, Text, Blob, Null };

    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1. A text is not copied: it must stay valid until the statement
    // has been run or reset.
    void Bind(int index, std::int64_t value);
    void Bind(int index, double value);
    void BindText(int index, std::string_view text);

    // Steps once: true with a row to read, false when done or failed (Failed() tells).
    bool Next();
    bool Failed() const { return failed; }
    // Steps to the end, then readies the statement for its next use. True when it completed.
    bool Run();
    void Reset();

    // Columns of the current row, counted from 0.
    Type ColumnType(int column) const;
    std::int64_t Int(int column) const;
    double Float(int column) const;
    std::string_view Text(int column) const;  // valid until the next step

private:
    friend class SqliteDatabase;
    explicit SqliteStatement(sqlite3_stmt* prepared) : statement(prepared) {}

    sqlite3_stmt* statement;
    bool failed = false;
};

// One connection to a database file. Every call that meets another connection's lock waits up
// to kBusyTimeout for it before it fails as Locked.
class SqliteDatabase {
public:
    // Immutable: read-only, and the file is taken not to change, so SQLite needs neither a lock
    // nor a WAL index: a WAL database in a read-only folder or on a full disk still reads.
    enum class Mode : std::uint8_t { ReadOnly, Immutable, ReadWrite, Create };
    static constexpr std::chrono::milliseconds kBusyTimeout{200};

    SqliteDatabase() = default;
    ~SqliteDatabase() { Close(); }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    SqliteError Open(const std::filesystem::path& file, Mode mode);
    // Finalises the connection's statements and closes it. The last connection to a file to
    // close also folds its WAL back into it.
    void Close();
    bool IsOpen() const { return db != nullptr; }
    // The file itself refused writing (the connection fell back to reading).
    bool IsReadOnly() const;

    // Runs SQL that returns no rows. `what` names the step in the error.
    SqliteError Exec(const char* sql, std::string_view what);
    // A statement naming the store's own tables: a plain SQL error means the tables are not
    // the store's, so it counts as damage. `persistent` for statements kept for the session.
    // `out` points to the statement until the connection closes; `what` names it in the error.
    SqliteError Prepare(const char* sql, SqliteStatement*& out, std::string_view what, bool persistent = false);
    // Every row of "PRAGMA integrity_check" must say ok, or the file counts as damaged.
    SqliteError CheckIntegrity();
    // PRAGMA journal_mode=WAL and synchronous=FULL: a flushed change survives a power cut.
    SqliteError Configure();
    bool HasTable(std::string_view name);
    // A transaction is open (a failed write left it so: roll it back).
    bool InTransaction() const;
    // The error of the last call that failed on this connection.
    SqliteError LastError(std::string_view what) const;
    // Called after every transaction committed on this connection.
    void OnCommit(std::function<void()> callback);

private:
    SqliteError Fail(int rc, std::string_view what) const;
    // Runs a pragma; its rows' first column, joined by "; ", goes to `rows`.
    SqliteError Pragma(const char* sql, std::string& rows, std::string_view what);

    sqlite3* db = nullptr;
    std::vector<std::unique_ptr<SqliteStatement>> statements;
    std::function<void()> onCommit;
};

// How a store opens its file.
struct SqliteFileLayout {
    // Run on every connection that may write, before `prepare`: CREATE TABLE IF NOT EXISTS ...
    const char* schema = "";
    // Reads the store's tables from an existing file, on a read-only connection, before anything
    // is written. An error of kind Damaged has the file set aside. May be empty.
    std::function<SqliteError(SqliteDatabase&)> load;
    // Prepares the statements the store writes with, on the connection it keeps. May be empty.
    std::function<SqliteError(SqliteDatabase&)> prepare;
    // Names a damaged file set aside.
    DateTime nowUtc{};
    // A file that does not exist yet is only locked by Open, which says Created: its connection
    // and tables are made by SqliteFile::Create, when the store first needs them. SQLite's
    // opening, its WAL and the schema then cost nothing before a first launch's first frame.
    bool createLater = false;
};

enum class SqliteOpenStatus : std::uint8_t {
    Opened,                   // an existing file was read and is kept open for writing
    Created,                  // there was no file (or an empty one); a new one was made (or, with
                              // createLater, is to be made by SqliteFile::Create)
    RecoveredFromCorruption,  // the file was damaged: it was set aside and a new one was made
    Unwritable,               // what could be read was loaded, but nothing can be written (the error
                              // says why: read-only, locked, disk full); the file is left as it is
    Locked,                   // another process holds the lock sidecar; nothing was touched
    CannotOpen,               // the file cannot be used (the error says why); nothing is open
};

class SqliteFile;

struct SqliteFileOpen {
    std::unique_ptr<SqliteFile> file;  // null when Locked or CannotOpen; without a connection when Unwritable
    SqliteOpenStatus status = SqliteOpenStatus::CannotOpen;
    SqliteError error;                   // why, unless Opened or Created
    std::filesystem::path movedAsideTo;  // where a damaged file went
};

// An open database file and its lock.
class SqliteFile {
public:
    // Opens or creates `file` (its folder is created if missing) and locks it for as long as the
    // SqliteFile lives. Only what SQLite itself cannot use is called damaged: a file that is not
    // a database, fails its integrity check or whose tables are not the store's is renamed to
    // "<file>.corrupt-YYYYMMDD-HHMMSS" (`layout.nowUtc`; "-2", "-3"... if that name is taken) with
    // its WAL, and a new file takes its place. A file that can be read but not written (read-only
    // file or folder, another connection's lock, a full disk) is loaded and left alone. A main
    // file cut to nothing beside a WAL is replayed from the WAL. Never throws.
    static SqliteFileOpen Open(const std::filesystem::path& file, const SqliteFileLayout& layout);

    // A file opened with `layout.createLater` that did not exist yet: nothing is on disk but its
    // lock until Create.
    bool ToCreate() const { return toCreate; }
    // Makes such a file as Open would have made it, with `layout`'s schema and prepare (its load
    // is not called: there is nothing to read); once only. An error (read-only, disk full ...)
    // leaves it without a connection, as Open leaves a file it cannot write, the lock still held;
    // its kind is never Damaged.
    SqliteError Create(const SqliteFileLayout& layout);

    ~SqliteFile();  // closes the connection, then lets go of the lock
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    SqliteDatabase& Database() { return db; }
    const std::filesystem::path& Path() const { return path; }

private:
    SqliteFile() = default;

    SqliteDatabase db;
    std::filesystem::path path;
    int lockFd = -1;
    bool toCreate = false;
};

}  // namespace engine
