#include "game/core/DataManager.h"

#include "engine/core/Engine.h"

#include <cstdlib>
#include <optional>

#include "engine/log/Log.h"
#include "engine/time/DateText.h"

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
    Store().Flush();
}

}  // namespace flonkit
