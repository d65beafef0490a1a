#include "engine/store/SettingsStore.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include <thread>

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/backends/sqlite/SqliteFaults.h"
#include "engine/backends/sqlite/SqliteFile.h"
#include "engine/log/Log.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace {

namespace fs = std::filesystem;
using engine::FlushStatus;
using engine::SettingsStore;
using engine::StoreStatus;
using namespace std::chrono_literals;

using testing_support::TempDir;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Garbage(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

std::set<std::string> FileNames(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Runs SQL on the file through a connection of its own, as another tool would.
void ExecOnDisk(const fs::path& file, const char* sql) {
    engine::SqliteDatabase db;
    ASSERT_FALSE(db.Open(file, engine::SqliteDatabase::Mode::Create));
    engine::SqliteError error = db.Exec(sql, "exec");
    EXPECT_FALSE(error) << error.detail;
}

// What the file holds, read through a connection of its own: key -> "kind:value".
std::map<std::string, std::string> RowsOnDisk(const fs::path& file) {
    std::map<std::string, std::string> rows;
    engine::SqliteDatabase db;
    engine::SqliteStatement* select = nullptr;
    if (!db.Open(file, engine::SqliteDatabase::Mode::ReadWrite) &&
        !db.Prepare("SELECT key, kind, value FROM settings", select, "select")) {
        while (select->Next()) {
            rows[std::string(select->Text(0))] = std::string(select->Text(1)) + ":" + std::string(select->Text(2));
        }
    }
    return rows;
}

// Root passes every permission check, so the rights these tests take away are tried as an
// ordinary player would meet them: through the thread's file-system identity (nobody), which
// also owns what the test makes in `dir`.
#ifndef __EMSCRIPTEN__
class AsPlayer {
public:
    explicit AsPlayer(const fs::path& dir) {
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
            ::setfsuid(kNobody);
            active = true;
        }
    }
    ~AsPlayer() {
        if (active) {
            ::setfsuid(0);
        }
    }
    AsPlayer(const AsPlayer&) = delete;
    AsPlayer& operator=(const AsPlayer&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool active = false;
};
#else
// Under node the files are node's and there is no other identity to take: the tests that need
// one skip themselves.
struct AsPlayer {
    explicit AsPlayer(const fs::path&) {}
};
#endif

// Another program's connection to the file, holding its write lock while it lives.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const fs::path& file) {
        EXPECT_FALSE(db.Open(file, engine::SqliteDatabase::Mode::ReadWrite));
        engine::SqliteError error = db.Exec("BEGIN IMMEDIATE; INSERT OR REPLACE INTO settings VALUES ('other', 0, 1)", "hold");
        EXPECT_FALSE(error) << error.detail;
    }
    void Release() { db.Close(); }

private:
    engine::SqliteDatabase db;
};

// The moment a damaged file is moved aside, and the name it gets.
constexpr engine::DateTime kDamageTime = engine::MakeDate(2024, 3, 5, 14, 22, 33, 750);
constexpr const char* kDamagedName = "settings.db.corrupt-20240305-142233";

class SettingsStoreFile : public ::testing::Test {
protected:
    engine::OpenResult Open() { return SettingsStore::Open(file, kDamageTime); }

    std::unique_ptr<SettingsStore> OpenStore() {
        engine::OpenResult opened = Open();
        EXPECT_TRUE(opened.status == StoreStatus::Opened || opened.status == StoreStatus::Created)
            << opened.message;
        EXPECT_TRUE(opened.store && opened.store->IsPersistent());
        return std::move(opened.store);
    }

    TempDir dir;
    fs::path file = dir.path / "settings.db";
};

TEST_F(SettingsStoreFile, CreatesThenReopensTheFile) {
    engine::OpenResult first = Open();
    EXPECT_EQ(first.status, StoreStatus::Created);
    first.store->MakeFile();
    first.store.reset();
    EXPECT_EQ(Open().status, StoreStatus::Opened);
}

