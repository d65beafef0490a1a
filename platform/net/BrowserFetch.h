// The web build's downloads: the browser's fetch, run on a worker thread of its own whose event
// loop the fetches settle on, so the browser's animation frames (the main loop) never wait for
// one, and whatever a reply comes to is handed back on that worker, for the service to post to
// the mailbox. DesktopHttp and DesktopNetworkTime of the web build ask through it.
// Limits: the body's size and the whole request's time are bounded here (a body over the limit
// is cut off and the request aborted; one still coming at its time-out is aborted); redirects
// are the browser's to follow (at most 20 of them, not Http::kMostRedirects) and may leave only
// for http or https. A server on another origin than the page's must allow it (CORS): the
// browser hides its reply otherwise, which reads as CannotConnect, and shows its Date header only
// when the server exposes it. A JavaScript engine without fetch (node run as the tests run it)
// answers Unavailable. Only in the web build.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/net/Http.h"

namespace platform {

struct FetchJob {
    std::string url;
    bool headersOnly = false;  // a HEAD request: no body is read
    std::size_t mostBytes = 1u << 20;
    double timeoutSeconds = 10;
};

struct FetchOutcome {
    HttpFailure failure = HttpFailure::None;
    int status = 0;    // the last response's, 0 with a failure
    std::string body;
    std::string date;  // the reply's Date header; empty when it had none or the browser hid it
    std::string why;   // what went wrong, for the log
};

// Main loop or any thread. Starts `job`; `done` runs once, on the fetch worker, with how it
// ended (also when it could not start).
void BrowserFetch(FetchJob job, std::function<void(FetchOutcome)> done);

// Runs `work` on the fetch worker, in turn with the fetches' own steps there (tests put a stand-in
// for the browser's fetch in that worker's global scope this way).
void OnFetchWorker(std::function<void()> work);

}  // namespace platform
