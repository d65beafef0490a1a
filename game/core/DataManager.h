// DataManager: the game's only door to its saved state. Typed reads with a default, writes with
// an "instantly" flag that flushes the store, and the text forms of booleans ("True"/"False")
// and dates ("MM/dd/yyyy HH:mm:ss"). It keeps no copy of any value: every call goes to the
// settings store, which decides when unflushed writes reach the disk.
// No call reports an error: an empty key, a missing or an unreadable value gives the default.
// A single scene component; the scene hands it the engine's settings store.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Behaviour.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/DateTime.h"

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
    void Save();  // flushes the store

    // The catalogue of the maker's other games has been loaded; it comes with the network
    // features, so nothing is ever ready yet.
    bool IsMoreGamesDataReady() const { return false; }

private:
    engine::SettingsStore& Store() const;

    engine::SettingsStore* store;
};

}  // namespace flonkit
