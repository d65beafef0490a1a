// The development log: one spdlog logger for the whole process, named by the application.
// Messages are for developers only; the player never sees them. Tests capture them with LogCapture.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

// The one logger. Created on first use, writing to stderr at the "info" level, or the one the
// SPDLOG_LEVEL variable names ("debug" adds what the game's services report as they go).
spdlog::logger& Log();

// The logger's name ("engine" unless told). Call it on the main thread before anything logs:
// once the logger exists its name stays, and a late call only logs a warning.
void SetLogName(std::string name);

// Records every message logged while it lives, debug ones included (the console still shows
// only its own level).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Messages() const;
    bool Contains(const std::string& fragment) const;

private:
    std::shared_ptr<spdlog::sinks::sink> sink_;
};

}  // namespace engine
