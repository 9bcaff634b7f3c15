/*
 * Builds sound clips from nothing but their names. Keywords in the lower-cased name choose a
 * recipe, and the name's hash seeds the generator that draws the recipe's parameters, so a name
 * gives the same sound each time, whatever its case. A recipe fills a buffer sample by sample and
 * has Finish set its level. Make does this at once, while MakeLazy hands the clip a function to do
 * it later. The order of random draws is part of the sound: adding or moving one changes those
 * after it.
 */
#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr double kTau = 6.283185307179586;

// Our own generator: the standard distributions differ between library versions, and a clip
// must sound the same everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9e3779b97f4a7c15ull) {}
    // Steps the state by a constant, then scrambles a copy of it; unsigned overflow wraps by
    // definition, so the sequence is the same on every platform.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // The top 53 bits divided by 2^53 fit a double exactly, so rounding can never produce 1.0.
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    double Signed() { return Unit() * 2.0 - 1.0; }
    // Gives 0 to n - 1; n must be positive, as it is the divisor.
    int Pick(int n) { return int(Next() % std::uint64_t(n)); }

private:
    std::uint64_t state_;
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool HasAny(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

// The length is cut to whole samples: 0.275 s at 22050 Hz is 6063.75, so 6063.
std::vector<float> Buffer(double seconds, int rate) { return std::vector<float>(std::size_t(seconds * rate), 0.0f); }

// Scales to a fixed peak and softens the first and last 2 ms so a clip never starts or stops on a click.
void Finish(std::vector<float>& s, int rate, float peak, bool fadeEdges = true) {
    float max = 0.0f;
    for (float v : s) max = std::max(max, std::fabs(v));
    // A silent buffer is left as it is, since its peak would be a zero divisor. Otherwise a peak
    // of 0.25 with a target of 0.5 doubles every sample.
    if (max > 0.0f)
        for (float& v : s) v *= peak / max;
    if (!fadeEdges) return;
    // At 22050 Hz this is 44 samples. The cap at half the size keeps the two ramps from
    // overlapping in a very short clip.
    const std::size_t fade = std::min(s.size() / 2, std::size_t(rate / 500));
    for (std::size_t i = 0; i < fade; ++i) {
        float g = float(i) / float(fade);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

std::vector<float> Tap(Rng& rng, int rate) {
    const double len = rng.Range(0.07, 0.11);
    const double tau = rng.Range(0.014, 0.026);
    const double thumpHz = rng.Range(70.0, 120.0);
    const double cutoff = rng.Range(0.08, 0.2); // one-pole low-pass coefficient: a soft floor, not a hiss
    auto s = Buffer(len, rate);
    double lp = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / rate;
        double env = std::exp(-t / tau);
        // Moves the fraction cutoff of the way towards each new noise value, so a smaller cutoff
        // sounds duller.
        lp += cutoff * (rng.Signed() - lp);
        // The line below multiplies this by env as well, so the thump fades with 0.6 of tau: at
        // tau 0.02 s it has 12 ms against the noise's 20 ms.
        double thump = std::sin(kTau * thumpHz * t) * std::exp(-t / (tau * 1.5));
        s[i] = float(env * (lp * 2.5 + 0.6 * thump));
    }
    Finish(s, rate, 0.55f);
    return s;
}

std::vector<float> Blip(Rng& rng, int rate) {
    static constexpr std::array<double, 4> kFirst = {987.77, 1046.5, 1174.66, 880.0};
    const double f1 = kFirst[std::size_t(rng.Pick(int(kFirst.size())))];
    // The second note lies a fourth or a fifth above the first: 880 Hz is followed by about 1173
    // or 1320 Hz.
    const double f2 = f1 * (rng.Pick(2) ? 4.0 / 3.0 : 3.0 / 2.0);
    const double n1 = 0.075, n2 = 0.2;
    auto s = Buffer(n1 + n2, rate);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / rate;
        bool second = t >= n1;
        double f = second ? f2 : f1;
        // Time restarts with the second note, so its envelope begins at full level and its sine at
        // zero phase.
        double lt = second ? t - n1 : t;
        double env = second ? std::exp(-lt / 0.07) : 1.0 - 0.3 * lt / n1;
        double ph = kTau * f * lt;
        s[i] = float(env * (std::sin(ph) + 0.3 * std::sin(3.0 * ph) + 0.15 * std::sin(5.0 * ph)));
    }
    Finish(s, rate, 0.6f);
    return s;
}

std::vector<float> Tick(Rng& rng, int rate) {
    const double f = rng.Range(1800.0, 3200.0);
    auto s = Buffer(rng.Range(0.012, 0.02), rate);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / rate;
        double env = std::exp(-t / 0.003);
        s[i] = float(env * (std::sin(kTau * f * t) + 0.3 * rng.Signed()));
    }
    Finish(s, rate, 0.5f, /*fadeEdges=*/false); // the click is the onset; only the tail is faded
    // The ramp runs backwards from the last sample, which becomes 0, over at most 1 ms.
    const std::size_t fade = std::min(s.size(), std::size_t(rate / 1000));
    for (std::size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= float(i) / float(fade);
    return s;
}

std::vector<float> Tone(Rng& rng, int rate) {
    const double f = rng.Range(300.0, 900.0);
    const double len = rng.Range(0.15, 0.45);
    const double attack = 0.008, decay = 0.06, sustain = rng.Range(0.45, 0.7), release = len * 0.4;
    const double harmonic = rng.Range(0.0, 0.4);
    const double vibHz = rng.Range(4.0, 7.0), vibDepth = rng.Range(0.0, 0.01);
    auto s = Buffer(len, rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / rate;
        // Rises to 1, falls to the sustain level and holds. With sustain 0.6, halfway through the
        // decay gives 0.8. Even the shortest tone, 0.15 s, starts its release at 0.09 s, after
        // attack and decay end at 0.068 s.
        double env = t < attack ? t / attack
                     : t < attack + decay ? 1.0 - (1.0 - sustain) * (t - attack) / decay
                                          : sustain;
        if (t > len - release) env *= std::max(0.0, (len - t) / release);
        // The vibrato changes the frequency constantly, so phase is summed step by step;
        // multiplying the current frequency by t would make the swings grow with time.
        phase += kTau * f * (1.0 + vibDepth * std::sin(kTau * vibHz * t)) / rate;
        s[i] = float(env * (std::sin(phase) + harmonic * std::sin(2.0 * phase)));
    }
    Finish(s, rate, 0.5f);
    return s;
}

std::vector<float> Chirp(Rng& rng, int rate, bool falling) {
    double lo = rng.Range(250.0, 450.0), hi = lo * rng.Range(1.8, 3.0);
    double from = falling ? hi : lo, to = falling ? lo : hi;
    const double len = rng.Range(0.12, 0.4);
    auto s = Buffer(len, rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double x = double(i) / double(s.size());
        // Equal times cover equal ratios: from 300 to 600 Hz the midpoint is about 424 Hz, not
        // 450.
        double f = from * std::pow(to / from, x); // an even sweep to the ear
        phase += kTau * f / rate;
        // Opens over the first twentieth of the clip while sinking in a straight line towards 0 at
        // the end.
        double env = std::min(1.0, x * 20.0) * (1.0 - x);
        s[i] = float(env * (std::sin(phase) + 0.2 * std::sin(2.0 * phase)));
    }
    Finish(s, rate, 0.5f);
    return s;
}

std::vector<float> Noise(Rng& rng, int rate) {
    const double len = rng.Range(0.2, 0.5);
    const int strokes = 1 + rng.Pick(3);
    const double lpA = rng.Range(0.2, 0.5);
    auto s = Buffer(len, rate);
    double lp = 0.0, prev = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double x = double(i) / double(s.size());
        // Half a sine per stroke, zero where strokes meet: with two strokes it peaks at x = 0.25
        // and is back at 0 at x = 0.5. Squaring it below softens those edges.
        double stroke = std::sin(0.5 * kTau * std::fmod(x * strokes, 1.0));
        lp += lpA * (rng.Signed() - lp);
        double band = lp - prev; // the high-passed low-pass: a swish, neither rumble nor hiss
        prev = lp;
        s[i] = float(stroke * stroke * band);
    }
    Finish(s, rate, 0.45f);
    return s;
}

