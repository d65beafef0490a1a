/*
 * Drives a screen through open, closing and closed. Show switches the object on and goes through
 * Open, while Hide only starts the exit and leaves the final switch-off to DeActivate, a routine
 * on the screen's own object. The closing_ flag links the two: Hide sets it, and DeActivate or
 * HideNow clears it and restores the tap blocking.
 */
#include "game/screens/BaseCanvas.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Weak.h"
#include "engine/ui/UI.h"

namespace flonkit {

void BaseCanvas::Awake() {
    if (!Enabled()) return;
    engine::UiSystem& ui = GetEngine().SystemOf<engine::UiSystem>();
    ui.SetAnimationSpeed(4);
    ui.SetAutoAnimation(false);
}

engine::UiInputReceiver* BaseCanvas::InputReceiver() const { return Object().GetComponent<engine::UiInputReceiver>(); }

bool BaseCanvas::ReceivesInput() const {
    engine::UiInputReceiver* receiver = InputReceiver();
    return receiver && receiver->Enabled();
}

void BaseCanvas::SetReceivesInput(bool on) {
    // A UiScreen on the object takes the switch first; the receiver is set directly only when
    // there is none.
    if (auto* screen = Object().GetComponent<engine::UiScreen>()) {
        screen->SetReceivesInput(on);
    } else if (engine::UiInputReceiver* receiver = InputReceiver()) {
        receiver->SetEnabled(on);
    }
}

bool BaseCanvas::IsOpen() const { return Object().ActiveInHierarchy() && !closing_; }

void BaseCanvas::SetBlocksTaps(bool on) {
    if (auto* group = Object().GetComponent<engine::UiGroup>()) group->blocksRaycasts = on;
}

void BaseCanvas::PlayAnimations(bool entrance) {
    engine::UiSystem& ui = GetEngine().SystemOf<engine::UiSystem>();
    if (entrance) {
        ui.PlayEntrance(Object());
    } else {
        ui.PlayExit(Object());
    }
}

void BaseCanvas::Show() {
    Object().SetActive(true);
    Open();
}

void BaseCanvas::Open() {
    try {
        // The others go off before this one goes on, so a screen that lists itself still ends up
        // taking input.
        for (BaseCanvas* other : m_CanvasesToDeactivated)
            if (other) other->SetReceivesInput(false);
        SetReceivesInput(true);
        // Reopened during its exit, the screen keeps letting taps through, because closing_ stays
        // set until DeActivate runs.
        if (!closing_) SetBlocksTaps(true);
        PlayAnimations(true);
    } catch (const std::exception& e) {
        engine::Log().error("{}: {}", ClassName(), e.what());
    }
}

engine::Routine BaseCanvas::ShowWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    Open();
}

void BaseCanvas::Hide() {
    try {
        PlayAnimations(false);
        closing_ = true;
        // Its clicks do nothing now, so its taps go to the screen it uncovers.
        SetBlocksTaps(false);
        StartRoutine(DeActivate(1.0f));
    } catch (const std::exception& e) {
        engine::Log().error("{}: {}", ClassName(), e.what());
    }
}

engine::Routine BaseCanvas::HideWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    Hide();
}

void BaseCanvas::HideNow() {
    PlayAnimations(false);
    // Switching the object off ends a DeActivate still waiting from an earlier Hide, so its
    // clean-up is done here. Left set, closing_ would make the buttons ignore clicks after the
    // next Show.
    closing_ = false;
    SetBlocksTaps(true);
    Object().SetActive(false);
}

engine::Routine BaseCanvas::DeActivate(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    co_await engine::EndOfFrame{};
    try {
        SetReceivesInput(false);
        if (!m_CanvasesToDeactivated.empty() && m_ReactivateCanvasesWhenFinished)
            for (BaseCanvas* other : m_CanvasesToDeactivated)
                if (other) other->SetReceivesInput(true);
        closing_ = false;
        SetBlocksTaps(true);
        Object().SetActive(false);
    } catch (const std::exception& e) {
        engine::Log().error("{}: {}", ClassName(), e.what());
    }
}

void BaseCanvas::OnClick(engine::UiButton& button, std::function<void()> handler) {
    // If the button still holds this listener once the screen is gone, the weak handle gives null
    // and the click is dropped before the handler runs.
    button.AddListener([self = engine::Weak<BaseCanvas>(*this), handler = std::move(handler)] {
        BaseCanvas* canvas = self.Get();
        if (!canvas || canvas->IsClosing()) return;
        handler();
    });
}

}  // namespace flonkit
