/*
 * Opens an SDL playback device and feeds it from the mixer on SDL's audio thread. Open fills in
 * the fields the callback reads before it unpauses the device, and Close stops the device before
 * it clears the mixer. Close also undoes a half-finished Open, going by which fields are set.
 */
#include "engine/render/SdlAudio.h"

#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace engine {

SdlAudioBackend::~SdlAudioBackend() { Close(); }

bool SdlAudioBackend::DeviceLikely() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("SDL_AUDIODRIVER") || set("PULSE_SERVER")) return true;
    std::error_code ec;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        const std::filesystem::path dir(run);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    // With the error code, a missing /dev/snd gives an empty loop instead of an exception; one
    // playback or capture entry is enough.
    for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec))
        if (e.path().filename().string().rfind("pcmC", 0) == 0) return true;
    return false;
}

bool SdlAudioBackend::Open(AudioMixer& mixer, AudioFormat& format) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(Str("audio: no sound system (", SDL_GetError(), "); playing silently"));
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = format.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(format.channels);
    want.samples = 1024;
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = this;
    // SDL opens devices paused, so the callback does not run until the unpause below, by when
    // channels_ is set too.
    mixer_ = &mixer;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    // Rate and channel count may differ from what was asked, but not the sample format: SDL
    // converts from float itself.
    if (device_ == 0 || (have.channels != 1 && have.channels != 2)) {
        Log::Warning(Str("audio: no sound device (", device_ ? "unusable channel count" : SDL_GetError(),
                         "); playing silently"));
        Close();
        return false;
    }
    format.sampleRate = have.freq;
    format.channels = have.channels;
    channels_ = have.channels;
    Log::Info(Str("audio: ", SDL_GetCurrentAudioDriver(), " at ", have.freq, " Hz, ", int(have.channels), " channels"));
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioBackend::Close() {
    // Closing waits for a running callback, so Mix is never called after this returns.
    if (device_) SDL_CloseAudioDevice(device_);
    // Cleared so that a second Close, such as the destructor's, does nothing.
    device_ = 0;
    mixer_ = nullptr;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    // 8192 bytes of stereo floats are 8192 / 4 / 2 = 1024 frames.
    int frames = bytes / int(sizeof(float)) / b->channels_;
    if (b->mixer_)
        b->mixer_->Mix(reinterpret_cast<float*>(stream), frames);
    else
        SDL_memset(stream, 0, std::size_t(bytes));
}

} // namespace engine
