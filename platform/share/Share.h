// The native share service: hands a caption, a message and a picture to whatever the device
// shares with (the share sheet on a phone; on the desktop, a folder the picture and the text
// are written to). And the capture of the screen into a picture to share.
// The game is told nothing back: a share that fails or that the player cancels changes
// nothing in the game. The desktop stand-in (in the web build: a download of the picture and
// the message on the clipboard) still answers how each share went
// ("share.done", "share.failed") for tests and the log; like every answer those are recorded,
// and a replay hands them to the scripted service, where nothing in the game listens.
// Pictures: engine::Image, 8-bit RGBA, top row first. A capture of the screen is opaque (every
// alpha 255): it is the window's 24-bit RGB picture with a constant fourth byte, and the
// desktop writes it as a 24-bit RGB PNG.
// Depends on platform/core, engine/render (the capture, PNG encoding) and, for the desktop
// stand-in's toast, on platform/popups.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "platform/core/Event.h"
#include "platform/core/Service.h"

namespace platform {

enum class ShareFailure {
    None,
    NoImage,         // the picture is empty (nothing was captured: no window) or its pixels do not fit its size
    NoFolder,        // no folder to share into is configured
    NotWritable,     // the folder cannot be made or written into
    DiskFull,        // no room left for the files (a full disk, a quota, a file-size limit)
    TooManyWaiting,  // too many shares still being written; this one is dropped
    NoPage,          // the web build with no page to download the picture from (under node)
};
const char* FailureName(ShareFailure failure);
std::optional<ShareFailure> ParseShareFailure(std::string_view name);

// What is shared. `filter` names the kinds of application offered to receive it; empty
// offers every one that takes such a share.
struct ShareItem {
    std::string caption;
    std::string message;
    engine::Image image;
    std::string filter;
};

// A request as the service took it: its handle (1, 2, 3... in the order of the requests, the
// same in a replay) and why it was refused at once, if it was.
struct ShareRequest {
    std::int64_t handle = 0;
    ShareFailure failure = ShareFailure::None;
};

// The screen as drawn in this frame, for sharing. Call it once the frame is drawn, from an
// end-of-frame routine (`co_await engine::EndOfFrame{}`): earlier, the frame is half made.
// The drawable's width x height, as described above. Empty when nothing is shown (headless,
// no window): a picture of nothing is no screenshot.
engine::Image CaptureScreen(engine::Engine& engine);

class NativeShare : public Service {
public:
    explicit NativeShare(engine::Engine& engine) : Service(engine, "share") {}

    // Main loop. Shares `image` (taken over) with `caption` and `message` (UTF-8); returns at
    // once, the sharing itself goes on in the background.
    ShareRequest Share(std::string caption, std::string message, engine::Image image, std::string filter = {}) {
        ++requests_;
        return {requests_,
                Send(requests_, {std::move(caption), std::move(message), std::move(image), std::move(filter)})};
    }

    // How share `handle` went, at the start of a later frame, when the service says so. For
    // tests and the log: nothing in the game registers with it.
    Event<std::int64_t, ShareFailure> onShareFinished;

protected:
    virtual ShareFailure Send(std::int64_t handle, ShareItem item) = 0;
    // Any thread: share `handle` is done; `where` says where it went.
    void AnswerShared(std::int64_t handle, std::string where) { Answer(kDone, handle, std::move(where)); }
    void AnswerFailed(std::int64_t handle, ShareFailure failure) { Answer(kFailed, handle, FailureName(failure)); }
    void Receive(const platform::Answer& answer) override;

    static constexpr const char* kDone = "share.done";
    static constexpr const char* kFailed = "share.failed";

private:
    std::int64_t requests_ = 0;
};

}  // namespace platform
