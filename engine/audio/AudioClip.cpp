/*
 * Finds clips by name and shares them through one cache guarded by a mutex. Get tries a WAV file
 * under the asset root and otherwise falls back to a synthesized clip whose samples are made
 * later. The root is worked out on first need and then kept until SetAssetRoot changes it.
 */
#include "engine/audio/AudioClip.h"

#include "engine/Log.h"
#include "engine/audio/AudioSynth.h"
#include "engine/audio/Wav.h"

#include <mutex>
#include <system_error>
#include <unordered_map>

namespace engine {
namespace {

struct ClipCache {
    std::mutex mutex;
    std::filesystem::path root; // empty: the default
    std::unordered_map<std::string, AudioClipPtr> clips;
};

ClipCache& Cache() {
    static ClipCache c;
    return c;
}

bool IsDir(const std::filesystem::path& p) {
    // The error_code overload makes an unreadable path count as "no" instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
}

// An installed game keeps assets/ next to bin/; a build tree runs from the source checkout.
std::filesystem::path DefaultRoot() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Two steps up from the program: game/bin/run gives game/assets.
    std::filesystem::path installed = ec ? std::filesystem::path() : exe.parent_path().parent_path() / "assets";
    if (!installed.empty() && IsDir(installed)) return installed;
    // Three steps up from this source file: past audio/, then engine/, to the top of the tree.
    std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
    if (IsDir(source)) return source;
    // Neither folder exists, but a path is still returned; Get then finds no file there and
    // synthesizes.
    return installed.empty() ? std::filesystem::path("assets") : installed;
}

// The caller must hold the mutex, as this may write root.
std::filesystem::path RootLocked(ClipCache& c) {
    if (c.root.empty()) c.root = DefaultRoot();
    return c.root;
}

} // namespace

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples, Origin origin)
    : name_(std::move(name)), sampleRate_(sampleRate > 0 ? sampleRate : 44100), samples_(std::move(samples)),
      origin_(origin) {}

// Only stores the maker; samples() runs it once, on first use.
AudioClip::AudioClip(std::string name, int sampleRate, Maker make, Origin origin)
    : name_(std::move(name)), sampleRate_(sampleRate > 0 ? sampleRate : 44100), make_(std::move(make)),
      origin_(origin) {}

// Refuses ".." anywhere, even inside "a..b". An embedded null is refused because it would cut the
// path short in system calls.
bool AudioClips::IsSafeName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

AudioClipPtr AudioClips::Get(std::string_view name) {
    auto& c = Cache();
    // Held through loading as well, so two threads asking for one name get the same clip. Nothing
    // called from here may re-enter AudioClips, since the mutex is not recursive.
    std::lock_guard lock(c.mutex);
    std::string key(name);
    if (auto it = c.clips.find(key); it != c.clips.end()) return it->second;

    AudioClipPtr clip;
    if (!IsSafeName(name)) {
        Log::Warning(Str("audio: clip name '", name, "' is not a plain name; no file is looked for"));
    } else {
        std::filesystem::path file = RootLocked(c) / "audio" / (key + ".wav");
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            clip = LoadWavClip(file, key);
            if (!clip) Log::Warning(Str("audio: clip '", key, "' is synthesized instead"));
        }
    }
    if (!clip) clip = AudioSynth::MakeLazy(key);
    // Fallback clips are cached too, so a file added later is noticed only after Clear or
    // SetAssetRoot.
    c.clips.emplace(std::move(key), clip);
    return clip;
}

void AudioClips::SetAssetRoot(const std::filesystem::path& root) {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.root = root;
    // Cached clips may have come from the old root.
    c.clips.clear();
}

std::filesystem::path AudioClips::assetRoot() {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    return RootLocked(c);
}

void AudioClips::Clear() {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.clips.clear();
}

} // namespace engine
