// The mobile services the game reaches outside the engine, each in its own folder with an
// interface, a desktop stand-in a player can see and a scripted one for tests and replays.
// Services are engine systems that the application installs before the scene is built; their
// answers reach the game on the main loop through the mailbox.
#pragma once

#include "platform/core/Answer.h"   // Answer: what a service tells the game, as plain data
#include "platform/core/Event.h"    // Event: handlers registered the way the SDKs take them
#include "platform/core/Mailbox.h"  // Mailbox: answers delivered between frames; recording, replay
#include "platform/core/Overlay.h"  // Overlay, OverlayLayer: the stand-ins' windows and their input
#include "platform/core/OverlayText.h"  // TextPictures, DrawCard: what the stand-ins' windows draw with
#include "platform/core/Service.h"  // Service: the base of every service

// The services, each with Desktop* and Scripted* implementations beside its interface:
//   platform/ads/Ads.h                         banner, interstitial, rewarded video, social activation
//   platform/games/GamesService.h              sign-in, leaderboard, achievements and their screens
//   platform/popups/Popups.h                   the rate dialog and toasts
//   platform/notifications/Notifications.h     local reminders
//   platform/share/Share.h                     sharing a caption, a message and a picture; screen capture
//   platform/url/UrlOpener.h                   opening http, https and store addresses
//   platform/net/Http.h                        HTTP downloads (http and https only), answered between frames
//   platform/net/NetworkTime.h                 the current time from a time server, off the main loop
