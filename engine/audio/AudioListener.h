#pragma once
#include "engine/Component.h"

namespace engine {

// The ears of the scene. Only its global volume matters to this engine: there is no spatial
// sound, so where the listener stands changes nothing.
class AudioListener : public Component {
    ENGINE_COMPONENT(AudioListener)

    // Master volume over every source, 0..1 (default 1).
    static float volume();
    static void SetVolume(float volume);
};

} // namespace engine
