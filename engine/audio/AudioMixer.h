#pragma once
#include "engine/Engine.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Sums every playing voice into the device's buffer. The game thread starts, stops and changes
// voices; the device thread pulls Mix. One mutex guards the voices: both sides hold it only
// for short, allocation-light work. Voices that reach their end are reported back to the game
// thread at the next frame start.
class AudioMixer final : public EngineSystem {
public:
    using VoiceId = std::uint64_t;
    static constexpr int kMaxVoices = 64; // beyond it the oldest one-shot gives way

    struct VoiceParams {
        AudioClipPtr clip;
        std::uint64_t owner = 0;
        std::string source;
        float volume = 1; // the source's volume
        float scale = 1;  // a one-shot's volume scale
        float pitch = 1;
        bool loop = false;
        bool mute = false;
        bool paused = false;
        bool oneShot = false;
        double startTime = 0; // seconds into the clip
    };
    struct VoiceState {
        bool alive = false;
        bool paused = false;
        double time = 0;
    };

    AudioMixer(); // starts on a NullAudioBackend
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The current engine's mixer, made on first use.
    static AudioMixer& Get();

    // --- device side
    // Closes the old backend and opens this one; if it cannot open, a NullAudioBackend takes
    // its place (and false is returned), so playback state still advances.
    bool SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() const { return *backend_; }
    NullAudioBackend* nullBackend() const { return dynamic_cast<NullAudioBackend*>(backend_.get()); }
    AudioFormat format() const;
    // Any thread: writes `frames` interleaved frames (summed, clamped to -1..1) and moves on.
    void Mix(float* out, int frames);
    // Moves every voice on by `frames` without rendering: the null device's clock.
    void Advance(int frames);
    std::int64_t framesMixed() const;

    float masterVolume() const;
    void SetMasterVolume(float volume);

    // --- voices: main thread
    VoiceId StartVoice(VoiceParams params);
    void StopVoice(VoiceId id);
    void StopOwner(std::uint64_t owner);
    void PauseOwner(std::uint64_t owner, bool paused);
    void SetOwnerVolume(std::uint64_t owner, float volume);
    void SetOwnerPitch(std::uint64_t owner, float pitch);
    void SetOwnerMute(std::uint64_t owner, bool mute);
    void SetVoiceLoop(VoiceId id, bool loop);
    void SeekVoice(VoiceId id, double seconds);
    VoiceState State(VoiceId id) const;
    std::vector<VoiceInfo> Voices() const;
    int voiceCount() const;

    void OnFrameStart() override;

private:
    struct Voice {
        VoiceId id = 0;
        VoiceParams p;
        double pos = 0;             // in clip samples
        std::int64_t endFrame = -1; // audio frame it finished at, once it has
    };
    enum class Change { Stop, Pause, Resume };

    void Render(float* out, int frames);
    void Emit(AudioEventKind kind, const Voice& v, double time);
    float GainLocked(const Voice& v) const;
    VoiceInfo InfoLocked(const Voice& v) const;
    void DrainFinished();
    template <class Pred>
    void ChangeVoices(Change change, Pred pred);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<Voice> finished_; // ended on the device side, not yet reported
    AudioFormat format_;
    float master_ = 1.0f;
    std::int64_t framesMixed_ = 0;

    // Main thread only.
    std::unique_ptr<AudioBackend> backend_;
    VoiceId nextId_ = 1;
    double lastRealtime_ = 0;
};

} // namespace engine
