// What a mobile service tells the game, in one plain record for every service: which service,
// which event, a number (a request's handle, a status, an amount) and a text (a message, a
// result's name). Being plain data, answers go into recordings with the frame they were
// delivered in, and a replay hands them back in place of the services.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct Answer {
    std::string service;      // "ads", "games", "popups", "notifications", "share", "net"
    std::string event;        // what happened, e.g. "interstitial.loaded"
    std::int64_t number = 0;  // the handle of the request answered, or the event's figure
    std::string text;         // anything else the event carries

    bool operator==(const Answer&) const = default;
};

}  // namespace platform
