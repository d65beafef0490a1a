/*
 * Turns a sound request into playback on an audio source of the object that carries the listener,
 * which is this one once Start has run. Play_Sound looks the name up in the clip table, then hands
 * the clip to the first idle source or to a new one. The mute choice lives in the settings store,
 * so GameManager::Current and its data manager must exist before Start, Play_Sound or PlayMusic
 * runs.
 */
#include "game/services/SoundManager.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiSoundController.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"

namespace flonkit {

namespace {
using ClipField = engine::AudioClipRef SoundManager::*;
// Pointers to members let reading and setting by name share one list. A clip field left out of it
// could not be reached by name.
constexpr std::pair<const char*, ClipField> kClips[] = {
    {"butonClick", &SoundManager::butonClick},   {"buy", &SoundManager::buy},
    {"gameOver", &SoundManager::gameOver},       {"highScore", &SoundManager::highScore},
    {"gameMusic", &SoundManager::gameMusic},     {"itemCollected", &SoundManager::itemCollected},
    {"jump", &SoundManager::jump},               {"scream", &SoundManager::scream},
    {"splashWater", &SoundManager::splashWater}, {"wave", &SoundManager::wave},
    {"teleport", &SoundManager::teleport},       {"explosion", &SoundManager::explosion},
    {"hoopHit", &SoundManager::hoopHit},         {"basket", &SoundManager::basket},
    {"electroShock", &SoundManager::electroShock},
};
}  // namespace

engine::AudioClipRef SoundManager::ClipByName(std::string_view soundName) const {
    for (auto& [name, field] : kClips)
        if (soundName == name) return this->*field;
    return nullptr;
}

bool SoundManager::SetClipByName(std::string_view soundName, engine::AudioClipRef clip) {
    for (auto& [name, field] : kClips)
        if (soundName == name) {
            this->*field = std::move(clip);
            return true;
        }
    return false;
}

bool SoundManager::isMute() const {
    bool mute = GameManager::Current->dataManager->GetBool(keys::kIsMute, false);
    const_cast<SoundManager*>(this)->GetEngine().SystemOf<engine::AudioSystem>().SetPaused(mute);
    return mute;
}

// Changes only the store. Output follows at the next isMute call, or at once when the caller sets
// the pause itself, as ToggleMute does.
void SoundManager::SetIsMute(bool mute) { GameManager::Current->dataManager->SetBool(keys::kIsMute, mute, false); }

// The listener comes first because PlayMusic puts its source on the listener's object. Music
// already playing is left alone, so it does not start twice.
void SoundManager::Start() {
    InitAudioListener();
    GetEngine().SystemOf<engine::AudioSystem>().SetPaused(isMute());
    if (!IsMusicPlaying()) PlayMusic(gameMusic);
}

void SoundManager::InitAudioListener() {
    // The UI kit's interface sounds keep their own listener; every other one goes.
    for (engine::AudioListener* other : GetScene().FindObjectsOfType<engine::AudioListener>())
        if (&other->Object() != &Object() && !engine::UiSoundController::Carries(other->Object()))
            GetScene().Destroy(*other);
    auto* own = Object().GetComponent<engine::AudioListener>();
    if (!own) own = &Object().AddComponent<engine::AudioListener>();
    // With the kit's listener left in place, the effects are still heard from here.
    GetEngine().SystemOf<engine::AudioSystem>().HearThrough(*own);
}

engine::GameObject* SoundManager::ListenerObject() const {
    // The listener is this object's own once it has started; looking here first keeps every
    // sound request free of searches and allocations.
    if (auto* own = Object().GetComponent<engine::AudioListener>(); own && !own->IsDestroyRequested())
        return &Object();
    // Before Start this object may have no listener, so any live one in the scene serves. With
    // none the result is null, and nothing is played.
    for (engine::AudioListener* l : GetScene().FindObjectsOfType<engine::AudioListener>())
        if (!l->IsDestroyRequested()) return &l->Object();
    return nullptr;
}

namespace {
// Calls `f` on each audio source of the object in order, without gathering them first.
template <class F>
void ForEachSource(engine::GameObject& object, F&& f) {
    for (const auto& c : object.Components())
        if (auto* s = dynamic_cast<engine::AudioSource*>(c.get()))
            if (f(*s)) return;
}
int SourceCount(engine::GameObject& object) {
    int n = 0;
    // The comma counts the source and then yields false, so the walk goes on to the end. Sources
    // waiting to be destroyed count too.
    ForEachSource(object, [&](engine::AudioSource&) { return ++n, false; });
    return n;
}
}  // namespace

engine::AudioSource& SoundManager::AddSource(engine::GameObject& on) const {
    auto& source = on.AddComponent<engine::AudioSource>();
    source.rolloffMode = engine::AudioRolloffMode::Linear;
    source.playOnAwake = false;
    return source;
}

void SoundManager::Play_Sound(std::string_view soundName, float vol) {
    if (isMute()) return;
    engine::AudioClipRef clip = ClipByName(soundName);
    if (clip) PlaySoundOneShot(clip, vol);
}

// The name is held by value because the routine outlives the call, and a view could point at text
// that is gone after the wait. Mute is read when the wait ends, so a choice made meanwhile counts.
engine::Routine SoundManager::PlaySoundWithDelay(float seconds, std::string soundName, float vol) {
    co_await engine::WaitForSeconds(seconds);
    Play_Sound(soundName, vol);
}

// Adds a source only when none is idle: with three busy ones the effect gets a fourth, with 16 it
// plays nowhere. The new source is added after the walk, not while the components are being
// visited.
void SoundManager::PlaySoundOneShot(const engine::AudioClipRef& pAudioClip, float vol) {
    engine::GameObject* listener = ListenerObject();
    if (!pAudioClip || !listener) return;
    bool played = false;
    ForEachSource(*listener, [&](engine::AudioSource& s) {
        // A source on its way out would cut the effect short at the end of the frame.
        if (s.IsDestroyRequested() || s.IsPlaying()) return false;
        s.PlayOneShot(pAudioClip, vol);
        return played = true;
    });
    if (played || SourceCount(*listener) >= kMaxSources) return;  // every source busy: dropped
    AddSource(*listener).PlayOneShot(pAudioClip, vol);
}

void SoundManager::PlayMusic(const engine::AudioClipRef& pAudioClip) {
    engine::GameObject* listener = ListenerObject();
    if (!pAudioClip || isMute() || !listener) return;
    auto configure = [&](engine::AudioSource& s) {
        s.loop = true;
        s.clip = pAudioClip;
        // Marks the source as music: AddSource leaves this flag alone, and IsMusicPlaying looks
        // for it.
        s.ignoreListenerVolume = true;
        s.playOnAwake = false;
        s.volume = musicVolume;
        s.Play();
    };
    auto sources = listener->GetComponents<engine::AudioSource>();
    for (engine::AudioSource* s : sources) {
        // Right after StopAllAudio every source is on its way out; the one added below stays.
        if (s->IsDestroyRequested() || s->IsPlaying()) continue;
        configure(*s);
        break;
    }
    if (static_cast<int>(sources.size()) <= kMaxSources - 1) configure(AddSource(*listener));
}

bool SoundManager::IsMusicPlaying() const {
    engine::GameObject* listener = ListenerObject();
    if (!listener) return false;
    for (engine::AudioSource* s : listener->GetComponents<engine::AudioSource>())
        if (s->ignoreListenerVolume && s->IsPlaying()) return true;
    return false;
}

void SoundManager::StopAllAudio() {
    for (engine::AudioSource* s : GetScene().FindObjectsOfType<engine::AudioSource>()) {
        // Destruction waits for the end of the frame, so the clip and the one-shots are silenced
        // by hand first.
        s->Stop();
        s->StopOneShots();
        GetScene().Destroy(*s);
    }
}

// The new choice is stored before PlayMusic, which reads it back and would refuse to start if the
// store still said muted. StopAllAudio discards the old sources either way, so unmuting starts the
// music anew instead of resuming it.
void SoundManager::ToggleMute() {
    bool mute = !isMute();
    SetIsMute(mute);
    StopAllAudio();
    GetEngine().SystemOf<engine::AudioSystem>().SetPaused(mute);
    if (!mute) PlayMusic(gameMusic);
}

}  // namespace flonkit
