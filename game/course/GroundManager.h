// The track: a row of hoop tiles laid along -x, 10 units apart at random heights. A fresh
// track has three; each time the oldest hoop is passed and gone, that tile is recycled and a
// new one laid at the far end, tilted, carrying a gem or moving by chance and by score.
#pragma once

#include <deque>

#include "engine/math/Vector.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class Tile;

class GroundManager final : public engine::Behaviour {
public:
    void Start() override;
    void FixedUpdate() override;

    // Clears the track and lays startingTileCount tiles.
    void SpawnStartingTiles();
    // Lays one tile at the far end.
    void SpawnTile();
    // Removes every live tile and resets the origin; delayed destructions already started go on.
    void ClearTiles();
    // Recycles the oldest tile once its hoop is gone (at most one per step).
    void OrganizeTiles();
    // Waits `seconds` of game time, then destroys the tile whose hoop is `tile`.
    engine::Routine DestroyTile(float seconds, engine::Weak<engine::GameObject> tile);

    engine::GameObject* groundTile1Prefab = nullptr;
    engine::GameObject* tilesObjects = nullptr;
    engine::Vector3 additionVector{0, 0, 0};
    engine::Vector3 originPosition{-10, 0, 0};
    std::deque<Tile*> tileList;
    int startingTileCount = 3;

    // Every laser runs at this height, whatever its tile's height.
    static constexpr float kLaserHeight = 15;
    static constexpr float kTileSpacing = 10;
    static constexpr float kFirstTileHeight = 14.8f;
};

}  // namespace flonkit
