// The URL opener for tests and replays: checks addresses by the same rules as the desktop one
// and notes what it would have opened, opening nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "platform/url/UrlOpener.h"

namespace platform {

class ScriptedUrlOpener final : public UrlOpener {
public:
    explicit ScriptedUrlOpener(engine::Engine& /*engine*/, std::string storePageTemplate = {})
        : storePage(std::move(storePageTemplate)) {}

    UrlFailure Open(std::string_view address) override {
        requested.emplace_back(address);
        UrlTarget target = ResolveAddress(address, storePage);
        if (target.failure == UrlFailure::None) opened.push_back(target.address);
        return target.failure;
    }

    std::string storePage;                 // as DesktopUrlOpenerConfig::storePage
    std::vector<std::string> requested;    // every address asked for
    std::vector<std::string> opened;       // what the desktop would have opened
};

}  // namespace platform
