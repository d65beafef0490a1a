// The base of every screen: opening and closing it, switching which screens take taps, and
// the one-second close. A screen's object is its root: a UI screen whose input receiver routes
// taps to its buttons. While the object is inactive the screen is neither drawn nor given
// frames, and the routines started on it end.
//
// A screen is closed (object off), open (object on, taking taps) or closing (exit animations
// playing, switched off 1 s of game time after Hide, at the end of that frame). Show on a
// closing screen opens it again but the switch-off still happens. A closing screen ignores
// clicks: its handlers are not safe to run twice (a second Resume or Play would run on a
// screen that has already done its work), so buttons bound with OnClick do nothing then, and
// its taps pass through to the screens below it (the home screen a game over goes back to).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class UiButton;
class UiInputReceiver;
}  // namespace engine

namespace flonkit {

class BaseCanvas : public engine::Behaviour {
public:
    BaseCanvas() = default;
    BaseCanvas(const BaseCanvas& other) = default;

    // Screens whose input receivers are off while this one is open (scene data).
    std::vector<BaseCanvas*> m_CanvasesToDeactivated;
    // Closing this screen switches the listed screens' receivers back on.
    bool m_ReactivateCanvasesWhenFinished = true;

    // Activates the object, then Open().
    virtual void Show();
    // Exit animations, then DeActivate(1).
    virtual void Hide();
    virtual std::string ClassName() const = 0;

    // Listed screens' receivers off, own receiver on, entrance animations.
    void Open();
    // Waits, then Open() (the object is not activated here).
    engine::Routine ShowWithDelay(float seconds);
    // Waits, then Hide().
    engine::Routine HideWithDelay(float seconds);
    // Exit animations and the object off at once; no receiver is touched.
    void HideNow();
    // Waits, then the end of that frame; own receiver off, listed receivers on (if asked),
    // object off.
    engine::Routine DeActivate(float seconds);

    // The receiver on the screen's object; nullptr when it has none.
    engine::UiInputReceiver* InputReceiver() const;
    bool ReceivesInput() const;
    void SetReceivesInput(bool on);
    bool IsOpen() const;     // active and not closing
    bool IsClosing() const { return closing_; }

    // Binds a button of this screen to a handler that runs only while the screen is not
    // closing. The handler must not outlive the screen (both live as long as the scene).
    void OnClick(engine::UiButton& button, std::function<void()> handler);

    void Awake() override;

private:
    void PlayAnimations(bool entrance);
    // The root's element group stops (or lets through) the taps that land on the screen.
    void SetBlocksTaps(bool on);

    bool closing_ = false;
};

}  // namespace flonkit
