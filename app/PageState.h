// What the game's page in the browser reads of the game between frames: which screens are up
// and take input, the run's score, the gems, the frames run, and where a button can be pressed.
// The page and its test wait on these rather than on time; drawing and input stay the window's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/math/Vector.h"

namespace flonkit {

// One line of JSON:
//   {"frames":N,"screens":["HomeCanvas",...],"play":false,"score":0,"gems":12,"best":40,
//    "paused":false,"away":false,"window":["Close"]}
// "screens" lists the screens open and taking taps, in the order CanvasManager holds them;
// "play" is a run in progress, "paused" its time stopped (the pause screen), "away" the game
// in the background, "window" the buttons that can be pressed on a service's window taking all
// input (an advert, the rate dialog; empty when none is up). Before the game's scene exists
// only "frames" is given.
std::string PageState(engine::Engine& engine);

// Where the button `name` of the screen `screen` can be pressed now ("Window/Button" as for
// ButtonCentre), in drawable pixels from the top-left as a page's pointer counts; nullopt when
// the screen is not up, the button is not there or not laid out, or it is still coming in.
// The screen kServiceWindow names the service's window up, and `name` its button's label.
inline constexpr std::string_view kServiceWindow = "ServiceWindow";
std::optional<engine::Vector2> PagePlace(engine::Engine& engine, std::string_view screen, std::string_view name);

}  // namespace flonkit
