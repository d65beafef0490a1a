// The costume catalogue: which look is worn and which are owned (both stored), prices in
// gems, and making, dressing and shocking the ball. Dressing sets textures on the shared
// ball and eye materials, so it changes every object that uses them.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Behaviour.h"
#include "game/player/CostumeType.h"

namespace flonkit {

class Costume;
class PlayerManager;

class CostumeManager final : public engine::Behaviour {
public:
    // The worn costume, as stored under "playerCostume" (default Basketball). Not tied to ownership.
    CostumeType PlayerCostumeType() const;
    void SetPlayerCostumeType(CostumeType type);

    // Costume 1 is always owned; the others once bought.
    bool IsCostumeAvailable(int charID) const;
    // 250 gems below 13, 500 from 13 up.
    static int GetCostumePrice(int charID) { return charID < 13 ? 250 : 500; }
    // Marks the costume owned; takes no gems (the shop does).
    void BuyCostume(int charID);

    // A new ball at the given world pose, dressed in the worn costume.
    engine::GameObject& CreatePlayer(engine::Vector3 spawnPosition, engine::Quaternion rotation);
    engine::GameObject& AddPlayer(engine::Vector3 spawnPosition, engine::Quaternion rotation);
    void DressPlayer(Costume& costume);
    // The charred electro-shock look and its sound.
    void ShockPlayer(PlayerManager& playerManager);
    void GetNaked(Costume& costume);

    // The body texture of a costume, or null outside 1 to 21.
    const engine::TextureRef* BodyTexture(int charID) const;

    engine::GameObject* playerPrefab = nullptr;
    engine::MaterialRef charMat;
    engine::MaterialRef eyesMat;
    engine::TextureRef basketballTex, footballTex, smileyTex, ninjaTurtleTex, golfballTex, ball8Tex, militaryTex,
        rainbowTex, ninjaTex, discoballTex, beachballTex, earthTex, cowTex, ladybugTex, pandaTex, birdTex, giraffeTex,
        pigTex, duckTex, sealionTex;
    engine::TextureRef eyesOpenTex;
    engine::TextureRef electroshockTex;
};

}  // namespace flonkit
