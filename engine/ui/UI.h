// The UI toolkit: screens laid out over the window on a reference canvas, element groups,
// images, text labels, buttons and scroll views, hit testing of the primary pointer, and
// the UI animation kit (entrance and exit animations of an element and its descendants).
// It draws through the render module's 2D overlay and knows nothing of the game.
#pragma once

#include "engine/ui/UiAnimation.h"    // UiAnimation, UiMotion, UiMotionStep, UiAnimationPhase
#include "engine/ui/UiBuild.h"        // MakeScreen, MakeElement
#include "engine/ui/UiButton.h"       // UiButton: click listeners, interactable, pressed look
#include "engine/ui/UiGroup.h"        // UiGroup: opacity, interactable, blocksRaycasts
#include "engine/ui/UiImage.h"        // UiImage, UiMaterial
#include "engine/ui/UiParticles.h"    // UiParticles: confetti and sparkles, flying, falling, fading
#include "engine/ui/UiRect.h"         // UiRect, UiRectDef: anchors, pivot, size, position
#include "engine/ui/UiScreen.h"       // UiScreen, UiInputReceiver
#include "engine/ui/UiScrollView.h"   // UiScrollView: drag, wheel, inertia, clamping, clipping
#include "engine/ui/UiSoundController.h" // UiSoundController: the kit's interface sounds and their listener
#include "engine/ui/UiSystem.h"       // UiSystem: scaling, layout, drawing, input, key focus, animation speed
#include "engine/ui/UiText.h"         // UiText: labels rasterised on change
#include "engine/ui/UiTypes.h"        // UiBounds, TextAnchor