// A first launch: the store opens with only its lock on disk, and SQLite makes the file when
// the engine asks (once the first frames are up) or at the first flush, whichever comes first.
// What the player changed before that is in memory meanwhile and reaches the file all the same.
TEST_F(SettingsStoreFile, ANewFileIsMadeOnlyWhenAskedForOrAtTheFirstFlush) {
    enum class Then { Nothing, MakeFile, Flush, Close, MakeFileThenTick, SaveThenMakeFile };
    struct Case {
        const char* name;
        bool written;  // a setting changed before the file was made
        Then then;
        bool fileMade;  // a database is on disk once the store has closed
    };
    const Case cases[] = {
        {"closed with nothing written", false, Then::Close, false},
        {"made when asked", false, Then::MakeFile, true},
        {"written, then flushed", true, Then::Flush, true},
        {"written, then closed", true, Then::Close, true},
        {"written, then made, then a second later", true, Then::MakeFileThenTick, true},
        {"saved by the game, then made", true, Then::SaveThenMakeFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir where;
        const fs::path at = where.path / "settings.db";
        engine::OpenResult opened = SettingsStore::Open(at, kDamageTime);
        ASSERT_EQ(opened.status, StoreStatus::Created) << opened.message;
        ASSERT_TRUE(opened.store->FileToMake());
        EXPECT_TRUE(opened.store->IsPersistent());
        EXPECT_FALSE(fs::exists(at));
#ifndef __EMSCRIPTEN__  // (emscripten's file locks always succeed)
        EXPECT_EQ(SettingsStore::Open(at).status, StoreStatus::Locked) << "the lock is held from the start";
#endif

        const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        if (c.written) {
            opened.store->Tick(t0);
            opened.store->SetInt("soundOn", 0);
        }
        switch (c.then) {
        case Then::Nothing:
        case Then::Close: break;
        case Then::MakeFile: opened.store->MakeFile(); break;
        case Then::Flush: EXPECT_EQ(opened.store->Flush(), FlushStatus::Written); break;
        case Then::MakeFileThenTick:
            opened.store->MakeFile();
            EXPECT_TRUE(fs::exists(at));
            EXPECT_TRUE(RowsOnDisk(at).empty()) << "made, not yet written";
            opened.store->Tick(t0 + std::chrono::seconds(1));
            break;
        case Then::SaveThenMakeFile:
            opened.store->Save();
            EXPECT_FALSE(fs::exists(at)) << "the game's save waits for the file";
            EXPECT_TRUE(opened.store->HasPending());
            opened.store->MakeFile();
            EXPECT_EQ(RowsOnDisk(at), (std::map<std::string, std::string>{{"soundOn", "0:0"}}));
            opened.store->SetInt("soundOn", 1);
            opened.store->Save();
            EXPECT_EQ(RowsOnDisk(at), (std::map<std::string, std::string>{{"soundOn", "0:1"}})) << "made: at once";
            opened.store->SetInt("soundOn", 0);
            opened.store->Flush();
            break;
        }
        if (c.then != Then::Close) {
            EXPECT_FALSE(opened.store->FileToMake());
            EXPECT_FALSE(opened.store->HasPending());
        }
        opened.store.reset();

        EXPECT_EQ(fs::exists(at), c.fileMade);
        engine::OpenResult again = SettingsStore::Open(at, kDamageTime);
        EXPECT_EQ(again.status, c.fileMade ? StoreStatus::Opened : StoreStatus::Created);
        EXPECT_EQ(again.store->GetInt("soundOn"), c.written ? std::optional<std::int32_t>(0) : std::nullopt);
    }
}

// The file cannot be made when its time comes: the store plays on in memory, as one that opened
// unwritable, and says so.
TEST(SettingsStoreFaults, ANewFileThatCannotBeMadeLeavesTheStoreInMemory) {
    TempDir dir;
    const fs::path file = dir.path / "settings.db";
    engine::SqliteFaults faults;
    auto store = SettingsStore::Open(file, kDamageTime).store;
    ASSERT_TRUE(store && store->FileToMake());
    store->SetInt("GemCount", 5);
    faults.FailWrites(engine::SqliteFailure::DiskFull);
    store->MakeFile();
    faults.FailWrites(engine::SqliteFailure::None);

    EXPECT_FALSE(store->FileToMake());
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->Flush(), FlushStatus::Written) << "memory only: nothing to fail";
    EXPECT_EQ(store->GetInt("GemCount"), 5);
}

