/*
 * Runs a hoop from its first step to its removal. The two ScoreTriggers report the ball to their
 * Tile, which recognises a crossing from the order of events, clears the hoop and scores;
 * FixedUpdate then shrinks it and raises killMePlease, which GroundManager waits for. Until then
 * the hoop may move up and down and its rim answers collisions. destroyStarted divides the two
 * phases, and DeathTrigger works apart from them by ending the run.
 */
#include "game/course/Tile.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerManager.h"
#include "game/services/SoundManager.h"

namespace flonkit {
namespace {
constexpr const char* kPlayerTag = "Player";

void LowerAlpha(engine::Material& m, float by) {
    engine::Color c = m.GetColor("_TintColor");
    c.a -= by;
    m.SetColor("_TintColor", c);
}
}  // namespace

void Tile::Awake() {
    laserMesh = &Object().Parent()->Require("Laser");
    auto& laserLine = laserMesh->Require("laser").RequireComponent<engine::LineRenderer>();
    laserMaterial = laserLine.Material();  // this tile's own copy: fading it leaves other lasers alone
    trigger1 = &Object().Require("ScoreTrigger1").RequireComponent<ScoreTrigger>();
    trigger2 = &Object().Require("ScoreTrigger2").RequireComponent<ScoreTrigger>();
    movementLine = Object().GetComponentInChildren<engine::LineRenderer>(true);
    if (movementLine) {
        movementLine->SetWidth(0.2f, 0.2f);
        movementLine->Object().SetActive(false);
    }
}

void Tile::ActivateMovement(engine::Vector3 start, engine::Vector3 end) {
    movementStartPoint = start;
    movementEndPoint = end;
    if (movementLine) {
        movementLine->Object().SetActive(true);
        movementLine->SetPositionCount(2);
        movementLine->SetPosition(0, start);
        movementLine->SetPosition(1, end);
    }
    movementActive = true;
}

void Tile::NotifyTriggerEvent(const std::string& triggerName, bool /*triggerStatus*/) {
    // Each trigger reports before it changes its own triggerActive, so the flags show the state
    // before the event. Entering 1 finds neither active and records 1; entering 2 changes nothing;
    // leaving 1 finds both active and the name matching, which is a pass. A ball that leaves 2
    // first is backing out and does not score.
    if (!trigger1->triggerActive && !trigger2->triggerActive) {
        firstTriggeredTrigger = triggerName;
    } else if (trigger1->triggerActive && trigger2->triggerActive && firstTriggeredTrigger == triggerName) {
        // Leaving the first volume while inside the second: the ball crossed the hoop.
        for (ScoreTrigger* t : {trigger1, trigger2})
            if (auto* box = t->Object().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
        ClearHoop();
        if (PlayerManager* ball = GameManager::Current->activePlayerManager) ball->ScorePlayer();
    }
}

void Tile::ClearHoop() {
    // From here FixedUpdate shrinks the hoop instead of moving it, and rim hits no longer affect
    // the ball.
    destroyStarted = true;
    // Only solid colliders on the hoop's own object are switched off here; the score volumes are
    // handled by NotifyTriggerEvent.
    for (const auto& component : Object().Components())
        if (auto* c = dynamic_cast<engine::Collider*>(component.get()); c && !c->IsTrigger()) c->SetEnabled(false);
    laserMesh->Require("CubeEnd").SetActive(false);
    laserMesh->Require("DeathTrigger").SetActive(false);
    LowerAlpha(*laserMaterial, 0.75f);
}

void Tile::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject->CompareTag(kPlayerTag)) return;
    GameManager& game = *GameManager::Current;
    game.soundManager->Play_Sound("hoopHit", 0.4f);
    if (destroyStarted) return;
    PlayerManager* ball = collision.gameObject->GetComponentInParent<PlayerManager>();
    if (!ball) return;
    // The ball travels towards -x, so with the hoop at x = -10 a hit at -8.575 or more is on the
    // near side and throws it back.
    if (ball->rb->Position().x >= GetTransform().Position().x + kNearRimOffset) {
        // Clearing the velocity first makes the throw the same however fast the ball arrived.
        ball->rb->SetVelocity({0, 0, 0});
        ball->rb->AddForce({11.5f, 5, 0}, engine::ForceMode::Impulse);
        ball->playerStatus = PlayerStatus::FrontHooping;
    } else {
        ball->playerStatus = PlayerStatus::Hooping;
    }
}

void Tile::FixedUpdate() {
    engine::Transform& t = GetTransform();
    if (destroyStarted) {
        engine::Vector3 s = t.LocalScale();
        // A scale of 1 is used up in ten steps; the 0.05 margin keeps a rounding remainder from
        // causing one more step into negative scale.
        if (s.x >= 0.05f) {
            t.SetLocalScale(s - engine::Vector3{0.1f, 0.1f, 0.05f});
            LowerAlpha(*laserMaterial, 0.03f);
        } else {
            Object().SetActive(false);
            killMePlease = true;
            laserMesh->SetActive(false);
        }
        return;
    }
    if (!movementActive) return;
    float y = t.Position().y;
    // The sign is set from the limit that was reached, not flipped, so a hoop still beyond a limit
    // at the next step keeps heading back. Between 17 and 12 at speed 1.5, one way takes about 3.3
    // s.
    if (y >= movementStartPoint.y) {
        movementSpeed = -std::fabs(movementSpeed);
    } else if (y <= movementEndPoint.y) {
        movementSpeed = std::fabs(movementSpeed);
    }
    // World space keeps the path vertical for a tilted hoop.
    t.Translate({0, movementSpeed * GetEngine().GetTime().FixedDeltaTime(), 0}, engine::Space::World);
}

void ScoreTrigger::Start() { hoopTile = Object().Parent()->GetComponent<Tile>(); }

void ScoreTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.Object().CompareTag(kPlayerTag) || !hoopTile) return;
    // The report must come before the flag changes, here and in OnTriggerExit: with the flag set
    // first, the Tile would never find both triggers inactive on a first entry.
    hoopTile->NotifyTriggerEvent(Object().Name(), false);
    triggerActive = true;
}

void ScoreTrigger::OnTriggerExit(engine::Collider& other) {
    if (!other.Object().CompareTag(kPlayerTag) || !hoopTile) return;
    hoopTile->NotifyTriggerEvent(Object().Name(), false);
    triggerActive = false;
}

void DeathTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.Object().CompareTag(kPlayerTag)) return;
    GameManager* game = GameManager::Current;
    if (game && game->play) game->GameOver();
}

}  // namespace flonkit
