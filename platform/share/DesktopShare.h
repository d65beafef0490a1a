// The share service a player meets on the desktop: each share becomes two files in a folder
// (the configured one, else the user's pictures folder, looked up at the first share), the
// picture as a 24-bit RGB PNG and the caption and message as UTF-8 text; then the message goes
// on the clipboard (when the engine has one: a window) and a toast says "Shared to <folder>"
// (through the pop-up service, when one is installed). A share that could not be written gets
// a toast saying so beside its log line.
// Files are named from the engine clock's UTC time and a counter of the session's shares,
// "share-20260608T101500Z-1.png" and ".txt"; nothing the game passes in goes into a name. A
// name already taken (an earlier session, a clock set back) moves the counter on: nothing is
// ever overwritten. The files are written by a worker thread of the service's own, so a
// share costs the frame nothing; its outcome comes back through the mailbox, and a failure
// (the folder cannot be made or written, the disk is full) is logged and answered, the half
// written files removed.
// An empty picture (headless: no window to capture) is refused with NoImage: nothing is
// written and no toast shows.
// The web build downloads the picture from the page and puts the message on the clipboard
// instead of writing files (DesktopShare.web.cpp); its names are the same.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/time/DateTime.h"
#include "platform/share/Share.h"

namespace platform {

struct DesktopShareConfig {
    std::filesystem::path directory;  // made when missing; empty: see findDirectory
    std::size_t sharesWaiting = 4;    // shares still being written; one more is refused
    // With no directory: finds the folder on the writing thread at the first share (the user's
    // pictures folder: FindPicturesFolder); an empty answer fails the shares with NoFolder.
    // Unset too: every share is refused at once (NoFolder).
    std::function<std::filesystem::path()> findDirectory;
};

class DesktopShare final : public NativeShare {
public:
    explicit DesktopShare(engine::Engine& engine, DesktopShareConfig config = {});
    // Finishes writing the shares it was given (nobody hears how they went).
    ~DesktopShare() override;

    // The configured folder; the one found at the first share goes with each share's answer.
    const std::filesystem::path& Directory() const { return config_.directory; }
    // Blocks until every share given so far is written or has failed; their answers and
    // toasts follow at the start of the next frame.
    void WaitUntilWritten();

    // The files' name without its ending, for a share made at `utc` as the session's `count`th.
    static std::string FileStem(engine::DateTime utc, int count);
    // What the text file holds: the caption on the first line (its line breaks made blanks, so
    // the first line is always the caption whole), then the message exactly as given.
    static std::string MessageText(const std::string& caption, const std::string& message);

    // Answers the shares written since the last frame and shows their toasts.
    void BeginFrame() override;

protected:
    ShareFailure Send(std::int64_t handle, ShareItem item) override;

private:
    struct Job {
        std::int64_t handle;
        engine::DateTime utc;
        ShareItem item;
    };
    struct Written {
        std::int64_t handle;
        ShareFailure failure;
        std::string detail;  // the file's name, or what went wrong
        std::filesystem::path folder;
        std::string message;  // for the clipboard
        std::vector<std::uint8_t> png;  // the web build's: the picture the page downloads
    };
    void Work();
    void StopWorker();  // once the shares given are written
    std::vector<Written> TakeWritten();  // what the worker finished since the last frame
    bool HasFolder() const;  // configured, or to be found: else every share is refused
    Written Write(const Job& job);
    Written WriteFiles(const Job& job);
    // The worker's: the folder shares go to.
    const std::filesystem::path& Folder();

    DesktopShareConfig config_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    std::vector<Written> written_;
    bool writing_ = false;
    bool stopping_ = false;
    int count_ = 0;  // the worker's: the last count a share was named with
    std::filesystem::path found_;  // the worker's: the folder found at the first share
    bool looked_ = false;
    std::thread worker_;
};

}  // namespace platform
