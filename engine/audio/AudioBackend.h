#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;

// Interleaved float frames as the device wants them.
struct AudioFormat {
    int sampleRate = 44100;
    int channels = 2; // 1 or 2; a mono voice goes equally to both
};

enum class AudioEventKind { Start, Stop, End, Pause, Resume };

// One thing that happened to a voice, as the mixer reports it on the main thread.
struct AudioEvent {
    AudioEventKind kind = AudioEventKind::Start;
    std::int64_t frame = 0; // the game frame it was seen in
    double time = 0;        // the audio clock: seconds of sound mixed so far (exact for End)
    std::string source;     // the source object's name
    std::string clip;
    float volume = 0;       // effective: source volume x one-shot scale x master, 0 when muted
    bool oneShot = false;
};

// A voice as it stands now.
struct VoiceInfo {
    std::uint64_t id = 0;
    std::uint64_t owner = 0; // the AudioSource's instance id
    std::string source;
    std::string clip;
    float volume = 0; // effective, as in AudioEvent
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    double time = 0; // position in the clip, seconds
};

// Where mixed sound goes. The desktop build plugs a sound device in here; headless runs use
// NullAudioBackend. Open, Close, Pump and OnEvent are called on the main thread; a device
// backend calls AudioMixer::Mix from its own thread between Open and Close.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // `format` holds what is asked for; the backend writes back what it got. False: no sound.
    virtual bool Open(AudioMixer& mixer, AudioFormat& format) = 0;
    // Once it returns, this backend never calls Mix again.
    virtual void Close() = 0;
    // Once per game frame, before any script, with the real seconds since the previous call.
    virtual void Pump(double /*seconds*/) {}
    virtual void OnEvent(const AudioEvent& /*event*/) {}
    virtual const char* name() const = 0;
};

// Plays nothing, but moves every voice along with the game's real frame time and keeps a
// record of what played, so tests can hear with their eyes.
class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(AudioFormat format = {});

    bool Open(AudioMixer& mixer, AudioFormat& format) override;
    void Close() override;
    void Pump(double seconds) override;
    void OnEvent(const AudioEvent& event) override;
    const char* name() const override { return "null"; }

    // Oldest first; the oldest entries go once the limit (10000 by default) is reached.
    const std::deque<AudioEvent>& log() const { return log_; }
    void ClearLog() { log_.clear(); }
    void SetLogLimit(std::size_t limit);
    // How many times a clip was started (on any source, or only on `source` when given).
    int StartCount(std::string_view clip, std::string_view source = {}) const;

    // Voices playing now, not paused, with an effective volume above 0.
    std::vector<VoiceInfo> Audible() const;
    // The loudest effective volume among the named source's audible voices; 0 when silent.
    float VolumeOf(std::string_view source) const;

private:
    AudioFormat format_;
    AudioMixer* mixer_ = nullptr;
    double pending_ = 0; // frames owed that did not make a whole frame yet
    std::deque<AudioEvent> log_;
    std::size_t logLimit_ = 10000;
};

} // namespace engine
