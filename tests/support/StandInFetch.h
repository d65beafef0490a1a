// A stand-in for the browser's fetch on the web build's fetch worker, for the tests under node
// (which has none): it answers by the address's path, and notes every call. Put in place for the
// length of a test; only in the web build.
//
//   /ok?size=N&status=S    N bytes of 'x' (a body read as a stream), status S (200)
//   /sized?size=N          the same, with a Content-Length
//   /date?d=TEXT           an empty reply whose Date header is TEXT
//   /nodate                an empty reply without a Date
//   /never                 no reply at all
//   /late?ms=N             an empty reply with a Date, N ms later
//   /refused               the browser's TypeError: no reply
//   /off-web               a reply that landed on a file:// address after its redirects
#pragma once

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/BrowserFetch.h"

namespace testing_support {

// Evaluates `script` on the fetch worker and gives back its value as text.
inline std::string OnFetchWorker(std::string script) {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    std::string result;
    platform::OnFetchWorker([&] {
        std::string value = emscripten_run_script_string(script.c_str());
        std::lock_guard lock(mutex);
        result = std::move(value);
        done = true;
        ran.notify_one();
    });
    std::unique_lock lock(mutex);
    ran.wait(lock, [&] { return done; });
    return result;
}

class StandInFetch {
public:
    StandInFetch() {
        OnFetchWorker(R"JS(
          globalThis.standInCalls = [];
          globalThis.fetch = function(url, options) {
            var u = new URL(url);
            var q = u.searchParams;
            standInCalls.push(options.method + " " + u.pathname + " " + options.redirect + " " +
                              options.credentials + " " + (options.signal ? "abortable" : "-"));
            var size = Number(q.get("size") || 0);
            var headers = { "Date": "Mon, 04 Jan 2027 19:05:00 GMT" };
            if (u.pathname === "/date") headers["Date"] = q.get("d");
            if (u.pathname === "/nodate") delete headers["Date"];
            if (u.pathname === "/sized") headers["Content-Length"] = String(size);
            var reply = {
              url: u.pathname === "/off-web" ? "file:///etc/passwd" : url,
              status: Number(q.get("status") || 200),
              headers: { get: function(name) { return headers[name] === undefined ? null : headers[name]; } },
              body: new ReadableStream({
                start: function(c) {
                  for (var at = 0; at < size; at += 5000)
                    c.enqueue(new Uint8Array(Math.min(5000, size - at)).fill(120));
                  c.close();
                }
              })
            };
            if (u.pathname === "/never") return new Promise(function() {});
            if (u.pathname === "/refused") return Promise.reject(new TypeError("Failed to fetch"));
            if (u.pathname === "/late")
              return new Promise(function(done) { setTimeout(function() { done(reply); }, Number(q.get("ms"))); });
            return Promise.resolve(reply);
          };
          "ready"
        )JS");
    }
    ~StandInFetch() { OnFetchWorker("delete globalThis.fetch; 'gone'"); }
    StandInFetch(const StandInFetch&) = delete;
    StandInFetch& operator=(const StandInFetch&) = delete;

    // Every call so far, one a line: "GET /ok follow omit abortable".
    std::string Calls() const { return OnFetchWorker("standInCalls.join('\\n')"); }
};

}  // namespace testing_support
#endif
