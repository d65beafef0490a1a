// HTTP on the desktop: libcurl on one worker thread of its own that runs every transfer at
// once, so a slow server holds back neither a frame nor the other downloads. The replies reach
// the game through the mailbox. Transfers still running when the service goes are cut off.
// libcurl is loaded and started at the first request: a session that asks for nothing never
// maps it nor the TLS libraries it brings. The web build downloads through the browser's fetch
// instead, with the same limits and answers (DesktopHttp.web.cpp, BrowserFetch.h).
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/Http.h"

namespace platform {

struct CurlLibrary;  // libcurl's calls, loaded at the first request

class DesktopHttp final : public Http {
public:
    explicit DesktopHttp(engine::Engine& engine);
    ~DesktopHttp() override;

protected:
    void Send(std::int64_t handle, const HttpRequest& request) override;

private:
    struct Job {
        std::int64_t handle;
        HttpRequest request;
    };
    void Start();  // libcurl and the worker, at the first request
    void Run();

    std::once_flag started_;
    const CurlLibrary* curl_ = nullptr;  // nothing when libcurl could not be loaded
    void* multi_ = nullptr;  // the curl multi handle, the worker's alone once started
    std::mutex mutex_;
    std::vector<Job> queued_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform
