/*
 * Forwards the static volume calls to the current engine's mixer, which holds the value.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioMixer.h"

namespace engine {

float AudioListener::volume() { return AudioMixer::Get().masterVolume(); }

void AudioListener::SetVolume(float volume) { AudioMixer::Get().SetMasterVolume(volume); }

} // namespace engine
