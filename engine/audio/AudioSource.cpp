/*
 * Holds a source's settings and turns its calls into mixer voices tagged with its instance id.
 * Settings are copied into a voice when it starts; later volume, pitch and mute changes are pushed
 * to all voices of the owner, while loop and seek reach only the main one through voice_. That id
 * may outlive its voice, so isPlaying and time ask the mixer whether it is still alive.
 */
#include "engine/audio/AudioSource.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Only for voices that may already exist: never makes the mixer just to tell it nothing plays.
AudioMixer* ExistingMixer() { return Engine::Current()->GetSystem<AudioMixer>(); }

bool Finite(float v, const char* what) {
    if (std::isfinite(v)) return true;
    Log::Warning(Str("AudioSource: ", what, " ", v, " ignored"));
    return false;
}

} // namespace

// voice_ and startTime_ keep their defaults; a copied voice_ would let the copy stop or seek the
// original's sound.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip_(other.clip_), volume_(other.volume_), pitch_(other.pitch_), loop_(other.loop_),
      mute_(other.mute_), playOnAwake_(other.playOnAwake_) {}

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    // Stops by voice and not by owner, so one-shots play on.
    if (voice_)
        if (auto* m = ExistingMixer()) m->StopVoice(voice_);
    voice_ = 0;
    startTime_ = 0.0f;
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    if (!Finite(volume, "volume")) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (auto* m = ExistingMixer()) m->SetOwnerVolume(Owner(), volume_);
}

void AudioSource::SetPitch(float pitch) {
    if (!Finite(pitch, "pitch")) return;
    pitch_ = std::clamp(pitch, 0.0f, 3.0f);
    if (auto* m = ExistingMixer()) m->SetOwnerPitch(Owner(), pitch_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    // Only the main voice changes: a looping one-shot would never end by itself.
    if (voice_)
        if (auto* m = ExistingMixer()) m->SetVoiceLoop(voice_, loop_);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (auto* m = ExistingMixer()) m->SetOwnerMute(Owner(), mute_);
}

bool AudioSource::isPlaying() const {
    if (!voice_) return false;
    auto* m = ExistingMixer();
    if (!m) return false;
    auto s = m->State(voice_);
    return s.alive && !s.paused;
}

float AudioSource::time() const {
    if (voice_)
        if (auto* m = ExistingMixer())
            if (auto s = m->State(voice_); s.alive) return float(s.time);
    return startTime_;
}

void AudioSource::SetTime(float seconds) {
    if (!Finite(seconds, "time")) return;
    // Without a clip the length is 0, so any time becomes 0.
    const float length = clip_ ? clip_->length() : 0.0f;
    seconds = std::clamp(seconds, 0.0f, length);
    if (voice_)
        if (auto* m = ExistingMixer())
            if (m->State(voice_).alive) {
                m->SeekVoice(voice_, seconds);
                return;
            }
    startTime_ = seconds;
}

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::Warning(Str("AudioSource on '", name(), "': ", what, " ignored, the source is not active and enabled"));
    return false;
}

void AudioSource::Play() {
    if (!clip_ || !CanPlay("Play")) return;
    AudioMixer& m = AudioMixer::Get();
    // Restarting replaces the main voice alone; running one-shots are untouched.
    if (voice_) m.StopVoice(voice_);
    AudioMixer::VoiceParams p;
    p.clip = clip_;
    p.owner = Owner();
    p.source = name();
    p.volume = volume_;
    p.pitch = pitch_;
    p.loop = loop_;
    p.mute = mute_;
    p.startTime = startTime_;
    // A time set while stopped serves one Play; the next starts from 0.
    startTime_ = 0.0f;
    voice_ = m.StartVoice(std::move(p));
}

void AudioSource::Stop() {
    if (auto* m = ExistingMixer()) m->StopOwner(Owner());
    voice_ = 0;
    startTime_ = 0.0f;
}

// Acts on the voices that exist now, one-shots included. A voice started afterwards is not paused.
void AudioSource::Pause() {
    if (auto* m = ExistingMixer()) m->PauseOwner(Owner(), true);
}

void AudioSource::UnPause() {
    if (auto* m = ExistingMixer()) m->PauseOwner(Owner(), false);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip) {
        Log::Warning(Str("AudioSource on '", name(), "': PlayOneShot without a clip"));
        return;
    }
    if (!Finite(volumeScale, "one-shot volume") || !CanPlay("PlayOneShot")) return;
    AudioMixer::VoiceParams p;
    p.clip = clip;
    p.owner = Owner();
    p.source = name();
    p.volume = volume_;
    // Kept apart from the volume so that a later SetVolume preserves it: scale 2 at volume 0.5
    // gives 1.0, and 0.5 once the volume drops to 0.25.
    p.scale = std::max(0.0f, volumeScale);
    p.pitch = pitch_;
    p.mute = mute_;
    p.oneShot = true;
    // The id is dropped, so this voice can be reached only through its owner.
    AudioMixer::Get().StartVoice(std::move(p));
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Silence(); }

void AudioSource::OnDestroy() { Silence(); }

// Unlike Stop, this leaves startTime_ alone, so a time set while stopped survives a disable and is
// used by the next Play.
void AudioSource::Silence() {
    if (auto* m = ExistingMixer()) m->StopOwner(Owner());
    voice_ = 0;
}

} // namespace engine
