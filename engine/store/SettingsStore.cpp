#include "engine/store/SettingsStore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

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

// The value of a (key, kind, value) row, or nothing if the row does not hold what its kind says.
std::optional<StoreValue> ReadValue(const SqliteStatement& row) {
    using Type = SqliteStatement::Type;
    const Type type = row.ColumnType(2);
    switch (row.Int(1)) {
    case kKindInt:
        if (type == Type::Integer) {
            std::int64_t v = row.Int(2);
            if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
                return StoreValue{std::in_place_index<kKindInt>, static_cast<std::int32_t>(v)};
            }
        }
        return std::nullopt;
    case kKindFloat:
        // SQLite keeps a NaN as NULL.
        if (type == Type::Null) {
            return StoreValue{std::in_place_index<kKindFloat>, std::numeric_limits<float>::quiet_NaN()};
        }
        if (type == Type::Float || type == Type::Integer) {
            return StoreValue{std::in_place_index<kKindFloat>, static_cast<float>(row.Float(2))};
        }
        return std::nullopt;
    case kKindText:
        if (type == Type::Text) {
            return StoreValue{std::in_place_index<kKindText>, std::string(row.Text(2))};
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace

SqliteError SettingsStore::Load(SqliteDatabase& db) {
    if (!db.HasTable("settings")) {
        return {};
    }
    SqliteStatement* select = nullptr;
    if (SqliteError error = db.Prepare("SELECT key, kind, value FROM settings", select, "settings table unreadable")) {
        return error;
    }
    int skipped = 0;
    std::string firstSkipped;
    while (select->Next()) {
        std::string key(select->Text(0));
        std::optional<StoreValue> value = ReadValue(*select);
        if (value) {
            values.insert_or_assign(std::move(key), std::move(*value));
        } else if (skipped++ == 0) {
            firstSkipped = std::move(key);
        }
    }
    if (select->Failed()) {
        return db.LastError("settings table unreadable");
    }
    if (skipped > 0) {
        // One odd row is not worth losing the rest: it reads as absent until the key is written.
        Log().warn("settings store: {} unreadable row(s) ignored, first under key '{}'", skipped, firstSkipped);
    }
    return {};
}

SqliteError SettingsStore::PrepareWrites(SqliteDatabase& db) {
    constexpr std::string_view what = "cannot prepare the settings statements";
    SqliteError error;
    auto prepare = [&](const char* sql, SqliteStatement*& out) {
        if (!error) {
            error = db.Prepare(sql, out, what, true);
        }
    };
    prepare("BEGIN IMMEDIATE", statements.begin);
    prepare("COMMIT", statements.commit);
    prepare("ROLLBACK", statements.rollback);
    prepare("INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)", statements.upsert);
    prepare("DELETE FROM settings WHERE key = ?1", statements.remove);
    prepare("DELETE FROM settings", statements.removeAll);
    return error;
}

OpenResult SettingsStore::Open(const fs::path& file) {
    return Open(file, std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()));
}

OpenResult SettingsStore::Open(const fs::path& file, DateTime nowUtc) {
    OpenResult result;
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    SqliteFileLayout layout{
        .schema = kCreateTable,
        .load = [&store](SqliteDatabase& db) { return store->Load(db); },
        .prepare = [&store](SqliteDatabase& db) { return store->PrepareWrites(db); },
        .nowUtc = nowUtc,
        .createLater = true,
    };
    SqliteFileOpen opened = SqliteFile::Open(file, layout);
    result.status = opened.status;
    result.movedAsideTo = opened.movedAsideTo;

    result.failure = opened.error.kind;

    switch (opened.status) {
    case StoreStatus::Locked:
        result.message = "settings store " + opened.error.detail;
        Log().error("{}", result.message);
        return result;
    case StoreStatus::CannotOpen:
        result.message = "settings store " + file.string() + ": " + opened.error.detail +
                         "; starting with default settings, progress will not be kept";
        result.store = InMemory();
        Log().error("{}", result.message);
        return result;
    case StoreStatus::Unwritable:
        result.message = "settings store " + file.string() + ": " + std::string(Describe(opened.error.kind)) + "; " +
                         (store->values.empty() ? std::string("starting with default settings")
                                                : "playing on the " + std::to_string(store->values.size()) +
                                                      " settings it holds") +
                         ", but progress will not be kept (" + opened.error.detail + ")";
        Log().error("{}", result.message);
        break;
    case StoreStatus::RecoveredFromCorruption:
        Log().warn("settings store {} was damaged ({}); moved to {}, starting with default settings", file.string(),
                   opened.error.detail, opened.movedAsideTo.string());
        store->values.clear();  // whatever was read before the damage showed
        result.message = "settings store " + file.string() + " was damaged and moved to " +
                         opened.movedAsideTo.string() + "; starting with default settings";
        break;
    case StoreStatus::Opened:
    case StoreStatus::Created:
        result.message = "settings store " + file.string() +
                         (opened.status == StoreStatus::Opened ? " opened"
                          : opened.file->ToCreate()            ? " to be created"
                                                               : " created");
        break;
    }
    store->sqlite = std::move(opened.file);
    store->file = file;
    store->MakeSpareEntries();
    store->CountCommits();
    result.store = std::move(store);
    return result;
}

void SettingsStore::CountCommits() {
    if (sqlite != nullptr && sqlite->Database().IsOpen()) {
        sqlite->Database().OnCommit([this] { ++stats.commits; });
    }
}

void SettingsStore::MakeFile() {
    if (!FileToMake()) {
        return;
    }
    CreateFile();
    if (std::exchange(saveWaits, false)) {
        Flush();
    }
}

void SettingsStore::CreateFile() {
    SqliteFileLayout layout{
        .schema = kCreateTable,
        .prepare = [this](SqliteDatabase& db) { return PrepareWrites(db); },
    };
    if (SqliteError error = sqlite->Create(layout)) {
        statements = {};
        Log().error("settings store {}: cannot be made ({}); playing on, but progress will not be kept ({})",
                    file.string(), Describe(error.kind), error.detail);
        return;
    }
    CountCommits();
}

void SettingsStore::Save() {
    if (FileToMake()) {
        saveWaits = saveWaits || HasPending();
        return;
    }
    Flush();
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
        Log().error("settings store {}: the last changes could not be written ({})", file.string(), lastFailure.detail);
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
    if (FileToMake()) {
        saveWaits = false;  // (written here)
        CreateFile();
    }
    if (IsPersistent() && !WritePending()) {
        SqliteDatabase& db = sqlite->Database();
        SqliteError error = db.LastError("flush failed");
        if (db.InTransaction()) {
            statements.rollback->Run();
        }
        if (!lastFailure) {  // once a spell of failures, not every second of it
            Log().warn("settings store {}: {} ({}); will retry", file.string(), Describe(error.kind), error.detail);
        }
        lastFailure = std::move(error);
        pendingSince = lastTick;
        return FlushStatus::Failed;
    }
    if (lastFailure) {
        Log().info("settings store {}: written again", file.string());
        lastFailure = {};
    }
    ClearMarks();
    clearAll = false;
    pendingSince.reset();
    ++stats.flushes;
    return FlushStatus::Written;
}

FlushStatus SettingsStore::FlushAtExit(std::chrono::milliseconds patience) {
    // Time to give up by, not game time: the session is over.
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    FlushStatus status = Flush();
    while (status == FlushStatus::Failed && std::chrono::steady_clock::now() < giveUp) {
        // A lock is waited out inside the flush; a full disk gets a moment to free up.
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
        status = Flush();
    }
    return status;
}

bool SettingsStore::WritePending() {
    if (!statements.begin->Run() || (clearAll && !statements.removeAll->Run())) {
        return false;
    }
    for (const auto& [key, marked] : dirty) {
        if (!marked) {
            continue;
        }
        auto it = values.find(key);
        SqliteStatement& s = it == values.end() ? *statements.remove : *statements.upsert;
        s.BindText(1, key);
        if (it != values.end()) {
            const StoreValue& value = it->second;
            s.Bind(2, static_cast<std::int64_t>(value.index()));
            if (auto* i = std::get_if<std::int32_t>(&value)) {
                s.Bind(3, static_cast<std::int64_t>(*i));
            } else if (auto* f = std::get_if<float>(&value)) {
                s.Bind(3, static_cast<double>(*f));
            } else {
                s.BindText(3, std::get<std::string>(value));
            }
        }
        if (!s.Run()) {
            return false;
        }
    }
    return statements.commit->Run();
}

std::vector<std::pair<std::string, StoreValue>> SettingsStore::Snapshot() const {
    std::vector<std::pair<std::string, StoreValue>> out(values.begin(), values.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

}  // namespace engine
