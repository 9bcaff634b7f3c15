#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound: mono float samples in -1..1 at its own sample rate. Immutable once made, so the
// mixing thread can read it while the game holds the same clip.
class AudioClip {
public:
    enum class Origin { Synthesized, File, Code };
    using Maker = std::function<std::vector<float>()>;

    AudioClip(std::string name, int sampleRate, std::vector<float> samples, Origin origin = Origin::Code);
    // Samples made on first use, on whichever thread asks first: a clip that is never played (every clip of a
    // headless run) costs nothing to hold.
    AudioClip(std::string name, int sampleRate, Maker make, Origin origin);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int sampleCount() const { return int(samples().size()); }
    const std::vector<float>& samples() const {
        if (make_) std::call_once(made_, [this] {
                samples_ = make_();
                ready_.store(true);
            });
        return samples_;
    }
    float length() const { return sampleRate_ > 0 ? float(double(samples().size()) / sampleRate_) : 0.0f; }
    Origin origin() const { return origin_; }
    // Whether the samples exist yet (tests and start-up figures).
    bool isMade() const { return !make_ || ready_.load(); }

private:
    std::string name_;
    int sampleRate_;
    Maker make_;
    mutable std::once_flag made_;
    mutable std::vector<float> samples_;
    mutable std::atomic<bool> ready_{false};
    Origin origin_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// The game's clips by name. assets/audio/<name>.wav is used when it is present and readable;
// otherwise the clip is synthesized from its name, so the game needs no binary asset at all.
// Clips are made once and shared; every call with the same name returns the same clip.
class AudioClips {
public:
    // Never null: a missing or broken file falls back to the synthesized clip.
    static AudioClipPtr Get(std::string_view name);

    // The folder that holds audio/; empty restores the default (<exe dir>/../assets, else the
    // source tree's assets/). Forgets every cached clip; clips already handed out live on.
    static void SetAssetRoot(const std::filesystem::path& root);
    static std::filesystem::path assetRoot();
    // Forgets the cache, so the next Get looks at the files again.
    static void Clear();
    // A name is only ever a file stem: no separators, no "..", nothing empty.
    static bool IsSafeName(std::string_view name);
};

} // namespace engine
