// The web build's HTTP, until it downloads through the browser's fetch: libcurl cannot run in a
// browser, so every request is answered Unavailable at the start of the next frame, and the
// catalogue and icons show what they show without a server.
#include "platform/net/DesktopHttp.h"

// The fields of libcurl's worker have no use here.
#pragma clang diagnostic ignored "-Wunused-private-field"

namespace platform {

DesktopHttp::DesktopHttp(engine::Engine& engine) : Http(engine) {}

DesktopHttp::~DesktopHttp() = default;

void DesktopHttp::Send(std::int64_t handle, const HttpRequest&) { AnswerFailed(handle, HttpFailure::Unavailable); }

void DesktopHttp::Run() {}

}  // namespace platform
