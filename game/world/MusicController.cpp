/*
 * Holds the sound and music levels and pushes them to the audio sources. Awake reads both levels
 * and applies them, then Start sets the street mix. From then on the SetMusicIn calls shift the
 * balance between the two tracks, and the SetSound calls play clips over whatever is running.
 * Changing a level field alone is silent: one of the methods that sets volumes has to run after
 * it.
 */
#include "game/world/MusicController.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace Tovanix {

namespace {

constexpr const char* kSaveMusic = "SaveMusic";
constexpr const char* kSaveSound = "SaveSound";

void SetVolume(const engine::Ref<engine::AudioSource>& source, float volume) {
    if (source) source->SetVolume(volume);
}

// A missing source or clip costs a warning and the sound, not a crash. The source is tested first,
// so its message must cope with a null clip too.
void PlayOnce(const engine::Ref<engine::AudioSource>& source, const engine::AudioClipPtr& clip, const char* what) {
    if (!source) {
        engine::Log::Warning(engine::Str("MusicController: no ", what, " source; '", clip ? clip->name() : "",
                                         "' not played"));
        return;
    }
    if (!clip) {
        engine::Log::Warning(engine::Str("MusicController: an empty clip was asked of the ", what, " source"));
        return;
    }
    source->PlayOneShot(clip);
}

// The default is stored on first use, so later reads find the key present.
float LoadVolume(const char* key) {
    if (!engine::PlayerPrefs::HasKey(key)) {
        engine::PlayerPrefs::SetFloat(key, 1.0f);
        engine::PlayerPrefs::Save();
        return 1.0f;
    }
    return engine::PlayerPrefs::GetFloat(key, 1.0f);
}

} // namespace

void MusicController::Awake() {
    ins = this;
    volumeSound = engine::PlayerPrefs::GetFloat(kSaveSound, 1.0f);
    volumeMusic = engine::PlayerPrefs::GetFloat(kSaveMusic, 1.0f);
    SetVolumeMusic();
    SetVolumeSound();
}

// The player starts outside the store's floor.
void MusicController::Start() { SetMusicInStreet(); }

void MusicController::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void MusicController::SetSoundInGame(const engine::AudioClipPtr& clip) { PlayOnce(aus, clip, "game sound"); }

void MusicController::SetSoundPlayer(const engine::AudioClipPtr& clip) { PlayOnce(aus_player, clip, "player"); }

// Both tracks get the same level, which drops the store or street balance until SetMusicInStore or
// SetMusicInStreet runs again.
void MusicController::SetVolumeMusic() {
    SetVolume(aus_BGInStore, volumeMusic);
    SetVolume(aus_BGInStreet, volumeMusic);
}

void MusicController::SetVolumeSound() {
    SetVolume(aus, volumeSound);
    SetVolume(aus_player, volumeSound);
    SetVolume(mascotSource, volumeSound);
}

void MusicController::SetMusicInStore() {
    SetVolume(aus_BGInStore, volumeMusic);
    // With volumeMusic at 0.9 the street track drops to 0.3, still faintly heard.
    SetVolume(aus_BGInStreet, volumeMusic / 3.0f);
}

void MusicController::SetMusicInStreet() {
    SetVolume(aus_BGInStore, volumeMusic / 3.0f);
    SetVolume(aus_BGInStreet, volumeMusic);
}

// Changes the field alone; the sources keep their old level until a volume method is called.
void MusicController::LoadDataMusic() { volumeMusic = LoadVolume(kSaveMusic); }

void MusicController::LoadDataSound() { volumeSound = LoadVolume(kSaveSound); }

} // namespace Tovanix
