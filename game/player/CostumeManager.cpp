/*
 * Keeps the worn and owned looks in the game's data manager and turns the worn one into textures
 * and visible parts on a ball. A new ball is instantiated from the template first and dressed
 * second. Dressing starts by hiding the parts and reopening the eyes, so the same ball can be
 * dressed again. Storage and sound are reached through GameManager::Current, which must be set
 * before those calls.
 */
#include "game/player/CostumeManager.h"

#include "engine/scene/Scene.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "game/player/Costume.h"
#include "game/player/PlayerManager.h"
#include "game/services/SoundManager.h"

namespace flonkit {

// The stored number is cast without a range check; DressPlayer relies on BodyTexture to catch one
// outside 1 to 21.
CostumeType CostumeManager::PlayerCostumeType() const {
    return static_cast<CostumeType>(GameManager::Current->dataManager->GetInt(keys::kPlayerCostume, 1));
}

void CostumeManager::SetPlayerCostumeType(CostumeType type) {
    GameManager::Current->dataManager->SetInt(keys::kPlayerCostume, static_cast<int>(type), false);
}

bool CostumeManager::IsCostumeAvailable(int charID) const {
    // Answered before storage is read, so the default look needs no stored purchase.
    if (charID == 1) return true;
    return GameManager::Current->dataManager->GetBool(keys::CharCostumeStatusKey(charID), false);
}

void CostumeManager::BuyCostume(int charID) {
    GameManager::Current->dataManager->SetBool(keys::CharCostumeStatusKey(charID), true, false);
}

engine::GameObject& CostumeManager::CreatePlayer(engine::Vector3 spawnPosition, engine::Quaternion rotation) {
    engine::GameObject& ball = AddPlayer(spawnPosition, rotation);
    DressPlayer(ball.RequireComponent<Costume>());
    return ball;
}

engine::GameObject& CostumeManager::AddPlayer(engine::Vector3 spawnPosition, engine::Quaternion rotation) {
    return GetScene().Instantiate(*playerPrefab, spawnPosition, rotation);
}

void CostumeManager::GetNaked(Costume& costume) {
    for (engine::GameObject** part : costume.Parts())
        if (*part) (*part)->SetActive(false);
}

// The table must keep the order of CostumeType, because the look's number less one is the index:
// Cow is 13 and reads table[12], cowTex. The result points at a member of this manager, not at a
// copy.
const engine::TextureRef* CostumeManager::BodyTexture(int charID) const {
    const engine::TextureRef* table[] = {&basketballTex, &footballTex, &smileyTex, &ninjaTurtleTex, &golfballTex,
                                         &ball8Tex, &militaryTex, &rainbowTex, &ninjaTex, &discoballTex,
                                         &beachballTex, &earthTex, &cowTex, &ladybugTex, &pandaTex, &birdTex,
                                         &giraffeTex, &pigTex, &duckTex, &sealionTex, &electroshockTex};
    if (charID < 1 || charID > kCostumeCount) return nullptr;
    return table[charID - 1];
}

void CostumeManager::DressPlayer(Costume& costume) {
    // Each case below only switches parts on, so parts of the former look have to go first.
    GetNaked(costume);
    eyesMat->SetMainTexture(eyesOpenTex);  // undoes a shock
    auto show = [](std::initializer_list<engine::GameObject*> parts) {
        for (engine::GameObject* p : parts)
            if (p) p->SetActive(true);
    };
    int id = static_cast<int>(PlayerCostumeType());
    const engine::TextureRef* body = BodyTexture(id);
    if (!body) return;  // an unknown stored value leaves the body as it was
    charMat->SetMainTexture(*body);
    switch (static_cast<CostumeType>(id)) {
        case CostumeType::Cow: show({costume.cowBurun, costume.cowEars, costume.cowHorn}); break;
        case CostumeType::Ladybug: show({costume.ladybugHorn}); break;
        case CostumeType::Panda: show({costume.pandaBurun, costume.pandaEar}); break;
        case CostumeType::Bird: show({costume.birdHair, costume.birdMouth}); break;
        case CostumeType::Giraffe: show({costume.giraffeBurun, costume.giraffeEar, costume.giraffeHorn}); break;
        case CostumeType::Pig: show({costume.pigBurun, costume.pigEars}); break;
        case CostumeType::Duck: show({costume.duckMouth}); break;
        case CostumeType::Sealion: show({costume.sealionMouth}); break;
        // The body already has this texture from BodyTexture(21). With the eyes not on
        // eyesOpenTex, Blink returns at once for this look.
        case CostumeType::ElectroShock: eyesMat->SetMainTexture(electroshockTex); break;
        default: break;
    }
}

// Both materials are shared, so the charred look stays on them until DressPlayer sets them again.
void CostumeManager::ShockPlayer(PlayerManager& playerManager) {
    GetNaked(playerManager.Object().RequireComponent<Costume>());
    charMat->SetMainTexture(electroshockTex);
    eyesMat->SetMainTexture(electroshockTex);
    GameManager::Current->soundManager->Play_Sound("electroShock", 0.2f);
}

}  // namespace flonkit
