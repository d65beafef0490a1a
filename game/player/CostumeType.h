// The ball's 21 looks, numbered as they are stored ("playerCostume"); there is no 0.
#pragma once

namespace flonkit {

enum class CostumeType : int {
    Basketball = 1, Football = 2, Smiley = 3, NinjaTurtle = 4, Golfball = 5, Ball8 = 6, Military = 7,
    Rainbow = 8, Ninja = 9, Discoball = 10, Beachball = 11, Earth = 12, Cow = 13, Ladybug = 14, Panda = 15,
    Bird = 16, Giraffe = 17, Pig = 18, Duck = 19, Sealion = 20, ElectroShock = 21,
};

inline constexpr int kCostumeCount = 21;

}  // namespace flonkit
