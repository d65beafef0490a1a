// Test behaviours that write every callback they receive into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace testing_support {

using Journal = std::vector<std::string>;

class Recorder : public engine::Behaviour {
public:
    explicit Recorder(Journal* journal, std::string label = "") : journal_(journal), label_(std::move(label)) {}
    Recorder(const Recorder&) = default;

    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    void FixedUpdate() override { Note("fixed"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }

    void Note(const std::string& what) { journal_->push_back(Label() + what); }
    std::string Label() const { return (label_.empty() ? Object().Name() : label_) + ":"; }

private:
    Journal* journal_;
    std::string label_;
};

}  // namespace testing_support
