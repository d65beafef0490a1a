#include "platform/net/BrowserFetch.h"

#include <emscripten.h>
#include <emscripten/threading.h>
#include <pthread.h>

#include <map>
#include <mutex>

#include "engine/log/Log.h"

namespace platform {
namespace {

// How the JavaScript side says a fetch ended; FailureOf reads it.
enum JsEnd : int { kJsDone = 0, kJsNotAllowed, kJsCannotConnect, kJsTimedOut, kJsTooLarge, kJsFailed, kJsNoFetch };

HttpFailure FailureOf(int end) {
    switch (end) {
        case kJsDone: return HttpFailure::None;
        case kJsNotAllowed: return HttpFailure::NotAllowed;
        case kJsCannotConnect: return HttpFailure::CannotConnect;
        case kJsTimedOut: return HttpFailure::TimedOut;
        case kJsTooLarge: return HttpFailure::TooLarge;
        case kJsNoFetch: return HttpFailure::Unavailable;
        default: return HttpFailure::Failed;
    }
}

// Runs on the fetch worker, returns at once; the fetch reports through flonkit_fetch_room and
// flonkit_fetch_done, on that worker, once it has ended.
// clang-format off
EM_JS(void, flonkit_fetch_start, (int id, const char* urlText, int headersOnly, double mostBytes, double timeoutMs), {
  var url = UTF8ToString(urlText);
  var settled = false;
  var timer = null;
  var controller = typeof AbortController === "function" ? new AbortController() : null;
  function put(part, bytes) {
    if (!bytes || bytes.length === 0) return;
    var at = _flonkit_fetch_room(id, part, bytes.length);
    if (at) HEAPU8.set(bytes, at);
  }
  function text(s) { return new TextEncoder().encode(String(s)); }
  function finish(end, status, body, date, why) {
    if (settled) return;
    settled = true;
    if (timer !== null) clearTimeout(timer);
    try { put(0, body); put(1, text(date || "")); put(2, text(why || "")); } catch (e) {}
    _flonkit_fetch_done(id, end, status);
  }
  var fetchFunction = typeof globalThis.fetch === "function" ? globalThis.fetch : null;
  if (!fetchFunction) {
    finish(6, 0, null, "", "this JavaScript engine has no fetch");
    return;
  }
  timer = setTimeout(function() {
    finish(3, 0, null, "", "no whole reply within " + Math.round(timeoutMs) + " ms");
    if (controller) controller.abort();
  }, timeoutMs);
  var options = { method: headersOnly ? "HEAD" : "GET", redirect: "follow", cache: "no-store",
                  credentials: "omit", mode: "cors" };
  if (controller) options.signal = controller.signal;
  var started;
  try {
    started = fetchFunction(url, options);
  } catch (e) {
    finish(5, 0, null, "", "fetch refused the request: " + e);
    return;
  }
  Promise.resolve(started).then(function(response) {
    if (settled) return;
    var landed = String(response.url || url);
    if (!/^https?:[/][/]/i.test(landed)) {
      finish(1, 0, null, "", "redirected to " + landed.slice(0, 80));
      return;
    }
    var date = (response.headers && response.headers.get("Date")) || "";
    var length = Number((response.headers && response.headers.get("Content-Length")) || 0);
    var tooLarge = function() {
      finish(4, 0, null, "", "the body is larger than " + mostBytes + " bytes");
      if (controller) controller.abort();
    };
    if (!headersOnly && length > mostBytes) return tooLarge();
    if (headersOnly || !response.body) {
      if (headersOnly) return finish(0, response.status, null, date, "");
      return response.arrayBuffer().then(function(buffer) {
        if (buffer.byteLength > mostBytes) return tooLarge();
        finish(0, response.status, new Uint8Array(buffer), date, "");
      });
    }
    var reader = response.body.getReader();
    var chunks = [];
    var size = 0;
    var pump = function() {
      return reader.read().then(function(step) {
        if (settled) { reader.cancel().catch(function() {}); return; }
        if (step.done) {
          var whole = new Uint8Array(size);
          var at = 0;
          chunks.forEach(function(c) { whole.set(c, at); at += c.length; });
          return finish(0, response.status, whole, date, "");
        }
        size += step.value.length;
        if (size > mostBytes) { reader.cancel().catch(function() {}); return tooLarge(); }
        chunks.push(step.value);
        return pump();
      });
    };
    return pump();
  }).catch(function(e) {
    // The browser says no more than this: no such host, nobody answering, a certificate it
    // does not take and a server that does not allow the origin of the page all look alike.
    finish(2, 0, null, "", "no reply (" + e + ")");
  });
});
// clang-format on

struct Running {
    std::function<void(FetchOutcome)> done;
    FetchOutcome outcome;
};

// The worker's own: the fetches it runs, by id.
std::map<int, Running>& RunningFetches() {
    static std::map<int, Running> running;
    return running;
}

// Work handed to the worker, taken there by id.
std::mutex workMutex;
std::map<int, std::function<void()>> handedOver;
int workCount = 0;

void RunHandedOver(int id) {
    std::function<void()> work;
    {
        std::lock_guard lock(workMutex);
        auto found = handedOver.find(id);
        if (found == handedOver.end()) return;
        work = std::move(found->second);
        handedOver.erase(found);
    }
    work();
}

void* WorkerMain(void*) {
    // Back to the worker's event loop, where the fetches' promises settle and handed-over work
    // runs; the worker lives as long as the program.
    emscripten_exit_with_live_runtime();
}

pthread_t Worker() {
    static pthread_t worker = [] {
        pthread_t thread{};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (pthread_create(&thread, &attributes, &WorkerMain, nullptr) != 0)
            engine::Log().error("http: the fetch worker could not be started; every download will fail");
        pthread_attr_destroy(&attributes);
        return thread;
    }();
    return worker;
}

}  // namespace

void OnFetchWorker(std::function<void()> work) {
    int id;
    {
        std::lock_guard lock(workMutex);
        id = ++workCount;
        handedOver[id] = std::move(work);
    }
    emscripten_dispatch_to_thread_async(Worker(), EM_FUNC_SIG_VI, &RunHandedOver, nullptr, id);
}

void BrowserFetch(FetchJob job, std::function<void(FetchOutcome)> done) {
    OnFetchWorker([job = std::move(job), done = std::move(done)]() mutable {
        static int fetches = 0;
        int id = ++fetches;
        RunningFetches()[id] = {std::move(done), {}};
        flonkit_fetch_start(id, job.url.c_str(), job.headersOnly ? 1 : 0, static_cast<double>(job.mostBytes),
                            job.timeoutSeconds * 1000);
    });
}

}  // namespace platform

// The JavaScript side's way back, on the fetch worker.
extern "C" {

// Room for `size` bytes of part `part` (0 the body, 1 the Date header, 2 what went wrong).
EMSCRIPTEN_KEEPALIVE char* flonkit_fetch_room(int id, int part, int size) {
    auto found = platform::RunningFetches().find(id);
    if (found == platform::RunningFetches().end() || size < 0) return nullptr;
    platform::FetchOutcome& o = found->second.outcome;
    std::string& into = part == 0 ? o.body : part == 1 ? o.date : o.why;
    into.resize(static_cast<std::size_t>(size));
    return into.data();
}

EMSCRIPTEN_KEEPALIVE void flonkit_fetch_done(int id, int end, int status) {
    auto found = platform::RunningFetches().find(id);
    if (found == platform::RunningFetches().end()) return;
    platform::Running running = std::move(found->second);
    platform::RunningFetches().erase(found);
    running.outcome.failure = platform::FailureOf(end);
    running.outcome.status = running.outcome.failure == platform::HttpFailure::None ? status : 0;
    if (running.outcome.failure != platform::HttpFailure::None) running.outcome.body.clear();
    running.done(std::move(running.outcome));
}

}  // extern "C"
