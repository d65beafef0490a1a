// The web build's share: the page downloads the picture (a PNG Blob and a click on an
// <a download> link, named as the desktop names its files) and puts the message on the
// clipboard (navigator.clipboard.writeText). The picture is encoded by the service's worker, so
// the frame pays nothing for it; the download and the clipboard are the page's, on the main
// loop. A browser may refuse the clipboard (no press of the player's just before, no permission,
// a page not in focus): the share still answers done, with the refusal in its text, in the log and
// in its toast. The answer waits for the clipboard's verdict, which comes a frame or so later.
// Without a page (node, as the tests run it) a share is refused with NoPage; without a
// clipboard the message is not copied and the picture still downloads.
#include "platform/share/DesktopShare.h"

#include <emscripten.h>

#include <map>

#include "engine/log/Log.h"
#include "engine/render/ImageIO.h"
#include "platform/popups/Popups.h"

// The desktop's folder and the names taken in it have no use here.
#pragma clang diagnostic ignored "-Wunused-private-field"

namespace platform {
namespace {

// The services alive, each with a number of its own (a clipboard verdict finds its service by
// both), and the clipboard verdicts waited for. Main loop only.
std::map<const DesktopShare*, std::uint64_t> live;
std::uint64_t made = 0;

struct Copying {
    const DesktopShare* share;
    std::uint64_t serial;
    std::int64_t handle;
    std::string name;  // the downloaded picture's
    bool settled = false;
    bool copied = false;
    std::string why;  // why it was not
};
std::map<int, Copying> copying;
int copies = 0;

// clang-format off
// 1 when the page was handed the picture to download, 0 without a page, -1 when it refused.
EM_JS(int, flonkit_share_download, (const unsigned char* png, int size, const char* nameText), {
  if (typeof document !== "object" || !document || typeof Blob !== "function" || typeof URL !== "function" ||
      typeof URL.createObjectURL !== "function")
    return 0;
  try {
    var blob = new Blob([HEAPU8.slice(png, png + size)], { type: "image/png" });
    var address = URL.createObjectURL(blob);
    var link = document.createElement("a");
    link.href = address;
    link.download = UTF8ToString(nameText);
    link.style.display = "none";
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    // The download has its bytes once it started; the address is let go of a little later.
    setTimeout(function() { URL.revokeObjectURL(address); }, 10000);
    return 1;
  } catch (e) {
    return -1;
  }
});

// Asks for the message to go on the clipboard; the verdict comes through flonkit_share_copied,
// at once when the page has no clipboard.
EM_JS(void, flonkit_share_copy, (int token, const char* messageText), {
  function settle(copied, why) {
    var bytes = new TextEncoder().encode(String(why));
    var at = _flonkit_share_room(token, bytes.length);
    if (at) HEAPU8.set(bytes, at);
    _flonkit_share_copied(token, copied ? 1 : 0);
  }
  var clipboard = typeof navigator === "object" && navigator ? navigator.clipboard : null;
  if (!clipboard || typeof clipboard.writeText !== "function") return settle(false, "the page has no clipboard");
  var message = UTF8ToString(messageText);
  try {
    Promise.resolve(clipboard.writeText(message)).then(function() { settle(true, ""); },
                                                       function(e) { settle(false, "refused: " + e); });
  } catch (e) {
    settle(false, "refused: " + e);
  }
});
// clang-format on

std::string FailureToast(ShareFailure failure) {
    if (failure == ShareFailure::NoPage) return "Could not share: there is no page to download the picture from";
    return "Could not share: the picture could not be made";
}

}  // namespace

DesktopShare::DesktopShare(engine::Engine& engine, DesktopShareConfig config)
    : NativeShare(engine), config_(std::move(config)) {
    live[this] = ++made;
}

DesktopShare::~DesktopShare() {
    live.erase(this);
    StopWorker();
}

// Its shares are downloads: there is always somewhere for them to go.
bool DesktopShare::HasFolder() const { return true; }

void DesktopShare::BeginFrame() {
    Popups* popups = GetEngine().GetSystem<Popups>();
    for (Written& w : TakeWritten()) {
        int downloaded = w.failure == ShareFailure::None
                             ? flonkit_share_download(w.png.data(), static_cast<int>(w.png.size()), w.detail.c_str())
                             : 0;
        if (w.failure == ShareFailure::None && downloaded != 1) {
            w.failure = ShareFailure::NoPage;
            w.detail = downloaded == 0 ? "there is no page to download it from" : "the page refused the download";
        }
        if (w.failure != ShareFailure::None) {
            engine::Log().warn("share: {} failed: {} ({})", w.handle, FailureName(w.failure), w.detail);
            AnswerFailed(w.handle, w.failure);
            if (popups) popups->ShowToast(FailureToast(w.failure));
            continue;
        }
        engine::Log().info("share: {} downloaded as {}", w.handle, w.detail);
        int token = ++copies;
        copying[token] = {this, live[this], w.handle, w.detail};
        flonkit_share_copy(token, w.message.c_str());
    }
    // The clipboard's verdicts that came since the last frame.
    for (auto it = copying.begin(); it != copying.end();) {
        Copying& c = it->second;
        auto owner = live.find(c.share);
        if (owner == live.end() || owner->second != c.serial) {
            it = copying.erase(it);  // its service is gone
            continue;
        }
        if (c.share != this || !c.settled) {
            ++it;
            continue;
        }
        if (c.copied) {
            AnswerShared(c.handle, c.name + "; the message is on the clipboard");
            if (popups) popups->ShowToast("Picture downloaded; the message is on the clipboard");
        } else {
            engine::Log().warn("share: the message could not be put on the clipboard ({})", c.why);
            AnswerShared(c.handle, c.name + "; the message was not copied (" + c.why + ")");
            if (popups) popups->ShowToast("Picture downloaded; the message could not be copied");
        }
        it = copying.erase(it);
    }
}

// The picture and its name; the page downloads it on the main loop.
DesktopShare::Written DesktopShare::Write(const Job& job) {
    Written written{job.handle, ShareFailure::None, FileStem(job.utc, ++count_) + ".png", {}, job.item.message, {}};
    written.png = engine::EncodePng(job.item.image);
    if (written.png.empty()) {
        written.failure = ShareFailure::NoImage;
        written.detail = "the picture could not be encoded";
    }
    return written;
}

}  // namespace platform

// The page's way back with the clipboard's verdict, on the main loop.
extern "C" {

EMSCRIPTEN_KEEPALIVE char* flonkit_share_room(int token, int size) {
    auto found = platform::copying.find(token);
    if (found == platform::copying.end() || size <= 0) return nullptr;
    found->second.why.assign(static_cast<std::size_t>(size), '\0');
    return found->second.why.data();
}

EMSCRIPTEN_KEEPALIVE void flonkit_share_copied(int token, int copied) {
    auto found = platform::copying.find(token);
    if (found == platform::copying.end()) return;
    found->second.settled = true;
    found->second.copied = copied != 0;
}

}  // extern "C"
