// The configuration file: one JSON object whose keys fill a GameConfig (README, "Configuration";
// tools/config.example.json shows every key). A key left out keeps its default; a key this
// build does not know, a value of the wrong type or out of range, or a file that is not JSON
// is refused whole, with a message naming the file, the key and what was expected.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "game/core/GameConfig.h"

namespace flonkit {

enum class ConfigError {
    None,
    Missing,       // the file named by --config does not exist
    Unreadable,    // it exists but cannot be read (a directory, no permission)
    NotJson,       // a syntax error, or a key given twice
    WrongType,     // a value of another JSON type than the key takes
    OutOfRange,    // a number outside the key's range
    BadForm,       // a text that is not in the key's form (an identifier, an address)
    UnknownKey,    // a key this build does not read
};

struct ConfigResult {
    GameConfig config;                          // the defaults unless error is None
    ConfigError error = ConfigError::None;
    std::filesystem::path file;                 // where it was read from; empty: the defaults
    std::string message;                        // on error: one line for the terminal
    int line = 0;                               // NotJson: the line of the syntax error
    bool Ok() const { return error == ConfigError::None; }
};

// The configuration in `text`; `file` names it in messages.
ConfigResult ParseConfig(std::string_view text, const std::filesystem::path& file);
// The configuration in `file`, which must exist.
ConfigResult LoadConfigFile(const std::filesystem::path& file);
// Where the configuration is looked for when no file is named: $XDG_CONFIG_HOME/flonkit/
// config.json, or $HOME/.config/flonkit/config.json without it; empty when neither is set.
std::filesystem::path DefaultConfigFile();
// What a session starts with: `file` when one is named (--config), else the default file when
// it exists, else the built-in defaults.
ConfigResult LoadConfig(const std::filesystem::path& file = {});

}  // namespace flonkit
