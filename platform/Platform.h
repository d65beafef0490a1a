// The mobile services the game reaches outside the engine, each in its own folder with an
// interface, a desktop stand-in a player can see and a scripted one for tests and replays.
// Services are engine systems that the application installs before the scene is built; their
// answers reach the game on the main loop through the mailbox.
#pragma once

#include "platform/core/Answer.h"   // Answer: what a service tells the game, as plain data
#include "platform/core/Event.h"    // Event: handlers registered the way the SDKs take them
#include "platform/core/Mailbox.h"  // Mailbox: answers delivered between frames; recording, replay
#include "platform/core/Overlay.h"  // Overlay, OverlayLayer: the stand-ins' windows and their input
#include "platform/core/Service.h"  // Service: the base of every service
