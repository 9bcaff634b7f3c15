/*
 * Mixes the playing voices and reports what happens to them to the backend. Control calls edit
 * voices_ under mutex_, while Render, reached through Mix or Advance, moves the voices on and adds
 * their samples to the output. A voice that ends goes to finished_, and OnFrameStart later turns
 * it into an End event, so Render itself emits nothing. Events go out after the lock is released,
 * because Emit reads the master volume through a method that takes the same non-recursive mutex.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// 24000 frames at 48000 Hz give 0.5; a rate of zero or less gives 0 instead of a division by zero.
double Seconds(std::int64_t frames, int rate) { return rate > 0 ? double(frames) / rate : 0.0; }

} // namespace

AudioMixer::AudioMixer() : backend_(std::make_unique<NullAudioBackend>()) {
    // Starting from the present clock keeps the first OnFrameStart from counting the time before
    // the mixer existed as elapsed.
    lastRealtime_ = Engine::Current()->time().realtime;
    AudioFormat wanted;
    backend_->Open(*this, wanted);
    format_ = wanted;
}

AudioMixer::~AudioMixer() {
    // The device thread must be gone before the voices are.
    if (backend_) backend_->Close();
}

AudioMixer& AudioMixer::Get() { return Engine::Current()->GetOrCreateSystem<AudioMixer>(); }

bool AudioMixer::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) backend_->Close();
    backend_.reset();
    bool opened = false;
    AudioFormat wanted;
    // A null backend skips the open and so ends on the silent one, with no warning and a false
    // result.
    if (backend) {
        opened = backend->Open(*this, wanted);
        // Render sizes its output by the channel count and divides by the sample rate, so both
        // must be usable before the format is accepted.
        if (opened && (wanted.channels < 1 || wanted.channels > 2 || wanted.sampleRate <= 0)) {
            Log::Warning(Str("audio: backend '", backend->name(), "' opened an unusable format (", wanted.sampleRate,
                             " Hz, ", wanted.channels, " channels)"));
            backend->Close();
            opened = false;
        }
        if (!opened) Log::Warning(Str("audio: backend '", backend->name(), "' did not open; playing silently"));
    }
    if (opened) {
        backend_ = std::move(backend);
    } else {
        backend_ = std::make_unique<NullAudioBackend>();
        // The failed attempt may have written to wanted, so the null backend starts from the
        // defaults again.
        wanted = AudioFormat{};
        backend_->Open(*this, wanted);
    }
    {
        std::lock_guard lock(mutex_);
        format_ = wanted;
    }
    return opened;
}

AudioFormat AudioMixer::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

std::int64_t AudioMixer::framesMixed() const {
    std::lock_guard lock(mutex_);
    return framesMixed_;
}

float AudioMixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void AudioMixer::SetMasterVolume(float volume) {
    // NaN would pass through std::clamp, whose comparisons are both false for it, and spoil the
    // gains computed from master_. The old volume stays in force.
    if (!std::isfinite(volume)) {
        Log::Warning(Str("audio: master volume ", volume, " ignored"));
        return;
    }
    std::lock_guard lock(mutex_);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::Mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    Render(out, frames);
}

void AudioMixer::Advance(int frames) {
    if (frames > 0) Render(nullptr, frames);
}

// The lock is held for the whole block, so a change to a voice takes effect between blocks and not
// inside one. A null out moves the positions and produces no samples.
void AudioMixer::Render(float* out, int frames) {
    std::lock_guard lock(mutex_);
    const int ch = format_.channels;
    if (out) std::fill(out, out + std::size_t(frames) * std::size_t(ch), 0.0f);
    bool anyEnded = false;
    for (Voice& v : voices_) {
        if (v.p.paused) continue;
        const std::vector<float>& s = v.p.clip->samples();
        const double n = double(s.size());
        // Clip samples consumed per output frame: a 22050 Hz clip on a 44100 Hz device moves 0.5
        // at pitch 1 and 1.0 at pitch 2.
        const double step = double(v.p.pitch) * v.p.clip->sampleRate() / format_.sampleRate;
        // An empty clip has nothing to read, and a step of 0 (pitch 0) would be a divisor below.
        // An empty voice that does not loop ends at the start of this block; the others stay alive
        // where they are.
        if (n == 0 || step <= 0) {
            if (n == 0 && !v.p.loop) v.endFrame = framesMixed_;
            anyEnded |= v.endFrame >= 0;
            continue;
        }
        const float gain = GainLocked(v);
        if (!out || gain == 0.0f) {
            // Nothing to hear: only the position moves.
            if (v.p.loop) {
                v.pos = std::fmod(v.pos + step * frames, n);
            } else if ((n - v.pos) / step <= frames) {
                // The frames left round up to the first one at or past the end: 10 samples at step
                // 4 need 2.5, so the voice ends after 3 frames, as the audible loop would count
                // it.
                v.endFrame = framesMixed_ + std::int64_t(std::max(0.0, std::ceil((n - v.pos) / step)));
                v.pos = n;
            } else {
                v.pos += step * frames;
            }
        } else {
            for (int f = 0; f < frames; ++f) {
                const std::size_t i = std::size_t(v.pos);
                const float frac = float(v.pos - double(i));
                float x = s[i];
                if (frac != 0.0f) {
                    // Position 2.25 yields three quarters of sample 2 and one quarter of sample 3.
                    // After the last sample the blend goes to the first one when looping,
                    // otherwise to silence.
                    float next = i + 1 < s.size() ? s[i + 1] : (v.p.loop ? s[0] : 0.0f);
                    x += (next - x) * frac;
                }
                x *= gain;
                float* o = out + std::size_t(f) * std::size_t(ch);
                for (int c = 0; c < ch; ++c) o[c] += x;
                v.pos += step;
                if (v.pos >= n) {
                    if (v.p.loop) {
                        // A step can exceed the clip length, so one subtraction might not be
                        // enough: with 3 samples, position 10 wraps to 1.
                        v.pos = std::fmod(v.pos, n);
                    } else {
                        // Frame f has already been rendered, hence the + 1: a block starting at
                        // 1000 whose voice ends on f = 9 records 1010.
                        v.endFrame = framesMixed_ + f + 1;
                        break;
                    }
                }
            }
        }
        anyEnded |= v.endFrame >= 0;
    }
    if (anyEnded) {
        // endFrame is -1 until a voice ends. The test still holds for voices just moved into
        // finished_, because moving an integer leaves its value behind, so the erase finds the
        // same ones.
        auto ended = [](const Voice& v) { return v.endFrame >= 0; };
        for (Voice& v : voices_)
            if (ended(v)) finished_.push_back(std::move(v));
        voices_.erase(std::remove_if(voices_.begin(), voices_.end(), ended), voices_.end());
    }
    // Clamping waits for the full sum: 0.8 + 0.7 - 0.6 gives 0.9, where clamping after each voice
    // would give 0.4.
    if (out)
        for (std::size_t i = 0, e = std::size_t(frames) * std::size_t(ch); i < e; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // Counts every rendered or skipped frame, even with no voices, and serves as the clock for
    // event times. It must move last, since the end frames above are counted from the start of the
    // block.
    framesMixed_ += frames;
}

float AudioMixer::GainLocked(const Voice& v) const { return v.p.mute ? 0.0f : v.p.volume * v.p.scale * master_; }

VoiceInfo AudioMixer::InfoLocked(const Voice& v) const {
    VoiceInfo info;
    info.id = v.id;
    info.owner = v.p.owner;
    info.source = v.p.source;
    info.clip = v.p.clip->name();
    info.volume = GainLocked(v);
    info.pitch = v.p.pitch;
    info.loop = v.p.loop;
    info.oneShot = v.p.oneShot;
    info.paused = v.p.paused;
    info.time = v.pos / v.p.clip->sampleRate();
    return info;
}

// Call with mutex_ free: masterVolume() locks it. For that reason the gain is worked out again
// instead of calling GainLocked.
void AudioMixer::Emit(AudioEventKind kind, const Voice& v, double time) {
    AudioEvent e;
    e.kind = kind;
    e.frame = Engine::Current()->time().frameCount;
    e.time = time;
    e.source = v.p.source;
    e.clip = v.p.clip->name();
    e.volume = v.p.mute ? 0.0f : v.p.volume * v.p.scale * masterVolume();
    e.oneShot = v.p.oneShot;
    backend_->OnEvent(e);
}

AudioMixer::VoiceId AudioMixer::StartVoice(VoiceParams params) {
    // Ids start at 1, so 0 tells the caller that no voice was made.
    if (!params.clip) return 0;
    Voice v;
    v.id = nextId_++;
    v.p = std::move(params);
    const double n = double(v.p.clip->sampleCount());
    v.pos = std::clamp(v.p.startTime * v.p.clip->sampleRate(), 0.0, n);

    std::optional<Voice> evicted;
    double now;
    {
        std::lock_guard lock(mutex_);
        if (int(voices_.size()) >= kMaxVoices) {
            // New voices are appended, so the first match is the oldest one-shot. If there is
            // none, the oldest voice of any kind goes, looping ones included.
            auto victim = std::find_if(voices_.begin(), voices_.end(), [](const Voice& x) { return x.p.oneShot; });
            if (victim == voices_.end()) victim = voices_.begin();
            evicted = std::move(*victim);
            voices_.erase(victim);
        }
        // Stored as a copy, because v is still needed for the Start event, and once the lock is
        // free Render may already be moving or retiring the stored one.
        voices_.push_back(v);
        now = Seconds(framesMixed_, format_.sampleRate);
    }
    if (evicted) {
        Log::Debug(Str("audio: voice limit reached; '", evicted->p.clip->name(), "' on '", evicted->p.source,
                       "' stops early"));
        Emit(AudioEventKind::Stop, *evicted, now);
    }
    Emit(AudioEventKind::Start, v, now);
    return v.id;
}

// Changes the voices that pred picks under the lock, then emits one event for each from copies
// after unlocking. Voices already in the wanted paused state are skipped, so pausing twice emits a
// single Pause.
template <class Pred>
void AudioMixer::ChangeVoices(Change change, Pred pred) {
    std::vector<Voice> touched;
    double now;
    {
        std::lock_guard lock(mutex_);
        now = Seconds(framesMixed_, format_.sampleRate);
        for (Voice& v : voices_) {
            if (!pred(v)) continue;
            if (change == Change::Pause && v.p.paused) continue;
            if (change == Change::Resume && !v.p.paused) continue;
            if (change == Change::Pause) v.p.paused = true;
            if (change == Change::Resume) v.p.paused = false;
            touched.push_back(v);
            if (change == Change::Stop) v.id = 0; // ids start at 1: 0 marks the ones to drop
        }
        if (change == Change::Stop)
            voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id == 0; }),
                          voices_.end());
    }
    const AudioEventKind kind = change == Change::Stop    ? AudioEventKind::Stop
                                : change == Change::Pause ? AudioEventKind::Pause
                                                          : AudioEventKind::Resume;
    for (const Voice& v : touched) Emit(kind, v, now);
}

void AudioMixer::StopVoice(VoiceId id) {
    if (id) ChangeVoices(Change::Stop, [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::StopOwner(std::uint64_t owner) {
    ChangeVoices(Change::Stop, [owner](const Voice& v) { return v.p.owner == owner; });
}

void AudioMixer::PauseOwner(std::uint64_t owner, bool paused) {
    ChangeVoices(paused ? Change::Pause : Change::Resume, [owner](const Voice& v) { return v.p.owner == owner; });
}

// This and the other owner setters reach the main voice and the one-shots alike and emit no event.
void AudioMixer::SetOwnerVolume(std::uint64_t owner, float volume) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.p.owner == owner) v.p.volume = volume;
}

void AudioMixer::SetOwnerPitch(std::uint64_t owner, float pitch) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.p.owner == owner) v.p.pitch = pitch;
}

void AudioMixer::SetOwnerMute(std::uint64_t owner, bool mute) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.p.owner == owner) v.p.mute = mute;
}

void AudioMixer::SetVoiceLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == id) v.p.loop = loop;
}

void AudioMixer::SeekVoice(VoiceId id, double seconds) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == id)
            v.pos = std::clamp(seconds * v.p.clip->sampleRate(), 0.0, double(v.p.clip->sampleCount()));
}

// A voice that has ended left voices_ in Render, so it counts as not alive even before its End
// event goes out.
AudioMixer::VoiceState AudioMixer::State(VoiceId id) const {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
        if (v.id == id) return {true, v.p.paused, v.pos / v.p.clip->sampleRate()};
    return {};
}

std::vector<VoiceInfo> AudioMixer::Voices() const {
    std::lock_guard lock(mutex_);
    std::vector<VoiceInfo> out;
    out.reserve(voices_.size());
    for (const Voice& v : voices_) out.push_back(InfoLocked(v));
    return out;
}

int AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return int(voices_.size());
}

// Swapping the list out lets Emit run without the lock, and the reserve gives Render room for 16
// endings before it must allocate. Each End carries the time the voice finished, not the time of
// this call.
void AudioMixer::DrainFinished() {
    std::vector<Voice> done;
    int rate;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
        finished_.reserve(16);
        rate = format_.sampleRate;
    }
    for (const Voice& v : done) Emit(AudioEventKind::End, v, Seconds(v.endFrame, rate));
}

void AudioMixer::OnFrameStart() {
    const double now = Engine::Current()->time().realtime;
    const double elapsed = std::max(0.0, now - lastRealtime_);
    lastRealtime_ = now;
    // Pump comes before the drain so that voices it brings to their end are reported in this same
    // frame.
    backend_->Pump(elapsed);
    DrainFinished();
}

} // namespace engine
