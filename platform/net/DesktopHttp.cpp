#include "platform/net/DesktopHttp.h"

#include <map>
#include <memory>
#include <string>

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

DesktopHttp::DesktopHttp(engine::Engine& engine) : Http(engine) {}

// libcurl and the TLS library it starts cost a few MiB of the process's memory and a thread:
// a session that downloads nothing (no catalogue server) never pays for them.
void DesktopHttp::Start() {
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!started) engine::Log().error("http: libcurl did not start; every download will fail");
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { Run(); });
}

DesktopHttp::~DesktopHttp() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (multi_) curl_multi_wakeup(Multi(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

void DesktopHttp::Send(std::int64_t handle, const HttpRequest& request) {
    {
        std::lock_guard lock(mutex_);
        queued_.push_back({handle, request});
    }
    std::call_once(started_, [this] { Start(); });
    if (multi_) curl_multi_wakeup(Multi(multi_));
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
            t->easy = multi_ ? curl_easy_init() : nullptr;
            if (!t->easy) {
                AnswerFailed(job.handle, HttpFailure::Failed);
                continue;
            }
            CURL* e = t->easy;
            curl_easy_setopt(e, CURLOPT_URL, job.request.url.c_str());
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(kMostRedirects));
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(job.request.timeoutSeconds * 1000));
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.request.mostBytes));
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
            curl_multi_add_handle(Multi(multi_), e);
            running[e] = std::move(t);
        }
        if (!multi_) continue;
        int active = 0;
        curl_multi_perform(Multi(multi_), &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto found = running.find(message->easy_handle);
            if (found == running.end()) continue;
            Transfer& t = *found->second;
            CURLcode code = message->data.result;
            if (code == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
                AnswerBody(t.handle, t.body);
                AnswerDone(t.handle, static_cast<int>(status));
            } else {
                HttpFailure failure = FailureOf(code, t);
                engine::Log().info("http: request {} failed ({}): {}", t.handle, FailureName(failure),
                                   t.error[0] ? t.error : curl_easy_strerror(code));
                AnswerFailed(t.handle, failure);
            }
            curl_multi_remove_handle(Multi(multi_), t.easy);
            curl_easy_cleanup(t.easy);
            running.erase(found);
        }
        curl_multi_poll(Multi(multi_), nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, t] : running) {
        curl_multi_remove_handle(Multi(multi_), easy);
        curl_easy_cleanup(easy);
    }
}

}  // namespace platform
