// The base of every mobile service. A service is an engine system (it lives as long as the
// engine, is installed by the application before the scene is built, and is found by the
// game's managers as `engine.GetSystem<platform::Ads>()`). It listens to its own answers on
// the mailbox, so an implementation answers from any thread through Answer() and the
// interface turns each answer into its events on the main loop, between frames.
//
// Each service follows one pattern (platform/ads is the one to copy):
//   Ads.h           a manual, `enum class AdsFailure`, the interface: requests the game makes
//                   (virtual, made by the implementations) and events the game registers with
//                   (raised only from Receive, that is from answers)
//   DesktopAds.*    what a player sees on the desktop, drawn in the game's window
//   ScriptedAds.h   for tests and replays: notes every request and answers only when told
// Requests carry nothing an implementation chooses (handles are counted by the interface), so
// a replay that delivers recorded answers to a scripted service drives the game exactly as
// the desktop service did.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/System.h"
#include "platform/core/Answer.h"
#include "platform/core/Mailbox.h"

namespace platform {

class Service : public engine::System {
public:
    Service(engine::Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {
        Mailbox::Of(engine_).Listen(name_, [this](const platform::Answer& a) { Receive(a); });
    }
    ~Service() override { Mailbox::Of(engine_).StopListening(name_); }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    const std::string& Name() const { return name_; }
    engine::Engine& GetEngine() { return engine_; }

protected:
    // From any thread; reaches Receive at the start of the next frame (or is replaced by the
    // recorded answer in a replay).
    void Answer(std::string event, std::int64_t number = 0, std::string text = {}) {
        Mailbox::Of(engine_).Post({name_, std::move(event), number, std::move(text)});
    }
    // Main loop: raise the events this answer stands for.
    virtual void Receive(const platform::Answer& answer) = 0;

private:
    engine::Engine& engine_;
    std::string name_;
};

}  // namespace platform
