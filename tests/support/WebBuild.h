// What the web build's test programs cannot do under node, where a test that needs it skips
// itself and says which it lacks, so the run shows what it left unchecked:
//
//   SKIP_WITHOUT(kNoChildProcesses);
//
// In every other build SKIP_WITHOUT does nothing.
#pragma once

#include <gtest/gtest.h>

namespace testing_support {

inline constexpr const char* kNoChildProcesses = "child processes (fork, posix_spawn)";
inline constexpr const char* kNoWindow = "a window or a GL context";
inline constexpr const char* kNoUdp = "UDP sockets";
inline constexpr const char* kNoDownloads = "downloads (libcurl)";
inline constexpr const char* kNoFileLocks = "file locks (emscripten's always succeed)";
inline constexpr const char* kNoZoneRules = "the system's time zone rules (zoneinfo)";
inline constexpr const char* kNoFileSizeLimit = "a file size limit (setrlimit)";
inline constexpr const char* kNoStderrCapture = "capture of its own stderr (gtest's CaptureStderr)";
inline constexpr const char* kNoSpecialFiles = "special files (a FIFO) as the system shows them";
inline constexpr const char* kNoPngWriter = "libpng and zlib, which write the icon fixtures";
inline constexpr const char* kNoUsers = "other users' file rights (the files are node's, as root)";
inline constexpr const char* kNoShareFolder = "a folder to share into (its shares are the page's downloads)";

}  // namespace testing_support

#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT(what) GTEST_SKIP() << "the web build under node lacks " << (what)
#else
#define SKIP_WITHOUT(what) static_cast<void>(0)
#endif
