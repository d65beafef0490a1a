#include "game/scene/GameScene.h"

#include "game/core/DataManager.h"

namespace flonkit {

GameScene BuildGameScene(engine::Engine& engine) {
    engine::Scene& scene = engine.GetScene();
    GameScene built;
    scene.BeginBuild();
    engine::GameObject& managers = scene.CreateObject("Managers");
    built.dataManager = &scene.CreateObject("DataManager", &managers).AddComponent<DataManager>();
    scene.EndBuild();
    return built;
}

}  // namespace flonkit
