/*
 * Chains two waits into one blink of the panel, then closes the screen through the usual Hide. A
 * small helper beside it keeps a button enabled.
 */
#include "game/screens/FadeCanvas.h"

#include "engine/ui/UI.h"
#include "game/screens/FadeControl.h"

namespace flonkit {

void FadeCanvas::Blink(float delaySeconds, float fadeInTime, float fadeOutDelay, float fadeOutTime) {
    StartRoutine(BlinkRoutine(delaySeconds, fadeInTime, fadeOutDelay, fadeOutTime));
}

engine::Routine FadeCanvas::BlinkRoutine(float delaySeconds, float fadeInTime, float fadeOutDelay,
                                         float fadeOutTime) {
    co_await engine::WaitForSeconds(delaySeconds);
    if (darkPanelFade) darkPanelFade->FadeIn(fadeInTime);
    // Counted from the start of the fade-in: Blink(0.5, 1, 2, 1) fades in at 0.5 s and starts
    // fading out at 3.5 s.
    StartRoutine(FadeOutLater(fadeInTime + fadeOutDelay, fadeOutTime));
}

engine::Routine FadeCanvas::FadeOutLater(float seconds, float fadeOutTime) {
    co_await engine::WaitForSeconds(seconds);
    if (darkPanelFade) darkPanelFade->FadeOut(fadeOutTime);
    Hide();
}

void ButtonActivateFix::Awake() { button = Object().GetComponent<engine::UiButton>(); }

void ButtonActivateFix::Update() {
    if (button && !button->Enabled()) button->SetEnabled(true);
}

}  // namespace flonkit
