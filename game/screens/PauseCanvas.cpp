/*
 * Carries out the three choices of the pause screen. Each click handler calls PauseToggle before
 * its own work and Close last. PauseToggle flips the time state, so a handler must call it exactly
 * once: a second call would stop the run again.
 */
#include "game/screens/PauseCanvas.h"

#include "engine/scene/GameObject.h"
#include "game/core/GameManager.h"
#include "game/screens/FadeControl.h"
#include "game/services/SoundManager.h"

namespace flonkit {

void PauseCanvas::Show() {
    Object().SetActive(true);
    darkPanelFade->FadeNow();
    BaseCanvas::Show();
}

void PauseCanvas::Close() {
    darkPanelFade->FadeOutNow();
    Hide();
    GameManager::Current->soundManager->Play_Sound("butonClick", 0.4f);
}

void PauseCanvas::Resume_Click() {
    GameManager::Current->PauseToggle();
    Close();
}

void PauseCanvas::Home_Click() {
    GameManager& gm = *GameManager::Current;
    gm.PauseToggle();  // the cancel's wait runs in game time
    gm.GameCancel();
    Close();
}

void PauseCanvas::RePlay_Click() {
    GameManager& gm = *GameManager::Current;
    gm.PauseToggle();
    gm.Replay();
    Close();
}

}  // namespace flonkit
