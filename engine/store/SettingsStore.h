// The persistent settings store: one SQLite file of (key, kind, value) rows, all of them held
// in memory from the moment the store opens. Reads never touch the file. Writes change memory at
// once and reach the file as one transaction on Flush(), on Tick() once the oldest pending write
// is a second old, and when the store is destroyed: a crash loses at most the last second.
// The file itself (its lock against a second running instance, the connection, the integrity
// check, the setting aside of a damaged file) is SqliteFile's. What the values mean (booleans,
// dates, defaults) is the caller's business.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/backends/sqlite/SqliteFile.h"
#include "engine/time/DateTime.h"

namespace engine {

// A stored value; the index of the alternative is the kind written to the file (0, 1, 2).
using StoreValue = std::variant<std::int32_t, float, std::string>;

// How the file opened: Opened, Created, RecoveredFromCorruption (moved aside, a new store made),
// Unwritable (what the file holds is loaded, changes stay in memory), Locked (another process
// holds it: nothing was touched and there is no store) or CannotOpen (an in-memory store with
// defaults stands in for it).
using StoreStatus = SqliteOpenStatus;

enum class FlushStatus {
    NothingPending,  // no change since the last flush; the file was not touched
    Written,         // every pending change is in the file
    Failed,          // the transaction was rolled back; the changes stay pending and are retried
};

class SettingsStore;

struct OpenResult {
    std::unique_ptr<SettingsStore> store;  // null only when status is Locked
    StoreStatus status = StoreStatus::CannotOpen;
    std::string message;                   // one line for the log or the terminal
    SqliteFailure failure = SqliteFailure::None;  // why, when Unwritable, CannotOpen or set aside
    std::filesystem::path movedAsideTo;    // where a damaged file went (RecoveredFromCorruption)
};

// Counters for tests and tools.
struct StoreStats {
    std::uint64_t flushes = 0;  // flushes that had something to write and succeeded
    std::uint64_t commits = 0;  // SQLite transactions committed on the connection since it opened
};

class SettingsStore {
public:
    // Pending writes older than this are flushed by Tick().
    static constexpr std::chrono::milliseconds kFlushDelay{1000};
    // How long the last flush keeps trying when the file is locked or the disk is full.
    static constexpr std::chrono::milliseconds kExitPatience{3000};

    // Opens or creates the store in `file` (the parent folder is created if missing). The file is
    // locked through the sidecar "<file>.lock" for as long as the store lives. A file that does
    // not exist yet (a first launch) is only locked here and says Created: SQLite makes it at
    // MakeFile, or at the first flush if that comes sooner, and the writes wait in memory. A
    // file that SQLite cannot read as a database, that fails its integrity check or whose table is
    // renamed to "<file>.corrupt-YYYYMMDD-HHMMSS" (`nowUtc`, with "-2", "-3"... if that name is
    // taken), together with its WAL, and a new empty store takes its place. A file that can be
    // read but not written is loaded and played on, and the message says progress will not be
    // kept and why. Never throws; the status says which of these happened.
    static OpenResult Open(const std::filesystem::path& file, DateTime nowUtc);
    static OpenResult Open(const std::filesystem::path& file);  // nowUtc from the system clock

    // A store without a file: writes are kept in memory only, Flush() just clears the pending set.
    static std::unique_ptr<SettingsStore> InMemory();

    ~SettingsStore();  // flushes
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Reads, as cheap as one hash-map lookup; a value of another kind counts as absent.
    // A text view stays valid until the next write, delete or DeleteAll of that key.
    const StoreValue* Find(std::string_view key) const;
    std::optional<std::int32_t> GetInt(std::string_view key) const;
    std::optional<float> GetFloat(std::string_view key) const;
    std::optional<std::string_view> GetText(std::string_view key) const;
    bool Has(std::string_view key) const;
    std::size_t Size() const { return values.size(); }
    // Every value, sorted by key (recordings start their replays from such a copy).
    std::vector<std::pair<std::string, StoreValue>> Snapshot() const;

    // Writes: memory at once, the file at the next flush. Writing the value a key already holds
    // and deleting an absent key change nothing and leave nothing pending.
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetText(std::string_view key, std::string_view value);
    void Delete(std::string_view key);
    void DeleteAll();

