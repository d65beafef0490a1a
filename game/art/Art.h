// Everything the game draws and plays, made in code rather than loaded: no asset files.
// The scene assembly takes its meshes, textures, colours and clips from here; nothing in
// this folder knows about scene objects or the game's behaviours. Painting uses the C
// library's maths (std::sin, std::pow...): what is painted never enters the game's state,
// whose maths come from engine::portable so that every build replays alike.
//   BallLayout.h  the ball's texture mapping and where the eyes sit
//   Textures.h    the 21 costume skins, the open eyes, laser/gem/particle/leaf/net/bubble textures
//   Meshes.h      ball, eyes, eyebrows, 15 face parts, hoop and net, laser end, gem, water and
//                 its waves, lily leaf and flower, bubble and spikes
//   Palette.h     the 13 background colours and the course's material colours
//   Sounds.h      the 15 named clips, music included
//   UiArt.h       the screens' icons, medals, badge, hand, costume portraits, title, confetti
//   GiftArt.h     the gift box's lid and base and the eleven gifts
#pragma once

#include "game/art/BallLayout.h"
#include "game/art/GiftArt.h"
#include "game/art/Meshes.h"
#include "game/art/Palette.h"
#include "game/art/Sounds.h"
#include "game/art/Textures.h"
#include "game/art/UiArt.h"
