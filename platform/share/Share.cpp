#include "platform/share/Share.h"

#include <array>
#include <utility>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"

namespace platform {
namespace {

constexpr std::array<std::pair<ShareFailure, const char*>, 7> kFailures{{
    {ShareFailure::None, "none"},
    {ShareFailure::NoImage, "no picture to share"},
    {ShareFailure::NoFolder, "no folder to share into"},
    {ShareFailure::NotWritable, "the folder cannot be written"},
    {ShareFailure::DiskFull, "no room left"},
    {ShareFailure::TooManyWaiting, "too many shares waiting"},
    {ShareFailure::NoPage, "no page to download the picture from"},
}};

}  // namespace

const char* FailureName(ShareFailure failure) {
    for (auto [f, name] : kFailures)
        if (f == failure) return name;
    return "?";
}

std::optional<ShareFailure> ParseShareFailure(std::string_view name) {
    for (auto [f, n] : kFailures)
        if (name == n) return f;
    return std::nullopt;
}

engine::Image CaptureScreen(engine::Engine& engine) {
    engine::Renderer* renderer = engine.GetSystem<engine::Renderer>();
    // Headless, the renderer would give a plain sheet of the sky's colour.
    if (!renderer || !renderer->Presents()) return {};
    return renderer->CaptureScreen();
}

void NativeShare::Receive(const platform::Answer& answer) {
    if (answer.event == kDone) {
        engine::Log().debug("share: {} shared as {}", answer.number, answer.text);
        onShareFinished.Raise(answer.number, ShareFailure::None);
        return;
    }
    if (answer.event != kFailed) {
        engine::Log().debug("share: unknown answer {}", answer.event);
        return;
    }
    std::optional<ShareFailure> failure = ParseShareFailure(answer.text);
    if (!failure || *failure == ShareFailure::None) {
        engine::Log().warn("share: {} failed with '{}', which is no failure", answer.number, answer.text);
        return;
    }
    engine::Log().debug("share: {} failed: {}", answer.number, answer.text);
    onShareFinished.Raise(answer.number, *failure);
}

}  // namespace platform
