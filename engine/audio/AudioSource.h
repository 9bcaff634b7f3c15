#pragma once
#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

#include <cstdint>

namespace engine {

// Plays clips on its object: one main clip (Play, Stop, Pause, loop, time) plus any number of
// overlapping one-shots. Every voice follows the source's volume, pitch and mute while it
// plays, and all of them stop when the object is deactivated or destroyed or the source is
// disabled.
class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)

    AudioSource() = default;
    AudioSource(const AudioSource& other); // the copy starts silent

    const AudioClipPtr& clip() const { return clip_; }
    // Changing the clip stops the one playing.
    void SetClip(AudioClipPtr clip);
    float volume() const { return volume_; }
    void SetVolume(float volume); // clamped to 0..1
    float pitch() const { return pitch_; }
    void SetPitch(float pitch); // clamped to 0..3
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    // Plays the clip whenever the object becomes active (default on).
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool value) { playOnAwake_ = value; }

    // The main clip only: one-shots do not count, and a paused clip is not playing.
    bool isPlaying() const;
    // Seconds into the main clip; while stopped, where the next Play starts.
    float time() const;
    void SetTime(float seconds);

    // Starts the clip from the beginning (or from a time set while stopped); restarts it if playing.
    void Play();
    // Stops the main clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip once over whatever is playing; volumeScale multiplies the source's volume.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::uint64_t Owner() const { return GetInstanceID(); }
    bool CanPlay(const char* what) const;
    void Silence();

    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;

    // Runtime state, never copied.
    std::uint64_t voice_ = 0;
    float startTime_ = 0.0f;
};

} // namespace engine
