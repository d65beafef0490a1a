// The ball: turns taps into jumps, moves forward along the track in the physics step, keeps
// its status, scores a point for each pass through a hoop, blinks at every jump and shakes
// when it dies. A new ball is made for every run and every revive.
#pragma once

#include "engine/math/Vector.h"
#include "engine/physics/Physics.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "game/player/PlayerStatus.h"

namespace flonkit {

class PlayerManager final : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    // Shows or hides the body, eyes, eyebrows and costume parts.
    void HidePlayer(bool isHide);
    // One jump: from rest, an upward impulse of jumpPower, a blink and the "jump" sound.
    void JumpUp();
    // One point for a pass through a hoop.
    void ScorePlayer();
    // Closes the eyes for `seconds` of game time, unless they are closed already.
    engine::Routine Blink(float seconds);

    engine::Rigidbody* rb = nullptr;
    engine::GameObject* bodyObject = nullptr;
    engine::GameObject* eyeObject = nullptr;
    engine::GameObject* kaşObject = nullptr;
    engine::GameObject* costumesObject = nullptr;
    PlayerStatus playerStatus = PlayerStatus::Idle;
    float jumpPower = 145;
    float lifeTime = 0;
    bool isPlayerVisible = false;
    engine::Vector3 lastLivePos{0, 0, 0};

    // Taps on the top 15 % of the screen (where the pause button sits) do not jump.
    static constexpr float kTapAreaHeight = 0.85f;
};

}  // namespace flonkit