    // Makes the file of a store opened on a file that did not exist, with nothing in it yet:
    // the engine calls it once the first frames are up (a first launch's first frame is drawn
    // from the defaults, without waiting for SQLite). Does nothing for any other store. A file
    // that cannot be made (a full disk ...) is logged, and the store plays on in memory, as one
    // that opened unwritable.
    void MakeFile();
    bool FileToMake() const { return sqlite != nullptr && sqlite->ToCreate(); }

    // Writes every pending change in one transaction (making the file first if it is still to
    // be made). Waits up to SqliteDatabase::kBusyTimeout for another connection's lock.
    FlushStatus Flush();
    // The game's own "write it now" (a date that must survive a crash): Flush, except while a
    // first launch's file is still to be made, when the changes are written as soon as
    // MakeFile has made it, a few frames later, rather than holding up the first frame. What
    // must reach the file at once (going to the background, the end) calls Flush.
    void Save();
    // The last flush, when the application ends: a failed one is tried again until `patience`
    // has passed (it blocks for that long). Failed means the changes are lost: LastFailure() says why.
    FlushStatus FlushAtExit(std::chrono::milliseconds patience = kExitPatience);
    // Why the last failed flush failed (the file locked, the disk full ...); None after a success.
    const SqliteError& LastFailure() const { return lastFailure; }

    // Called once per frame with the frame's time. A write made between two ticks counts as made
    // at the earlier one; once the oldest pending write is kFlushDelay old, the store flushes.
    // After a failed flush the next attempt waits another kFlushDelay.
    void Tick(std::chrono::steady_clock::time_point now);

    bool HasPending() const { return clearAll || dirtyCount > 0; }
    // Changes reach a file (false for an in-memory store and for a file that cannot be written).
    bool IsPersistent() const { return sqlite != nullptr && (sqlite->Database().IsOpen() || sqlite->ToCreate()); }
    const std::filesystem::path& File() const { return file; }
    StoreStats Stats() const { return stats; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using ValueMap = std::unordered_map<std::string, StoreValue, KeyHash, std::equal_to<>>;
    using KeyMarks = std::unordered_map<std::string, bool, KeyHash, std::equal_to<>>;
    // Owned by the connection; valid while `sqlite` is set.
    struct Statements {
        SqliteStatement* begin = nullptr;
        SqliteStatement* commit = nullptr;
        SqliteStatement* rollback = nullptr;
        SqliteStatement* upsert = nullptr;
        SqliteStatement* remove = nullptr;
        SqliteStatement* removeAll = nullptr;
    };

    SettingsStore() = default;
    SqliteError Load(SqliteDatabase& db);
    SqliteError PrepareWrites(SqliteDatabase& db);
    void Put(std::string_view key, StoreValue value);
    void MarkDirty(std::string_view key);
    void ClearMarks();
    void MakeSpareEntries();
    void CountCommits();
    void CreateFile();
    void NotePending();
    bool WritePending();

    std::unique_ptr<SqliteFile> sqlite;
    Statements statements;
    std::filesystem::path file;
    ValueMap values;
    // Keys written or deleted since the last flush are marked true. A key keeps its entry once
    // seen, so that marking it again after a flush (a gem collected) costs no allocation.
    KeyMarks dirty;
    std::size_t dirtyCount = 0;  // keys marked
    // Entries made when the store opens, for keys it has not seen yet: the first write of a new
    // key during play (a new player's first gem) takes one instead of allocating.
    static constexpr std::size_t kSpareEntries = 16, kSpareKeyBytes = 48;
    std::vector<ValueMap::node_type> spareValues;
    std::vector<KeyMarks::node_type> spareMarks;
    bool clearAll = false;  // DeleteAll since the last flush: the table is emptied before `dirty` is written
    bool saveWaits = false;  // a Save before the file was made: MakeFile flushes
    std::optional<std::chrono::steady_clock::time_point> lastTick;
    std::optional<std::chrono::steady_clock::time_point> pendingSince;
    StoreStats stats;
    SqliteError lastFailure;
};

}  // namespace engine
