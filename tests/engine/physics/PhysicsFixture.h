// A headless engine with one physics step per frame, and small builders for balls, boxes and a
// behaviour that writes down every physics event it is told.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Simulation.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"

namespace physics_test {

using engine::Collider;
using engine::Collision;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

// Writes "<own object> enter|exit|hit <other object>" for each event.
class Recorder : public engine::Behaviour {
public:
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void OnTriggerEnter(Collider& other) override { Write("enter", other.Object()); }
    void OnTriggerExit(Collider& other) override { Write("exit", other.Object()); }
    void OnCollisionEnter(const Collision& c) override {
        last = c;
        Write("hit", *c.gameObject);
    }
    // Copy of the latest collision only, overwritten by each new hit. The pointers inside it are
    // usable only while the objects they name exist.
    Collision last;

private:
    // Takes both names at the moment of the event, so the log can still be read after either
    // object is destroyed.
    void Write(const char* what, const GameObject& other) {
        log_->push_back(Object().Name() + " " + what + " " + other.Name());
    }
    // Borrowed from the test, so the log has to outlive the events written to it.
    std::vector<std::string>* log_;
};

class PhysicsTest : public ::testing::Test {
protected:
    // Frame and fixed step are equal, so one frame runs one physics step and Steps(50) simulates 1
    // s.
    static engine::SimulationConfig OneStepPerFrame() {
        engine::SimulationConfig config;
        config.frameSeconds = 0.02f;
        config.fixedDeltaTime = 0.02f;
        return config;
    }

    // Declared before scene and world because both are references taken from it, and members
    // initialise in declaration order.
    engine::Simulation sim{OneStepPerFrame()};
    engine::Scene& scene = sim.GetScene();
    engine::PhysicsWorld& world = sim.GetEngine().SystemOf<engine::PhysicsWorld>();
    std::vector<std::string> log;

    // Balls share one name, so a test that reads LogOf("Ball") for several in turn has to clear
    // the log between them.
    GameObject& Ball(Vector3 at, bool kinematic = false, float radius = 0.25f) {
        GameObject& o = scene.CreateObject("Ball");
        o.SetTag("Player");
        o.GetTransform().SetPosition(at);
        auto& rb = o.AddComponent<Rigidbody>();
        rb.SetIsKinematic(kinematic);
        o.AddComponent<engine::SphereCollider>(radius);
        o.AddComponent<Recorder>(&log);
        return o;
    }

    // Adds no Rigidbody, which leaves the box static; a test that wants a kinematic one adds the
    // body itself.
    GameObject& Box(const std::string& name, Vector3 at, Vector3 size, bool trigger) {
        GameObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<engine::BoxCollider>(size).SetIsTrigger(trigger);
        o.AddComponent<Recorder>(&log);
        return o;
    }

    // Only the lines written by one object.
    std::vector<std::string> LogOf(const std::string& name) const {
        // A match must start the line and include the space: for "Ball", "Ball enter Gate" is kept
        // while "Gate enter Ball" is not.
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.rfind(name + " ", 0) == 0) out.push_back(line);
        return out;
    }

    void Steps(int n) { sim.Step(n); }
};

}  // namespace physics_test
