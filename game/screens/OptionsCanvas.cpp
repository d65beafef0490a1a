/*
 * Shows the sound and tutorial settings as two button pairs and changes them on a click. The
 * settings themselves live in the managers: a click handler changes them there, then
 * RefreshButtons reads them back to paint both pairs. ForceShow differs from Show only in a flag
 * that OK_Click reads to decide what closing does.
 */
#include "game/screens/OptionsCanvas.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/core/GameManager.h"
#include "game/screens/CanvasManager.h"
#include "game/screens/FadeControl.h"
#include "game/screens/HomeCanvas.h"
#include "game/services/SoundManager.h"

namespace flonkit {
namespace {

void Paint(engine::UiButton* button, const engine::TextureRef& sprite) {
    if (auto* image = button->Object().GetComponent<engine::UiImage>()) image->sprite = sprite;
}

// The button of the choice in force green, its partner blue.
void PaintPair(engine::UiButton* chosen, engine::UiButton* other, const engine::TextureRef& green,
               const engine::TextureRef& blue) {
    Paint(chosen, green);
    Paint(other, blue);
}

}  // namespace

void OptionsCanvas::Show() {
    Object().SetActive(true);
    darkPanelFade->FadeIn(0.5f);
    BaseCanvas::Show();
    isForceShow = false;
    RefreshButtons();
}

void OptionsCanvas::ForceShow() {
    Show();
    // Show clears the flag, so it has to be set after that call.
    isForceShow = true;
}

void OptionsCanvas::RefreshButtons() {
    GameManager& gm = *GameManager::Current;
    if (gm.soundManager->isMute()) {
        PaintPair(soundsOffButton, soundsOnButton, greenButtonSprite, blueButtonSprite);
    } else {
        PaintPair(soundsOnButton, soundsOffButton, greenButtonSprite, blueButtonSprite);
    }
    if (gm.IsTutorial()) {
        PaintPair(tutorialOnButton, tutorialOffButton, greenButtonSprite, blueButtonSprite);
    } else {
        PaintPair(tutorialOffButton, tutorialOnButton, greenButtonSprite, blueButtonSprite);
    }
}

void OptionsCanvas::Sound_Click(bool openSounds) {
    SoundManager& sound = *GameManager::Current->soundManager;
    // Comparing with the mute state finds the clicks that change something: on while muted (true,
    // true) or off while audible (false, false) toggles, and the other two combinations leave the
    // sound alone.
    if (openSounds == sound.isMute()) sound.ToggleMute();
    RefreshButtons();
    sound.Play_Sound("butonClick", 0.4f);  // heard only if sound is now on
}

void OptionsCanvas::Tutorial_Click(bool isTutorial) {
    GameManager::Current->SetIsTutorial(isTutorial);
    RefreshButtons();
    GameManager::Current->soundManager->Play_Sound("butonClick", 0.4f);
}

void OptionsCanvas::OK_Click() {
    darkPanelFade->FadeOut(0.5f);
    Hide();
    if (!isForceShow) {
        GameManager::Current->soundManager->Play_Sound("butonClick", 0.4f);
    } else {
        HomeCanvas& home = *GameManager::Current->canvasManager->HomeCanvas;
        // The start routine is run by the home screen, not by this one, which is already closing.
        home.StartRoutine(home.ForceStart(0));
    }
}

}  // namespace flonkit