// Chords are built on the scale of the key; each chord fades in and out to silence, so the
// progression loops without a seam.
std::vector<float> Music(Rng& rng, int rate) {
    static constexpr std::array<double, 5> kKeys = {130.81, 146.83, 174.61, 196.0, 220.0}; // C3 D3 F3 G3 A3
    // Each row lists four chord roots in semitones above the key.
    static constexpr int kProgressions[4][4] = {{0, 7, 9, 5}, {0, 9, 5, 7}, {9, 5, 0, 7}, {0, 5, 7, 5}};
    const double key = kKeys[std::size_t(rng.Pick(int(kKeys.size())))];
    const int* prog = kProgressions[rng.Pick(4)];
    const double chordLen = rng.Range(1.0, 1.25);
    const int notesPerChord = 4 + 2 * rng.Pick(2); // a plucked arpeggio over the pad
    // Every chord gets the same whole number of samples, so the four blocks fill the buffer
    // exactly, without gaps or overlap.
    const std::size_t chordSamples = std::size_t(chordLen * rate);
    std::vector<float> s(chordSamples * 4, 0.0f);

    for (int c = 0; c < 4; ++c) {
        const int root = prog[c];
        const bool minor = root == 9 || root == 2 || root == 4; // vi, ii, iii of a major key
        const int third = minor ? 3 : 4;
        // Twelve semitones double the frequency: root 7 on a 220 Hz key gives about 329.6 Hz.
        const double base = key * std::pow(2.0, root / 12.0);
        const double tones[3] = {base, base * std::pow(2.0, third / 12.0), base * std::pow(2.0, 7 / 12.0)};
        const double noteLen = chordLen / notesPerChord;
        for (std::size_t i = 0; i < chordSamples; ++i) {
            double t = double(i) / rate;
            double pad = std::min({1.0, t / 0.08, (chordLen - t) / 0.12});
            double v = 0.0;
            for (double f : tones) v += std::sin(kTau * f * t) + 0.25 * std::sin(kTau * 2.0 * f * t);
            v += 0.8 * std::sin(kTau * base * 0.5 * t); // bass
            v *= 0.18 * std::max(0.0, pad);
            // With a 1.2 s chord of four notes, t = 0.7 falls in note 2, 0.1 s after its start.
            // The min keeps rounding at the chord's end from opening an extra note.
            int n = std::min(notesPerChord - 1, int(t / noteLen));
            double nt = t - n * noteLen;
            double pluck = std::exp(-nt / 0.09) * std::min(1.0, nt / 0.004) * std::max(0.0, std::min(1.0, (chordLen - t) / 0.05));
            // The notes cycle through root, third and fifth an octave above the pad; a fourth note
            // returns to the root.
            v += 0.35 * pluck * std::sin(kTau * tones[n % 3] * 2.0 * t);
            s[std::size_t(c) * chordSamples + i] = float(v);
        }
    }
    // The chord envelopes already ramp at both ends, so only the level is set.
    Finish(s, rate, 0.45f, /*fadeEdges=*/false);
    return s;
}

} // namespace

