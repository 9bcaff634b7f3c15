/*
 * Moves the mixer's voices by frame counts worked out from elapsed seconds, and keeps a bounded
 * log of events to query. Pump and Audible do nothing useful until Open has supplied the mixer,
 * and again after Close; the log stays readable throughout.
 */
#include "engine/audio/AudioBackend.h"

#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

NullAudioBackend::NullAudioBackend(AudioFormat format) : format_(format) {}

bool NullAudioBackend::Open(AudioMixer& mixer, AudioFormat& format) {
    mixer_ = &mixer;
    format = format_;
    pending_ = 0;
    return true;
}

void NullAudioBackend::Close() { mixer_ = nullptr; }

void NullAudioBackend::Pump(double seconds) {
    if (!mixer_ || !(seconds > 0) || !std::isfinite(seconds)) return;
    // Whole frames only; the remainder is carried, so the clock never drifts from game time.
    pending_ += seconds * format_.sampleRate;
    // At 44100 Hz, 0.001 s is 44.1 frames: 44 are played and 0.1 is carried. The small margin
    // counts 734.9999999 as 735, which can leave the remainder just below 0, hence the clamp.
    const double whole = std::floor(pending_ + 1e-6);
    pending_ -= whole;
    if (pending_ < 0) pending_ = 0;
    for (double left = whole; left > 0;) {
        // Split so that each count fits an int.
        const int chunk = int(std::min(left, 1.0e9));
        mixer_->Advance(chunk);
        left -= chunk;
    }
}

void NullAudioBackend::OnEvent(const AudioEvent& event) {
    // With a limit of 0 the loop below would pop from an empty log.
    if (logLimit_ == 0) return;
    while (log_.size() >= logLimit_) log_.pop_front();
    log_.push_back(event);
}

void NullAudioBackend::SetLogLimit(std::size_t limit) {
    logLimit_ = limit;
    while (log_.size() > logLimit_) log_.pop_front();
}

// Sees only events still in the log, so starts dropped by the limit or by ClearLog are not
// counted.
int NullAudioBackend::StartCount(std::string_view clip, std::string_view source) const {
    return int(std::count_if(log_.begin(), log_.end(), [&](const AudioEvent& e) {
        return e.kind == AudioEventKind::Start && e.clip == clip && (source.empty() || e.source == source);
    }));
}

std::vector<VoiceInfo> NullAudioBackend::Audible() const {
    std::vector<VoiceInfo> out;
    if (!mixer_) return out;
    for (auto& v : mixer_->Voices())
        if (!v.paused && v.volume > 0.0f) out.push_back(std::move(v));
    return out;
}

float NullAudioBackend::VolumeOf(std::string_view source) const {
    float loudest = 0.0f;
    for (const auto& v : Audible())
        if (v.source == source) loudest = std::max(loudest, v.volume);
    return loudest;
}

} // namespace engine
