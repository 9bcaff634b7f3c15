#pragma once
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string_view>

namespace engine {

// What a synthesized clip is built from; chosen from words in the name, else from its hash.
enum class SynthRecipe {
    Tap,   // footsteps: a short filtered noise tap with a low thump
    Music, // a looping chord progression of a few seconds
    Blip,  // money: a bright two-note blip
    Tick,  // buttons: a very short click
    Tone,  // a tone with an envelope
    Chirp, // a pitch sweep, falling for sad sounds
    Noise, // a noise swish (brushing, boxes)
};

// Makes every clip the game names out of nothing but its name, the same samples on every run.
class AudioSynth {
public:
    static SynthRecipe RecipeFor(std::string_view name);
    static AudioClipPtr Make(std::string_view name);
    // The same clip, its samples made when first asked for.
    static AudioClipPtr MakeLazy(std::string_view name);
    // The name's 64-bit FNV-1a hash (of the lower-cased name): the seed of every choice.
    static std::uint64_t Hash(std::string_view name);

    static constexpr int kEffectRate = 44100;
    static constexpr int kMusicRate = 22050; // long and soft: half the rate is plenty
};

} // namespace engine
