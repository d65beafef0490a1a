// Screen roots. A UiScreen object is laid out over the whole window and drawn in sort order;
// its UiInputReceiver routes taps to its controls. A screen whose receiver is switched off
// (or missing) stays visible and lets taps pass to the screens below it.
// Screens are not nested: a UiScreen below another screen's root is an ordinary element.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

// The switch that makes a screen take taps; enable or disable it with SetEnabled.
class UiInputReceiver final : public Component {
public:
    UiInputReceiver() = default;
    UiInputReceiver(const UiInputReceiver&) = default;
};

class UiScreen final : public Component {
public:
    explicit UiScreen(int order = 0) : sortOrder(order) {}
    UiScreen(const UiScreen& o) : Component(o), sortOrder(o.sortOrder) {}

    // Higher draws later (on top) and is hit first; ties go by scene order.
    int sortOrder = 0;

    // The receiver on the screen's object, or nullptr.
    UiInputReceiver* Receiver() const;
    // Has an enabled receiver: the screen takes taps while it is active.
    bool ReceivesInput() const;
    // Switches the receiver; a screen without one gets one when switched on.
    void SetReceivesInput(bool on);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