// Folds case itself, so callers that pass the name as written get the same value as those that
// lower it first.
std::uint64_t AudioSynth::Hash(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
        h ^= std::uint8_t(std::tolower(static_cast<unsigned char>(c)));
        h *= 0x100000001b3ull;
    }
    return h;
}

// Words match anywhere in the name and the first matching line wins, so the order matters:
// "button_drop" becomes a Tick, not Noise. Names with no known word are split by hash, which keeps
// the choice stable for each name.
SynthRecipe AudioSynth::RecipeFor(std::string_view name) {
    const std::string n = Lower(name);
    if (HasAny(n, {"music"})) return SynthRecipe::Music;
    if (HasAny(n, {"footstep", "step"})) return SynthRecipe::Tap;
    if (HasAny(n, {"coin", "cash", "money", "dollar"})) return SynthRecipe::Blip;
    if (HasAny(n, {"click", "button"})) return SynthRecipe::Tick;
    if (HasAny(n, {"brush", "clean", "wipe", "box", "drop", "throw", "shelves"})) return SynthRecipe::Noise;
    if (HasAny(n, {"whining", "disappointed", "failed", "levelup", "complete", "success"})) return SynthRecipe::Chirp;
    return Hash(n) % 3 == 0 ? SynthRecipe::Chirp : SynthRecipe::Tone;
}

namespace {

// The clip's stated rate and the synthesis both come from this function; if they differed, the
// clip would play at the wrong pitch and length.
int RateOf(SynthRecipe recipe) { return recipe == SynthRecipe::Music ? AudioSynth::kMusicRate : AudioSynth::kEffectRate; }

std::vector<float> Synthesize(const std::string& lowerName) {
    Rng rng(AudioSynth::Hash(lowerName));
    const SynthRecipe recipe = AudioSynth::RecipeFor(lowerName);
    const int rate = RateOf(recipe);
    switch (recipe) {
    case SynthRecipe::Tap: return Tap(rng, rate);
    case SynthRecipe::Music: return Music(rng, rate);
    case SynthRecipe::Blip: return Blip(rng, rate);
    case SynthRecipe::Tick: return Tick(rng, rate);
    case SynthRecipe::Tone: return Tone(rng, rate);
    // These words make the sweep fall; the other Chirp names rise.
    case SynthRecipe::Chirp: return Chirp(rng, rate, HasAny(lowerName, {"whining", "disappointed", "failed"}));
    case SynthRecipe::Noise: return Noise(rng, rate);
    }
    return {};
}

} // namespace

AudioClipPtr AudioSynth::Make(std::string_view name) {
    // Only the synthesis uses the lower-cased name; the clip keeps the spelling it was given.
    const std::string n = Lower(name);
    return std::make_shared<AudioClip>(std::string(name), RateOf(RecipeFor(n)), Synthesize(n),
                                       AudioClip::Origin::Synthesized);
}

AudioClipPtr AudioSynth::MakeLazy(std::string_view name) {
    std::string n = Lower(name);
    // Must be worked out before n is moved into the function below. That function owns its string,
    // because the caller's view may be gone when it runs.
    const int rate = RateOf(RecipeFor(n));
    return std::make_shared<AudioClip>(std::string(name), rate, [n = std::move(n)] { return Synthesize(n); },
                                       AudioClip::Origin::Synthesized);
}

} // namespace engine
