#pragma once
// The sound device: SDL's audio thread pulls mixed frames from the engine's mixer.
#include "engine/audio/AudioBackend.h"

#include <cstdint>

namespace engine {

class SdlAudioBackend final : public AudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;

    // Whether a sound server or device is there to open, from the environment and /dev alone:
    // probing with nothing there fills stderr with the sound library's complaints.
    static bool DeviceLikely();

    // Float samples at the asked rate and channel count when the device allows; what it gives
    // is written back. False (logged) when there is no sound device: the mixer then goes on
    // with its null backend.
    bool Open(AudioMixer& mixer, AudioFormat& format) override;
    void Close() override;
    const char* name() const override { return "sdl"; }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    AudioMixer* mixer_ = nullptr;
    std::uint32_t device_ = 0;
    int channels_ = 2;
    bool subsystem_ = false;
};

} // namespace engine
