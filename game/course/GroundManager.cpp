/*
 * Keeps the row of tiles in tileList, oldest at the front and newest at the back. ClearTiles and
 * SpawnTile build the starting row; during a run, each physics step checks the front tile, and
 * once its hoop has set killMePlease the tile is handed to a delayed destruction and a new one is
 * laid. additionVector holds the offset of the next tile and grows with every spawn, so only
 * ClearTiles brings the row back to its origin.
 */
#include "game/course/GroundManager.h"

#include "engine/core/Engine.h"
#include "game/core/GameManager.h"
#include "game/course/GemManager.h"
#include "game/course/Tile.h"

namespace flonkit {

void GroundManager::Start() {
    tileList.clear();
    SpawnStartingTiles();
}

void GroundManager::FixedUpdate() {
    if (GameManager::Current && GameManager::Current->play) OrganizeTiles();
}

void GroundManager::SpawnStartingTiles() {
    ClearTiles();
    for (int i = 0; i < startingTileCount; ++i) SpawnTile();
}

void GroundManager::SpawnTile() {
    engine::Random& random = GetEngine().GetRandom();
    GameManager& game = *GameManager::Current;

    float y = tileList.empty() ? kFirstTileHeight : static_cast<float>(random.Range(13, 17));
    // From a fresh origin the x positions are -10, -20, -30 and so on.
    engine::Vector3 position = originPosition + additionVector + engine::Vector3{0, y, 0};
    engine::GameObject& root = GetScene().Instantiate(*groundTile1Prefab, position, engine::Quaternion::Identity(), tilesObjects);
    additionVector = additionVector + engine::Vector3{-kTileSpacing, 0, 0};
    Tile& tile = root.Require("hoop").RequireComponent<Tile>();
    // Counting on from the newest tile keeps the numbers rising while old tiles leave the front.
    tile.Index = tileList.empty() ? 0 : tileList.back()->Index + 1;
    // Only the first tile's leaf shows the tutorial hand: it is the one in view while a new
    // ball waits, and a hand further on would only flash up as a run is abandoned.
    root.Require("WaterLily/TutorialQuad").SetActive(tile.Index == 0);

    engine::Transform& laser = tile.laserMesh->GetTransform();
    engine::Vector3 lp = laser.Position();
    laser.SetPosition({lp.x, kLaserHeight, lp.z});

    // The newest tile is still the previous one here, so tiles 0 to 3 stay plain and tile 4 is the
    // first that can vary.
    if (!tileList.empty() && tileList.back()->Index >= 3) {
        // Tilt: 30 % of tiles from score 10, by 20 or 30 degrees about the world z axis.
        int g = random.Range(1, 100);
        int h = random.Range(2, 3);
        if (g >= 71 && game.Score() >= 10)
            tile.GetTransform().Rotate({0, 0, -10.0f * static_cast<float>(h)}, engine::Space::World);

        // A gem rules out movement: it hangs on the root while only the hoop moves, so it would be
        // left behind.
        bool gem = game.gemManager && game.gemManager->SpawnGemWithProb(root, 0, 15);
        if (!gem) {
            int m = random.Range(1, 100);
            float score = game.Score();
            // The chance is 20 % from score 10, 35 % from 20 and 50 % from 30; a roll of 70 moves
            // the hoop at score 20 but not at 10.
            bool moves = (m >= 81 && score >= 10) || (m >= 66 && score >= 20) || (m >= 51 && score >= 30);
            if (moves) {
                engine::Vector3 p = root.GetTransform().Position();
                // A tile at 17 moves between 17 and 12, one at 13 between 18 and 13.
                if (p.y > 16) {
                    tile.ActivateMovement(p, p - engine::Vector3{0, 5, 0});
                } else {
                    tile.ActivateMovement(p + engine::Vector3{0, 5, 0}, p);
                }
            }
        }
    }
    tileList.push_back(&tile);
}

void GroundManager::ClearTiles() {
    originPosition = {-10, 0, 0};
    additionVector = {0, 0, 0};
    while (!tileList.empty()) {
        Tile* newest = tileList.back();
        // The list holds the hoop's component, so the parent is destroyed to take the laser and
        // leaf along.
        GetScene().Destroy(*newest->Object().Parent());
        tileList.pop_back();
    }
    if (tilesObjects) tilesObjects->GetTransform().SetRotation(engine::Quaternion::Identity());
}

void GroundManager::OrganizeTiles() {
    if (tileList.empty() || !tileList.front()->killMePlease) return;
    StartRoutine(DestroyTile(0.75f, engine::Weak<engine::GameObject>(tileList.front()->Object())));
    // The flag stays set, so a tile left in the list would be scheduled again at the next step.
    tileList.pop_front();
    SpawnTile();
}

engine::Routine GroundManager::DestroyTile(float seconds, engine::Weak<engine::GameObject> tile) {
    co_await engine::WaitForSeconds(seconds);
    // The track may have been cleared meanwhile, which destroys the tile already.
    if (engine::GameObject* hoop = tile.Get(); hoop && hoop->Parent()) GetScene().Destroy(*hoop->Parent());
}

}  // namespace flonkit
