#include "platform/net/Http.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/log/Log.h"

namespace platform {
namespace {

constexpr std::size_t kLongestAddress = 2048;

constexpr std::pair<HttpFailure, const char*> kNames[] = {
    {HttpFailure::None, "none"},
    {HttpFailure::NotAllowed, "not-allowed"},
    {HttpFailure::CannotConnect, "cannot-connect"},
    {HttpFailure::TimedOut, "timed-out"},
    {HttpFailure::TooLarge, "too-large"},
    {HttpFailure::TooManyRedirects, "too-many-redirects"},
    {HttpFailure::Tls, "tls"},
    {HttpFailure::Failed, "failed"},
    {HttpFailure::Unavailable, "unavailable"},
};

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

const char* FailureName(HttpFailure failure) {
    for (auto [kind, name] : kNames)
        if (kind == failure) return name;
    return "failed";
}

std::optional<HttpFailure> ParseHttpFailure(std::string_view name) {
    for (auto [kind, known] : kNames)
        if (name == known) return kind;
    return std::nullopt;
}

bool IsHttpAddress(std::string_view url) {
    if (url.size() > kLongestAddress) return false;
    std::size_t rest = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
    if (rest == 0 || rest == url.size()) return false;
    char first = url[rest];
    if (first == '/' || first == '?' || first == '#' || first == ':' || first == '@') return false;
    return std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

std::int64_t Http::Get(HttpRequest request) {
    std::int64_t handle = ++count_;
    Pending& pending = requests_[handle];
    pending.mostBytes = request.mostBytes;
    if (!IsHttpAddress(request.url)) {
        engine::Log().warn("http: refused {:.80}: not an http or https address", request.url);
        pending.done = true;
        pending.reply.failure = HttpFailure::NotAllowed;
        return handle;
    }
    Send(handle, request);
    return handle;
}

const HttpReply* Http::Reply(std::int64_t handle) const {
    auto found = requests_.find(handle);
    return found != requests_.end() && found->second.done ? &found->second.reply : nullptr;
}

void Http::AnswerBody(std::int64_t handle, std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += kChunkBytes)
        Answer(kChunk, handle, std::string(bytes.substr(at, kChunkBytes)));
}

void Http::Receive(const platform::Answer& answer) {
    auto found = requests_.find(answer.number);
    if (found == requests_.end() || found->second.done) return;  // forgotten, answered, or never asked
    Pending& p = found->second;
    HttpReply& reply = p.reply;
    auto fail = [&](HttpFailure failure) {
        reply = HttpReply{.failure = failure};
        p.done = true;
    };
    if (answer.event == kChunk) {
        if (reply.body.size() + answer.text.size() > p.mostBytes)
            fail(HttpFailure::TooLarge);
        else
            reply.body += answer.text;
    } else if (answer.event == kDone) {
        int status = 0;
        auto [end, error] = std::from_chars(answer.text.data(), answer.text.data() + answer.text.size(), status);
        if (error != std::errc{} || end != answer.text.data() + answer.text.size() || status < 100 || status > 599)
            return fail(HttpFailure::Failed);
        reply.status = status;
        p.done = true;
    } else if (answer.event == kFailed) {
        fail(ParseHttpFailure(answer.text).value_or(HttpFailure::Failed));
        if (reply.failure == HttpFailure::None) reply.failure = HttpFailure::Failed;
    }
}

}  // namespace platform
