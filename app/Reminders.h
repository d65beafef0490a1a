// `flonkit --reminders`: what the desktop's notification service holds in the data directory,
// listed with local times by the system's zone rules (TZ honoured).
#pragma once

#include <filesystem>

namespace flonkit {

// Prints the pending reminders to stdout; returns the exit code: 0, or 1 (with a message on
// stderr) when the schedule file cannot be read.
int ListReminders(const std::filesystem::path& dataDir);

}  // namespace flonkit
