// The executable's command line: the options, the values each accepts and the checks that can
// be made before a session starts (a screenshot's file can be written). Parsing prints nothing
// and never exits: it hands back the options to run with, or the text to print and the exit
// code, so that tests read it as the executable does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/Session.h"

namespace flonkit {

enum class CommandLineStatus {
    Run,      // `options` holds the session to run
    Shown,    // --help or --version: `text` goes to standard output, exit 0
    Refused,  // a value out of range, malformed or meaningless here: `text` goes to standard error
};

// The exit code of a refused command line.
inline constexpr int kExitBadCommandLine = 2;

struct CommandLine {
    CommandLineStatus status = CommandLineStatus::Run;
    SessionOptions options;  // all but the configuration, which the caller loads from configFile
    std::filesystem::path configFile;  // --config, or empty for the default place
    bool reminders = false;            // --reminders: list them and exit
    std::string text;
    int exitCode = 0;
};

// `args` without the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Where settings go without --data-dir: $XDG_DATA_HOME/flonkit, else ~/.local/share/flonkit.
std::filesystem::path DefaultDataDir();

// Why a file cannot be written at `path` (its folder is missing or read-only, it is a folder),
// or empty when it can. Creates nothing that it does not remove again.
std::string WhyNotWritable(const std::filesystem::path& path);

}  // namespace flonkit
