// DataManager: the game's only door to its saved state. Typed reads with a default, writes with
// an "instantly" flag that flushes the store, and the text forms of booleans ("True"/"False")
// and dates ("MM/dd/yyyy HH:mm:ss"). It keeps no copy of any value: every call goes to the
// settings store, which decides when unflushed writes reach the disk.
// No call reports an error: an empty key, a missing or an unreadable value gives the default.
// A single scene component; the scene hands it the engine's settings store.
// It also keeps the catalogue of the maker's other games: downloaded from the catalogue server
// at most every three days (a day after a failure), cached in the store as XML records, and
// whether one with records is at hand this launch (IsMoreGamesDataReady).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/DateTime.h"
#include "game/screens/TellwickGameData.h"

namespace flonkit {

class DataManager final : public engine::Behaviour {
public:
    // `settingsStore` must outlive the manager and be set before the first call.
    explicit DataManager(engine::SettingsStore* settingsStore = nullptr) : store(settingsStore) {}
    void SetStore(engine::SettingsStore* settingsStore) { store = settingsStore; }

    // Each read gives `defaultValue` when the key is empty, absent, or holds a value of another
    // kind (GetBool on an integer, GetInt on a text).
    int GetInt(std::string_view key, int defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    // "true"/"false" in any letter case, blanks around ignored; any other text gives the default.
    bool GetBool(std::string_view key, bool defaultValue) const;
    // Whole seconds; a text that is not a date gives the default.
    engine::DateTime GetDate(std::string_view key, engine::DateTime defaultValue) const;

    // Each write does nothing for an empty key; otherwise it stores the value and, when
    // `instantly`, flushes the store.
    void SetInt(std::string_view key, int value, bool instantly);
    void SetFloat(std::string_view key, float value, bool instantly);
    void SetString(std::string_view key, std::string_view value, bool instantly);
    void SetBool(std::string_view key, bool value, bool instantly);  // the text "True" or "False"
    void SetDate(std::string_view key, engine::DateTime value, bool instantly);  // fraction of a second dropped

    bool HasKey(std::string_view key) const;  // false for an empty key
    void DeleteKey(std::string_view key);     // nothing happens if there is no value
    void DeleteAll();
    void Save();  // flushes the store (SettingsStore::Save: a first launch's first frames hold it)

    // The catalogue: where it comes from, the server's base address followed by
    // kCataloguePath; empty (no server configured): nothing is ever fetched.
    static constexpr std::string_view kCataloguePath = "/api/games/getTellwickGameData/android/";
    std::string API_URL;
    static constexpr std::size_t kMostCatalogueBytes = 256u << 10;
    float catalogueTimeoutSeconds = 10;

    // Reads the cache (which may start a refresh) and notes whether it holds a record.
    void Start() override;

    // A catalogue with at least one record is at hand; this launch only, never stored.
    bool IsMoreGamesDataReady() const { return isMoreGamesDataReady; }
    void SetIsMoreGamesDataReady(bool ready) { isMoreGamesDataReady = ready; }
    // When the last download started (a failed one: two days before it failed). A missing
    // value reads as the zero date, which is stored then.
    engine::DateTime LastServerRefresh();
    void SetLastServerRefresh(engine::DateTime value);
    // The cached catalogue. Once three days have passed since LastServerRefresh the cache is
    // emptied and a download started first. A cache that cannot be read is an empty one, due
    // for a download at once.
    std::vector<TellwickGameData> ServerDataCache();
    void SetServerDataCache(const std::vector<TellwickGameData>& list);
    // The timed routine that downloads the catalogue and, when it holds records, caches it.
    engine::Routine GetTellwickGamesData();
    // A download is on its way.
    bool Refreshing() const { return refreshing > 0; }

private:
    engine::SettingsStore& Store() const;
    void StartRefresh();

    bool isMoreGamesDataReady = false;
    int refreshing = 0;  // downloads on their way

    engine::SettingsStore* store;
};

}  // namespace flonkit
