/*
 * Holds two separate behaviours. Leaf rocks a water lily, dips it while the player is on it, gives
 * up its flower once and removes the whole object when a moving wave reaches it. BubbleManager
 * lifts a body slowly during a run, lets MoveDown push it back, and ends the run when it hits a
 * spike; MoveDown and FixedUpdate share skipMovement so that only one of them moves the body in a
 * step.
 */
#include "game/course/Water.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "game/core/GameManager.h"
#include "game/screens/Tutorial.h"

namespace flonkit {

void Leaf::Awake() {
    leafObject = &Object().Require("WaterLilyObject");
    leaf = &leafObject->Require("WaterLily");
    flower = &leaf->Require("Flower");
    flowerCollectParticle = &leaf->Require("PFX_ItemCollect").RequireComponent<engine::ParticleSystem>();
    tut = &Object().Require("TutorialQuad").RequireComponent<Tutorial>();
    engine::Random& random = GetEngine().GetRandom();
    // A random turn and a random starting lean keep neighbouring leaves from looking alike and
    // rocking in step.
    leaf->GetTransform().SetLocalRotation(
        engine::Quaternion::Euler(0, -180, static_cast<float>(random.Range(0, 359))));
    floatingRotation = random.Range(-floatingRotationLimit, floatingRotationLimit);
    floatingRotationSide = 1;
}

void Leaf::FixedUpdate() {
    if (!GameManager::Current || !GameManager::Current->IsGraphicsHD()) return;
    float dt = GetEngine().GetTime().DeltaTime();
    // The lean closes in on the limit ever more slowly without reaching it, so the side changes
    // one degree short of it.
    floatingRotation = engine::Lerp(floatingRotation, floatingRotationLimit * floatingRotationSide, 0.5f * dt);
    // The lean is added to a base of 90 degrees about x, with half of it about z: a lean of 4
    // gives 94 and 2.
    leafObject->GetTransform().SetRotation(engine::Quaternion::Euler(floatingRotation + 90, 0, floatingRotation * 0.5f));
    if (std::fabs(floatingRotation) > floatingRotationLimit - 1) floatingRotationSide = -floatingRotationSide;
}

void Leaf::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& o = other.Object();
    if (o.CompareTag("Player")) {
        engine::Transform& t = leafObject->GetTransform();
        engine::Vector3 p = t.Position();
        t.SetPosition({p.x, -0.3f, p.z});  // the leaf dips under the ball
        // The active flower marks that it has not been taken, so a second touch only dips the
        // leaf. Without HD graphics the flower vanishes without the effect.
        if (flower->ActiveSelf()) {
            flower->SetActive(false);
            if (GameManager::Current->IsGraphicsHD()) flowerCollectParticle->Play();
        }
    } else if (o.Name().find("MovingWaveCollider") != std::string::npos) {
        // The name is searched for as a part, so a collider whose name carries a prefix or suffix
        // also counts.
        GetScene().Destroy(Object());
    }
}

void Leaf::OnTriggerExit(engine::Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    engine::Transform& t = leafObject->GetTransform();
    engine::Vector3 p = t.Position();
    t.SetPosition({p.x, 0, p.z});
}

void BubbleManager::Awake() {
    // Both text objects are dereferenced at once, so they must be set before this runs.
    questionTextMesh = &questionTextObject->RequireComponent<engine::TextMesh>();
    questionTextShadowMesh = &questionTextShadowObject->RequireComponent<engine::TextMesh>();
    speed = 0.1f;
    rb = &Object().RequireComponent<engine::Rigidbody>();
    bubbleLifeTime = 0;
}

void BubbleManager::RemapReferences(const engine::CloneMap& map) {
    // A clone has to point at its own splash and text objects, not at those of the object it was
    // cloned from.
    splashParticle = map.Remap(splashParticle);
    questionTextObject = map.Remap(questionTextObject);
    questionTextShadowObject = map.Remap(questionTextShadowObject);
}

void BubbleManager::FixedUpdate() {
    // Leaving early also keeps skipMovement set, so a push made outside a run still suppresses the
    // first rise of the next one.
    if (!GameManager::Current || !GameManager::Current->play || bubbleSplashed) return;
    if (!skipMovement)
        rb->MovePosition(rb->Position() + engine::Vector3{0, 1, 0} * GetEngine().GetTime().DeltaTime() * speed);
    // The flag covers a single step; rising resumes at the next at 0.1 units a second, so one push
    // of 0.1 undoes about a second of it.
    skipMovement = false;
}

void BubbleManager::MoveDown() {
    // The push lands at the next step; one that would go below -0.85 stops there at once.
    engine::Vector3 target = rb->Position() + engine::Vector3{0, -0.1f, 0};
    // From -0.7 the target is -0.8 and is moved to normally; from -0.8 it would be -0.9, so the
    // body is placed at -0.85.
    if (target.y < -0.85f) {
        rb->SetPosition({target.x, -0.85f, target.z});
    } else {
        rb->MovePosition(target);
    }
    skipMovement = true;
}

void BubbleManager::OnCollisionEnter(const engine::Collision& collision) {
    if (!GameManager::Current || !GameManager::Current->play || bubbleSplashed) return;
    engine::Log().debug("bubble touched \"{}\"", collision.gameObject->Tag());
    if (collision.gameObject->CompareTag("spike")) GameManager::Current->GameOver();
}

}  // namespace flonkit