TEST_F(SettingsStoreFile, EveryValueComesBackBitForBitAndOfItsKind) {
    using Value = engine::StoreValue;
    const std::string withNul("a\0b", 3);
    const std::map<std::string, Value> values = {
        {"int.min", std::numeric_limits<std::int32_t>::min()},
        {"int.max", std::numeric_limits<std::int32_t>::max()},
        {"int.minusOne", -1},
        {"float.tenth", 0.1f},
        {"float.negativeZero", -0.0f},
        {"float.infinity", -std::numeric_limits<float>::infinity()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.tiny", std::numeric_limits<float>::denorm_min()},
        {"float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"text.empty", std::string()},
        {"text.unicode", std::string("h\xc3\xa9llo \xe2\x9c\x93")},
        {"text.nul", withNul},
        {"text.long", std::string(100'000, 'x')},
        {"", std::string("empty key")},
        {std::string(200, 'k'), 7},  // a key longer than any the game uses
    };
    {
        auto store = OpenStore();
        for (const auto& [key, value] : values) {
            std::visit([&, k = std::string_view(key)](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int32_t>) store->SetInt(k, v);
                else if constexpr (std::is_same_v<T, float>) store->SetFloat(k, v);
                else store->SetText(k, v);
            }, value);
        }
        ASSERT_EQ(store->Flush(), FlushStatus::Written);
    }
    auto store = OpenStore();
    EXPECT_EQ(store->Size(), values.size());
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        const Value* read = store->Find(key);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->index(), value.index());
        if (auto* f = std::get_if<float>(&value)) {
            if (std::isnan(*f)) {
                EXPECT_TRUE(std::isnan(std::get<float>(*read)));
            } else {
                EXPECT_EQ(std::memcmp(f, &std::get<float>(*read), sizeof(float)), 0) << std::get<float>(*read);
            }
        } else {
            EXPECT_EQ(*read, value);
        }
        // A value of one kind is absent to the getters of the others.
        EXPECT_EQ(store->GetInt(key).has_value(), value.index() == 0);
        EXPECT_EQ(store->GetFloat(key).has_value(), value.index() == 1);
        EXPECT_EQ(store->GetText(key).has_value(), value.index() == 2);
    }
}

TEST_F(SettingsStoreFile, WritesReachTheFileOnlyWhenFlushed) {
    auto store = OpenStore();
    store->SetInt("highScore", 42);
    store->SetText("name", "ball");

    EXPECT_EQ(store->GetInt("highScore"), 42);  // served while pending
    EXPECT_TRUE(store->HasPending());
    EXPECT_TRUE(RowsOnDisk(file).empty());

    EXPECT_EQ(store->Flush(), FlushStatus::Written);
    EXPECT_FALSE(store->HasPending());
    EXPECT_EQ(RowsOnDisk(file), (std::map<std::string, std::string>{{"highScore", "0:42"}, {"name", "2:ball"}}));
    EXPECT_EQ(store->GetInt("highScore"), 42);  // and once stored
}

TEST_F(SettingsStoreFile, FlushIsOneTransactionAndAnEmptyFlushTouchesNothing) {
    auto store = OpenStore();
    store->SetInt("old", 1);
    store->Flush();
    const engine::StoreStats before = store->Stats();

    for (int i = 0; i < 20; ++i) {
        store->SetInt("key" + std::to_string(i), i);
    }
    store->Delete("old");
    EXPECT_EQ(store->Flush(), FlushStatus::Written);
    EXPECT_EQ(store->Stats().commits, before.commits + 1);
    EXPECT_EQ(store->Stats().flushes, before.flushes + 1);
    EXPECT_EQ(RowsOnDisk(file).size(), 20u);

    const std::string bytes = ReadBytes(fs::path(file) += "-wal");
    EXPECT_EQ(store->Flush(), FlushStatus::NothingPending);
    EXPECT_EQ(store->Stats().commits, before.commits + 1);
    EXPECT_TRUE(ReadBytes(fs::path(file) += "-wal") == bytes) << "an empty flush wrote to the log";
}

TEST_F(SettingsStoreFile, DeletesReachTheFile) {
    using Steps = std::function<void(SettingsStore&)>;
    struct Case {
        const char* name;
        Steps steps;
        std::map<std::string, std::string> expected;
    };
    // Each case starts from a file holding a=1 and b=2.
    const Case cases[] = {
        {"delete one", [](SettingsStore& s) { s.Delete("a"); }, {{"b", "0:2"}}},
        {"delete all", [](SettingsStore& s) { s.DeleteAll(); }, {}},
        {"delete all then write", [](SettingsStore& s) { s.DeleteAll(); s.SetInt("c", 3); }, {{"c", "0:3"}}},
        {"delete then write again", [](SettingsStore& s) { s.Delete("a"); s.SetInt("a", 5); },
         {{"a", "0:5"}, {"b", "0:2"}}},
        {"write then delete", [](SettingsStore& s) { s.SetInt("c", 3); s.Delete("c"); },
         {{"a", "0:1"}, {"b", "0:2"}}},
        {"change the kind", [](SettingsStore& s) { s.SetText("a", "one"); }, {{"a", "2:one"}, {"b", "0:2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        {
            auto store = OpenStore();
            store->SetInt("a", 1);
            store->SetInt("b", 2);
            store->Flush();
            c.steps(*store);
            store->Flush();
        }
        EXPECT_EQ(RowsOnDisk(file), c.expected);
        auto reopened = OpenStore();
        EXPECT_EQ(reopened->Size(), c.expected.size());
    }
}

TEST_F(SettingsStoreFile, ACleanCloseWritesWhatWasPending) {
    OpenStore()->SetInt("gamesPlayedCount", 7);
    EXPECT_EQ(OpenStore()->GetInt("gamesPlayedCount"), 7);
}

TEST_F(SettingsStoreFile, AFlushedWriteSurvivesTheProcessBeingKilled) {
    SKIP_WITHOUT(testing_support::kNoChildProcesses);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        engine::OpenResult opened = SettingsStore::Open(file);
        if (!opened.store) {
            ::_exit(2);
        }
        opened.store->SetText("lastGivenGiftDate", "03/05/2024 14:22:33");
        opened.store->SetInt("GemCount", 150);
        opened.store->Flush();
        opened.store->SetInt("unflushed", 1);
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(3);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not get to its flush";
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    engine::OpenResult reopened = Open();
    ASSERT_EQ(reopened.status, StoreStatus::Opened) << reopened.message;  // the dead process's lock is gone
    EXPECT_EQ(reopened.store->GetText("lastGivenGiftDate"), "03/05/2024 14:22:33");
    EXPECT_EQ(reopened.store->GetInt("GemCount"), 150);
    EXPECT_FALSE(reopened.store->Has("unflushed"));
}

TEST_F(SettingsStoreFile, ADamagedFileIsMovedAsideUnchangedAndReplaced) {
    SKIP_WITHOUT(testing_support::kNoFileLocks);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"not a database", [](const fs::path& f) { WriteBytes(f, Garbage(8192, 1)); }},
        {"a broken page",
         [](const fs::path& f) {
             {
                 auto store = SettingsStore::Open(f).store;
                 for (int i = 0; i < 200; ++i) {
                     store->SetText("key" + std::to_string(i), std::string(100, 'v'));
                 }
             }
             std::string bytes = ReadBytes(f);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             bytes.replace(4096, 4096, Garbage(4096, 2));
             WriteBytes(f, bytes);
         }},
        {"a table of another shape",
         [](const fs::path& f) { ExecOnDisk(f, "CREATE TABLE settings (name TEXT, score INTEGER)"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        const fs::path damaged = caseDir.path / "settings.db";
        c.damage(damaged);
        const std::string bytes = ReadBytes(damaged);
        const std::string walBytes = Garbage(1000, 3);
        WriteBytes(fs::path(damaged) += "-wal", walBytes);

        engine::LogCapture log;
        engine::OpenResult opened = SettingsStore::Open(damaged, kDamageTime);

        EXPECT_EQ(opened.status, StoreStatus::RecoveredFromCorruption) << opened.message;
        EXPECT_EQ(opened.movedAsideTo, caseDir.path / kDamagedName);
        EXPECT_TRUE(ReadBytes(caseDir.path / kDamagedName) == bytes) << "the damaged file changed";
        EXPECT_TRUE(ReadBytes(caseDir.path / (std::string(kDamagedName) + "-wal")) == walBytes)
            << "its -wal did not go with it unchanged";
        EXPECT_TRUE(log.Contains("damaged"));
        for (const std::string& name : FileNames(caseDir.path)) {
            if (name.rfind(kDamagedName, 0) == 0) {
                EXPECT_GT(fs::file_size(caseDir.path / name), 0u) << name << ": an empty copy left beside it";
                EXPECT_EQ(name.find("-shm"), std::string::npos) << name << ": the index of a damaged WAL kept";
            }
        }
        ASSERT_TRUE(opened.store && opened.store->IsPersistent());
        EXPECT_EQ(opened.store->Size(), 0u);
        opened.store->SetInt("GemCount", 5);
        opened.store.reset();
        EXPECT_EQ(SettingsStore::Open(damaged).store->GetInt("GemCount"), 5);
    }
}

TEST_F(SettingsStoreFile, ASecondDamageInTheSameSecondKeepsBothCopies) {
    WriteBytes(file, Garbage(4096, 1));
    EXPECT_EQ(Open().status, StoreStatus::RecoveredFromCorruption);
    WriteBytes(file, Garbage(4096, 2));
    engine::OpenResult second = Open();

    EXPECT_EQ(second.status, StoreStatus::RecoveredFromCorruption);
    EXPECT_TRUE(ReadBytes(dir.path / kDamagedName) == Garbage(4096, 1)) << "the first copy was overwritten";
    EXPECT_EQ(second.movedAsideTo.filename(), std::string(kDamagedName) + "-2");
    EXPECT_TRUE(ReadBytes(second.movedAsideTo) == Garbage(4096, 2));
}

TEST_F(SettingsStoreFile, UnreadableRowsReadAsAbsentAndTheRestLoads) {
    OpenStore()->SetInt("good", 1);
    ExecOnDisk(file,
               "INSERT INTO settings VALUES ('textAsInt', 0, 'seven'), ('tooBig', 0, 4294967296),"
               " ('unknownKind', 9, 1), ('blobAsText', 2, x'00ff')");
    engine::LogCapture log;
    engine::OpenResult opened = Open();

    EXPECT_EQ(opened.status, StoreStatus::Opened);
    EXPECT_EQ(opened.store->GetInt("good"), 1);
    for (const char* key : {"textAsInt", "tooBig", "unknownKind", "blobAsText"}) {
        EXPECT_FALSE(opened.store->Has(key)) << key;
    }
    EXPECT_TRUE(log.Contains("4 unreadable"));
}

TEST_F(SettingsStoreFile, ASecondOpenIsLockedAndTouchesNothing) {
    SKIP_WITHOUT(testing_support::kNoFileLocks);
    engine::OpenResult first = Open();
    first.store->SetInt("GemCount", 10);
    first.store->Flush();
    const std::set<std::string> names = FileNames(dir.path);
    const std::string bytes = ReadBytes(file);

    engine::OpenResult second = Open();

    EXPECT_EQ(second.status, StoreStatus::Locked);
    EXPECT_EQ(second.store, nullptr);
    EXPECT_NE(second.message.find(file.string()), std::string::npos) << second.message;
    EXPECT_EQ(FileNames(dir.path), names);
    EXPECT_TRUE(ReadBytes(file) == bytes) << "the locked file changed";

    first.store->SetInt("GemCount", 11);  // the holder carries on
    EXPECT_EQ(first.store->Flush(), FlushStatus::Written);
    first.store.reset();
    engine::OpenResult third = Open();
    EXPECT_EQ(third.status, StoreStatus::Opened);
    EXPECT_EQ(third.store->GetInt("GemCount"), 11);
}

TEST_F(SettingsStoreFile, AnotherProcessIsLockedOut) {
    SKIP_WITHOUT(testing_support::kNoChildProcesses);
    engine::OpenResult holder = Open();
    ASSERT_TRUE(holder.store);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(static_cast<int>(SettingsStore::Open(file).status));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(StoreStatus::Locked));
}

TEST_F(SettingsStoreFile, AFileThatCannotBeOpenedIsLeftAloneAndMemoryStandsIn) {
    fs::create_directory(file);  // a folder where the file belongs
    engine::OpenResult opened = Open();

    EXPECT_EQ(opened.status, StoreStatus::CannotOpen);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_FALSE(fs::exists(dir.path / kDamagedName));
    ASSERT_TRUE(opened.store);
    EXPECT_FALSE(opened.store->IsPersistent());
    opened.store->SetInt("GemCount", 3);
    EXPECT_EQ(opened.store->GetInt("GemCount"), 3);
}

TEST(SettingsStore, RewritingTheSameValueLeavesNothingPending) {
    auto store = SettingsStore::InMemory();
    store->SetInt("a", 1);
    store->SetFloat("zero", 0.0f);
    store->Flush();

    store->SetInt("a", 1);
    store->Delete("absent");
    EXPECT_FALSE(store->HasPending());

    store->SetFloat("zero", -0.0f);  // equal as numbers, yet another value to keep
    EXPECT_TRUE(store->HasPending());
}

TEST(SettingsStore, TickFlushesOnceTheOldestWriteIsASecondOld) {
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    auto store = SettingsStore::InMemory();
    auto flushes = [&] { return store->Stats().flushes; };

    store->Tick(t0);
    store->SetInt("a", 1);
    store->Tick(t0 + 500ms);
    store->SetInt("b", 2);  // a later write does not put the flush off
    store->Tick(t0 + 999ms);
    EXPECT_EQ(flushes(), 0u);
    store->Tick(t0 + 1000ms);
    EXPECT_EQ(flushes(), 1u);
    EXPECT_FALSE(store->HasPending());

    store->Tick(t0 + 5s);  // nothing pending: nothing to do
    EXPECT_EQ(flushes(), 1u);

    store->SetInt("c", 3);  // counted from the tick before it
    store->Tick(t0 + 5s + 999ms);
    EXPECT_EQ(flushes(), 1u);
    store->Tick(t0 + 6s);
    EXPECT_EQ(flushes(), 2u);
}

TEST(SettingsStore, AWriteBeforeTheFirstTickWaitsFromThatTick) {
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    auto store = SettingsStore::InMemory();
    store->SetInt("a", 1);
    store->Tick(t0);
    store->Tick(t0 + 999ms);
    EXPECT_TRUE(store->HasPending());
    store->Tick(t0 + 1s);
    EXPECT_FALSE(store->HasPending());
}

TEST_F(SettingsStoreFile, TickWritesTheFile) {
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    auto store = OpenStore();
    store->Tick(t0);
    store->SetInt("GemCount", 9);
    store->Tick(t0 + 1s);
    EXPECT_EQ(RowsOnDisk(file), (std::map<std::string, std::string>{{"GemCount", "0:9"}}));
}

}  // namespace

namespace {

// A store on file holding a player's progress.
void WriteProgress(const fs::path& file) {
    auto store = SettingsStore::Open(file).store;
    store->SetInt("GemCount", 542);
    store->SetText("charCostumeStatus2", "True");
    store->SetText("isMute", "True");
}

bool HasDamagedCopy(const fs::path& dir) {
    for (const std::string& name : FileNames(dir)) {
        if (name.find("corrupt") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(SettingsStoreFaults, AFileThatCanBeReadButNotWrittenIsPlayedOnAndLeftAlone) {
    SKIP_WITHOUT(testing_support::kNoUsers);
    struct Case {
        const char* name;
        // Makes the file unwritable; returns what undoes it.
        std::function<std::function<void()>(const fs::path& file)> spoil;
        engine::SqliteFailure why;
        const char* said;
    };
    const Case cases[] = {
        {"read-only file",
         [](const fs::path& f) {
             ::chmod(f.c_str(), 0444);
             return [f] { ::chmod(f.c_str(), 0644); };
         },
         engine::SqliteFailure::ReadOnly, "read-only"},
        {"read-only folder",
         [](const fs::path& f) {
             ::chmod(f.parent_path().c_str(), 0555);
             return [f] { ::chmod(f.parent_path().c_str(), 0755); };
         },
         engine::SqliteFailure::ReadOnly, "read-only"},
        {"read-only folder without a lock file",
         [](const fs::path& f) {
             fs::remove(fs::path(f) += ".lock");
             ::chmod(f.parent_path().c_str(), 0555);
             return [f] { ::chmod(f.parent_path().c_str(), 0755); };
         },
         engine::SqliteFailure::ReadOnly, "read-only"},
        {"rollback-journal file locked by another program",
         [](const fs::path& f) {
             ExecOnDisk(f, "PRAGMA journal_mode=DELETE");
             auto holder = std::make_shared<WriteLockHolder>(f);
             return [holder] { holder->Release(); };
         },
         engine::SqliteFailure::Locked, "locked by another process"},
        {"full disk",
         [](const fs::path&) {
             auto faults = std::make_shared<engine::SqliteFaults>();
             faults->FailWrites(engine::SqliteFailure::DiskFull);
             return [faults]() mutable { faults.reset(); };
         },
         engine::SqliteFailure::DiskFull, "disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AsPlayer player(dir.path);
        const fs::path file = dir.path / "settings.db";
        WriteProgress(file);
        std::function<void()> undo = c.spoil(file);
        const std::string bytes = ReadBytes(file);

        engine::OpenResult opened = SettingsStore::Open(file, kDamageTime);
        EXPECT_EQ(opened.status, StoreStatus::Unwritable) << opened.message;
        EXPECT_EQ(opened.failure, c.why) << opened.message;
        EXPECT_NE(opened.message.find("progress will not be kept"), std::string::npos) << opened.message;
        EXPECT_NE(opened.message.find(c.said), std::string::npos) << opened.message;
        EXPECT_EQ(opened.message.find("damaged"), std::string::npos) << opened.message;
        EXPECT_EQ(opened.message.find("integrity"), std::string::npos) << opened.message;
        ASSERT_TRUE(opened.store);
        EXPECT_FALSE(opened.store->IsPersistent());
        EXPECT_EQ(opened.store->GetInt("GemCount"), 542) << "the session starts on what the file holds";
        EXPECT_EQ(opened.store->GetText("charCostumeStatus2"), "True");
        opened.store->SetInt("GemCount", 543);  // plays on, in memory
        EXPECT_EQ(opened.store->GetInt("GemCount"), 543);
        opened.store.reset();

        undo();
        EXPECT_FALSE(HasDamagedCopy(dir.path));
        EXPECT_TRUE(ReadBytes(file) == bytes) << "the file was changed";
        engine::OpenResult after = SettingsStore::Open(file, kDamageTime);
        EXPECT_EQ(after.status, StoreStatus::Opened) << after.message;
        EXPECT_EQ(after.store->GetInt("GemCount"), 542);
        EXPECT_TRUE(after.store->IsPersistent());
    }
}

TEST(SettingsStoreFaults, TheLastFlushWaitsOutALockOrAFullDiskThenSaysItFailed) {
    using namespace std::chrono;
    struct Case {
        const char* name;
        engine::SqliteFailure fault;  // Locked: another program's connection holds the write lock
        milliseconds clearsAfter;     // a fault that clears while the flush still tries
        FlushStatus expected;
    };
    constexpr milliseconds kPatience{500}, kNever{0};
    const Case cases[] = {
        {"locked throughout", engine::SqliteFailure::Locked, kNever, FlushStatus::Failed},
        {"locked for a moment", engine::SqliteFailure::Locked, 150ms, FlushStatus::Written},
        {"disk full throughout", engine::SqliteFailure::DiskFull, kNever, FlushStatus::Failed},
        {"disk full for a moment", engine::SqliteFailure::DiskFull, 150ms, FlushStatus::Written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path / "settings.db";
        // The layer that fills the disk goes under the store's connection as it opens.
        std::optional<engine::SqliteFaults> faults;
        if (c.fault == engine::SqliteFailure::DiskFull) faults.emplace();
        auto store = SettingsStore::Open(file, kDamageTime).store;
        ASSERT_TRUE(store && store->IsPersistent());
        store->MakeFile();  // (as the engine does once the first frames are up)
        store->SetInt("GemCount", 600);

        std::optional<WriteLockHolder> holder;
        if (faults) {
            faults->FailWrites(engine::SqliteFailure::DiskFull);
        } else {
            holder.emplace(file);
        }
        auto clear = [&] {
            if (holder) holder->Release();
            if (faults) faults->FailWrites(engine::SqliteFailure::None);
        };
        std::thread clearer([&] {
            if (c.clearsAfter != kNever) {
                std::this_thread::sleep_for(c.clearsAfter);
                clear();
            }
        });
        const auto start = steady_clock::now();
        const FlushStatus status = store->FlushAtExit(kPatience);
        const auto waited = steady_clock::now() - start;
        clearer.join();

        EXPECT_EQ(status, c.expected);
        if (c.expected == FlushStatus::Failed) {
            EXPECT_EQ(store->LastFailure().kind, c.fault) << store->LastFailure().detail;
            EXPECT_GE(waited, kPatience) << "gave up before its time";
            EXPECT_TRUE(store->HasPending()) << "the changes stay, for a later try";
        } else {
            EXPECT_FALSE(store->LastFailure());
        }
        clear();
        EXPECT_NE(store->FlushAtExit(0ms), FlushStatus::Failed);
        store.reset();
        EXPECT_EQ(RowsOnDisk(file)["GemCount"], "0:600");
    }
}

TEST(SettingsStoreFaults, AnEmptyFileBesideItsWalIsReplayedFromTheWal) {
    struct Case {
        const char* name;
        bool removeMain;
    };
    for (const Case& c : {Case{"cut to nothing", false}, Case{"gone", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path / "settings.db", wal = fs::path(file) += "-wal";
        std::string walBytes;
        {
            auto store = SettingsStore::Open(file, kDamageTime).store;
            store->SetInt("GemCount", 77);
            store->SetText("isMute", "True");
            ASSERT_EQ(store->Flush(), FlushStatus::Written);
            walBytes = ReadBytes(wal);  // the progress is in the WAL only, until the store closes
        }
        ASSERT_FALSE(walBytes.empty());
        if (c.removeMain) {
            fs::remove(file);
        } else {
            WriteBytes(file, "");
        }
        fs::remove(fs::path(file) += "-shm");
        WriteBytes(wal, walBytes);

        engine::OpenResult opened = SettingsStore::Open(file, kDamageTime);
        EXPECT_EQ(opened.status, StoreStatus::Opened) << opened.message;
        EXPECT_EQ(opened.store->GetInt("GemCount"), 77);
        EXPECT_EQ(opened.store->GetText("isMute"), "True");
        EXPECT_FALSE(HasDamagedCopy(dir.path));
    }
}

TEST(SettingsStoreFaults, AWalThatLacksPagesOfAnEmptyFileIsSetAside) {
    TempDir dir;
    const fs::path file = dir.path / "settings.db", wal = fs::path(file) += "-wal";
    {
        auto store = SettingsStore::Open(file, kDamageTime).store;
        for (int i = 0; i < 300; ++i) store->SetText("key" + std::to_string(i), std::string(100, 'v'));
    }  // folded into the main file; the next WAL holds one page only
    {
        auto store = SettingsStore::Open(file, kDamageTime).store;
        store->SetInt("key7", 1);
        ASSERT_EQ(store->Flush(), FlushStatus::Written);
        const std::string walBytes = ReadBytes(wal);
        store.reset();
        WriteBytes(file, "");
        WriteBytes(wal, walBytes);
    }
    engine::OpenResult opened = SettingsStore::Open(file, kDamageTime);
    EXPECT_EQ(opened.status, StoreStatus::RecoveredFromCorruption) << opened.message;
    EXPECT_TRUE(fs::exists(dir.path / (std::string(kDamagedName) + "-wal")));
}
