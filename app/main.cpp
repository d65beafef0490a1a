// The flonkit executable: reads the command line and the configuration, and runs a session.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/Config.h"
#include "app/Reminders.h"
#include "app/Session.h"
#include "engine/log/Log.h"

// Three early exits come before a session starts. The parsed command line may end the program with
// its own text and exit code, a listing of reminders ends it next, and a configuration that fails
// to load returns 2. Otherwise the session's result becomes the exit status.
int main(int argc, char** argv) {
    engine::SetLogName("flonkit");
    flonkit::CommandLine line = flonkit::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.status) {
        case flonkit::CommandLineStatus::Shown:
            std::fputs(line.text.c_str(), stdout);
            return line.exitCode;
        case flonkit::CommandLineStatus::Refused:
            std::fputs(line.text.c_str(), stderr);
            return line.exitCode;
        case flonkit::CommandLineStatus::Run:
            break;
    }
    // Comes before LoadConfig, so a faulty configuration file cannot block the listing.
    if (line.reminders) return flonkit::ListReminders(line.options.dataDir);
    flonkit::ConfigResult config = flonkit::LoadConfig(line.configFile);
    if (!config.Ok()) {
        std::fprintf(stderr, "flonkit: %s\n", config.message.c_str());
        return 2;
    }
    line.options.config = std::move(config.config);
    return flonkit::RunSession(line.options);
}
