// The screens: the framework every screen is built on and the eight screens the canvas
// manager holds.
#pragma once

#include "game/screens/AndroidQuit.h"    // AndroidQuit: the back key pressed twice quits
#include "game/screens/BaseCanvas.h"     // BaseCanvas: Show, Hide, input switching, the one-second close
#include "game/screens/CanvasManager.h"  // CanvasManager: the eight screens, by field and by name
#include "game/screens/FadeCanvas.h"     // FadeCanvas (a blinking panel), ButtonActivateFix
#include "game/screens/FadeControl.h"    // FadeControl: the dark panel's per-frame fader
#include "game/screens/GameOverCanvas.h"
#include "game/screens/GiftCanvas.h"     // GiftCanvas: the gift box at growing intervals, on network time
#include "game/screens/GiftPiece.h"      // GiftPiece: a half of the box as it is thrown
#include "game/screens/HomeCanvas.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/MoreGamesCanvas.h"
#include "game/screens/OptionsCanvas.h"
#include "game/screens/PauseCanvas.h"
#include "game/screens/ShopCanvas.h"
#include "game/screens/Tutorial.h"       // Tutorial: the tapping hand, on the in-game screen and at the leaves
