// The ball's states. Stored as int; there is no 2.
#pragma once

namespace flonkit {

enum class PlayerStatus : int {
    Idle = 1,          // waiting for the first tap; hangs still
    Jumping = 3,       // in flight; advances every physics step
    Hooping = 4,       // touched a rim other than on its near side; rests, does not advance
    ElectroBuggy = 5,  // dead; shakes in place
    ReservedJump = 6,  // jumped off a rim; ignores taps until the next scoring pass
    FrontHooping = 7,  // bounced back off the near side of a rim; advances like Jumping
};

enum class PlayerDirection : int { Right = 1, Left = 2 };

}  // namespace flonkit
