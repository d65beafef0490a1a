#include "platform/net/DesktopHttp.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include <curl/curl.h>

#include "engine/log/Log.h"

namespace platform {
namespace {

struct Transfer {
    std::int64_t handle = 0;
    std::size_t mostBytes = 0;
    std::string body;
    bool tooLarge = false;
    CURL* easy = nullptr;
    char error[CURL_ERROR_SIZE] = {};
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (t->body.size() + bytes > t->mostBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer
    }
    t->body.append(data, bytes);
    return bytes;
}

HttpFailure FailureOf(CURLcode code, const Transfer& t) {
    if (t.tooLarge) return HttpFailure::TooLarge;
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpFailure::NotAllowed;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return HttpFailure::CannotConnect;
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
        case CURLE_FILESIZE_EXCEEDED: return HttpFailure::TooLarge;
        case CURLE_TOO_MANY_REDIRECTS: return HttpFailure::TooManyRedirects;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE: return HttpFailure::Tls;
        default: return HttpFailure::Failed;
    }
}

CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

}  // namespace

// libcurl, loaded at the first download rather than linked: it brings a TLS library or two and
// Kerberos with it, whose pages (several MiB) a session that downloads nothing should not hold.
struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
};

namespace {

// The library started, or nothing (said in the log) when it cannot be loaded or started.
const CurlLibrary* LoadCurl() {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        engine::Log().error("http: libcurl could not be loaded ({}); every download will fail", dlerror());
        return nullptr;
    }
    static CurlLibrary curl;
    bool found = true;
    auto take = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        found = found && function;
    };
    take(curl.global_init, "curl_global_init");
    take(curl.multi_init, "curl_multi_init");
    take(curl.multi_cleanup, "curl_multi_cleanup");
    take(curl.multi_wakeup, "curl_multi_wakeup");
    take(curl.multi_add_handle, "curl_multi_add_handle");
    take(curl.multi_remove_handle, "curl_multi_remove_handle");
    take(curl.multi_perform, "curl_multi_perform");
    take(curl.multi_info_read, "curl_multi_info_read");
    take(curl.multi_poll, "curl_multi_poll");
    take(curl.easy_init, "curl_easy_init");
    take(curl.easy_cleanup, "curl_easy_cleanup");
    take(curl.easy_setopt, "curl_easy_setopt");
    take(curl.easy_getinfo, "curl_easy_getinfo");
    take(curl.easy_strerror, "curl_easy_strerror");
    if (!found || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        engine::Log().error("http: libcurl did not start; every download will fail");
        return nullptr;
    }
    return &curl;
}

}  // namespace

DesktopHttp::DesktopHttp(engine::Engine& engine) : Http(engine) {}

// At the first request: a session that downloads nothing (no catalogue server) never pays for
// libcurl, the libraries it brings or the worker thread.
void DesktopHttp::Start() {
    static const CurlLibrary* const loaded = LoadCurl();
    curl_ = loaded;
    multi_ = curl_ ? curl_->multi_init() : nullptr;
    if (multi_) worker_ = std::thread([this] { Run(); });
}

DesktopHttp::~DesktopHttp() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (multi_) curl_->multi_wakeup(Multi(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_->multi_cleanup(Multi(multi_));
}

void DesktopHttp::Send(std::int64_t handle, const HttpRequest& request) {
    std::call_once(started_, [this] { Start(); });
    if (!multi_) {
        AnswerFailed(handle, HttpFailure::Failed);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queued_.push_back({handle, request});
    }
    curl_->multi_wakeup(Multi(multi_));
}

void DesktopHttp::Run() {
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    for (;;) {
        std::vector<Job> jobs;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            jobs.swap(queued_);
        }
        for (Job& job : jobs) {
            auto t = std::make_unique<Transfer>();
            t->handle = job.handle;
            t->mostBytes = job.request.mostBytes;
            t->easy = multi_ ? curl_->easy_init() : nullptr;
            if (!t->easy) {
                AnswerFailed(job.handle, HttpFailure::Failed);
                continue;
            }
            CURL* e = t->easy;
            curl_->easy_setopt(e, CURLOPT_URL, job.request.url.c_str());
            curl_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_->easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(kMostRedirects));
            curl_->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(job.request.timeoutSeconds * 1000));
            curl_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
            curl_->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.request.mostBytes));
            curl_->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect);
            curl_->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
            curl_->easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
            curl_->multi_add_handle(Multi(multi_), e);
            running[e] = std::move(t);
        }
        if (!multi_) continue;
        int active = 0;
        curl_->multi_perform(Multi(multi_), &active);
        int left = 0;
        while (CURLMsg* message = curl_->multi_info_read(Multi(multi_), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto found = running.find(message->easy_handle);
            if (found == running.end()) continue;
            Transfer& t = *found->second;
            CURLcode code = message->data.result;
            if (code == CURLE_OK) {
                long status = 0;
                curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
                AnswerBody(t.handle, t.body);
                AnswerDone(t.handle, static_cast<int>(status));
            } else {
                HttpFailure failure = FailureOf(code, t);
                engine::Log().info("http: request {} failed ({}): {}", t.handle, FailureName(failure),
                                   t.error[0] ? t.error : curl_->easy_strerror(code));
                AnswerFailed(t.handle, failure);
            }
            curl_->multi_remove_handle(Multi(multi_), t.easy);
            curl_->easy_cleanup(t.easy);
            running.erase(found);
        }
        curl_->multi_poll(Multi(multi_), nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, t] : running) {
        curl_->multi_remove_handle(Multi(multi_), easy);
        curl_->easy_cleanup(easy);
    }
}

}  // namespace platform
