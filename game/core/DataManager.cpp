#include "game/core/DataManager.h"

#include "engine/core/Engine.h"

#include <cstdlib>
#include <optional>

#include "engine/log/Log.h"
#include "engine/time/DateText.h"
#include "game/core/CatalogueReply.h"
#include "game/core/SettingsKeys.h"
#include "game/core/XmlRecords.h"
#include "platform/net/Http.h"

namespace flonkit {
namespace {

constexpr std::string_view kTrue = "True";
constexpr std::string_view kFalse = "False";

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(word[i])) {
            return false;
        }
    }
    return true;
}

std::optional<bool> ParseBoolWord(std::string_view text) {
    std::string_view word = TrimBlanks(text);
    if (EqualsIgnoringCase(word, kTrue)) {
        return true;
    }
    if (EqualsIgnoringCase(word, kFalse)) {
        return false;
    }
    return std::nullopt;
}

}  // namespace

engine::SettingsStore& DataManager::Store() const {
    // In the scene the manager uses its engine's store; a store handed over explicitly wins.
    if (store != nullptr) return *store;
    return GetEngine().Settings();
}

int DataManager::GetInt(std::string_view key, int defaultValue) const {
    if (key.empty()) {
        return defaultValue;
    }
    return Store().GetInt(key).value_or(defaultValue);
}

float DataManager::GetFloat(std::string_view key, float defaultValue) const {
    if (key.empty()) {
        return defaultValue;
    }
    return Store().GetFloat(key).value_or(defaultValue);
}

std::string DataManager::GetString(std::string_view key, std::string_view defaultValue) const {
    if (key.empty()) {
        return std::string(defaultValue);
    }
    return std::string(Store().GetText(key).value_or(defaultValue));
}

bool DataManager::GetBool(std::string_view key, bool defaultValue) const {
    if (key.empty()) {
        return defaultValue;
    }
    std::optional<std::string_view> text = Store().GetText(key);
    return text ? ParseBoolWord(*text).value_or(defaultValue) : defaultValue;
}

engine::DateTime DataManager::GetDate(std::string_view key, engine::DateTime defaultValue) const {
    if (key.empty()) {
        return defaultValue;
    }
    std::optional<std::string_view> text = Store().GetText(key);
    return text ? engine::ParseDateText(*text).value_or(defaultValue) : defaultValue;
}

void DataManager::SetInt(std::string_view key, int value, bool instantly) {
    if (key.empty()) {
        return;
    }
    Store().SetInt(key, value);
    if (instantly) {
        Save();
    }
}

void DataManager::SetFloat(std::string_view key, float value, bool instantly) {
    if (key.empty()) {
        return;
    }
    Store().SetFloat(key, value);
    if (instantly) {
        Save();
    }
}

void DataManager::SetString(std::string_view key, std::string_view value, bool instantly) {
    if (key.empty()) {
        return;
    }
    Store().SetText(key, value);
    if (instantly) {
        Save();
    }
}

void DataManager::SetBool(std::string_view key, bool value, bool instantly) {
    SetString(key, value ? kTrue : kFalse, instantly);
}

void DataManager::SetDate(std::string_view key, engine::DateTime value, bool instantly) {
    if (key.empty()) {
        return;
    }
    SetString(key, engine::FormatDateText(value), instantly);
}

bool DataManager::HasKey(std::string_view key) const {
    return !key.empty() && Store().Has(key);
}

void DataManager::DeleteKey(std::string_view key) {
    Store().Delete(key);
}

void DataManager::DeleteAll() {
    Store().DeleteAll();
}

void DataManager::Save() {
    Store().Save();
}

// The catalogue.

void DataManager::Start() {
    if (!ServerDataCache().empty()) isMoreGamesDataReady = true;
}

engine::DateTime DataManager::LastServerRefresh() {
    engine::DateTime when = GetDate(keys::kLastServerRefresh, engine::kMinDate);
    if (when == engine::kMinDate) SetDate(keys::kLastServerRefresh, when, false);
    return when;
}

void DataManager::SetLastServerRefresh(engine::DateTime value) {
    SetDate(keys::kLastServerRefresh, value, false);
}

std::vector<TellwickGameData> DataManager::ServerDataCache() {
    using namespace std::chrono_literals;
    // With no server there is nothing to refresh, and the refresh time is left unwritten.
    if (!API_URL.empty() && LastServerRefresh() + 72h < GetEngine().GetClock().UtcNow()) StartRefresh();
    std::string text = GetString(keys::kTellwickGamesServerData, "");
    if (text.empty()) return {};
    XmlRead<std::vector<TellwickGameData>> read = DeSerializeObject<std::vector<TellwickGameData>>(text);
    if (read.error == XmlError::None) return std::move(read.value);
    // A damaged value would be read, and refused, at every launch: start again from nothing.
    engine::Log().warn("the cached games catalogue cannot be read ({}); it is fetched again", FailureName(read.error));
    if (API_URL.empty() || Refreshing())
        SetServerDataCache({});
    else
        StartRefresh();
    return {};
}

void DataManager::SetServerDataCache(const std::vector<TellwickGameData>& list) {
    SetString(keys::kTellwickGamesServerData, SerializeObject(list), false);
}

void DataManager::StartRefresh() {
    SetLastServerRefresh(GetEngine().GetClock().UtcNow());
    SetServerDataCache({});
    StartRoutine(GetTellwickGamesData());
}

engine::Routine DataManager::GetTellwickGamesData() {
    using namespace std::chrono_literals;
    engine::Log().debug("server request for moregames");
    platform::Http* http = GetEngine().GetSystem<platform::Http>();
    if (http == nullptr || API_URL.empty()) co_return;
    // Counted down also when the routine is stopped on its way.
    struct Running {
        int& count;
        explicit Running(int& c) : count(c) { ++count; }
        ~Running() { --count; }
    } running{refreshing};
    platform::HttpCall call(*http, {API_URL, kMostCatalogueBytes, catalogueTimeoutSeconds});
    while (!call.Done()) co_await engine::NextFrame{};
    const platform::HttpReply& reply = call.Reply();
    std::string failure;
    if (reply.failure != platform::HttpFailure::None) {
        failure = platform::FailureName(reply.failure);
    } else if (!reply.Succeeded()) {
        failure = "status " + std::to_string(reply.status);
    } else {
        CatalogueReply read = ReadCatalogueReply(reply.body);
        if (read.error == CatalogueError::None) {
            if (!read.pack.List.empty()) {
                SetServerDataCache(read.pack.List);
                isMoreGamesDataReady = true;
            }
            engine::Log().debug("More Games Refreshed.");
            co_return;
        }
        failure = FailureName(read.error);
    }
    // Tried again a day later: three days after this moment minus two.
    SetLastServerRefresh(GetEngine().GetClock().UtcNow() - 48h);
    engine::Log().info("the games catalogue could not be fetched: {}", failure);
}

}  // namespace flonkit
