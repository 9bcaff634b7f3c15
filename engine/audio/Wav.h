#pragma once
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct WavData {
    int sampleRate = 0;
    int channels = 0;           // of the file; the samples below are already mixed down to mono
    std::vector<float> samples; // mono, -1..1
};

// 16-bit PCM RIFF/WAVE only. Every size and offset is checked against the bytes actually
// there; on failure `error` says what was wrong and nothing is returned.
std::optional<WavData> ParseWav(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Reads and parses a file (at most 64 MiB). Logs a warning naming the file and returns null
// when it cannot be used.
AudioClipPtr LoadWavClip(const std::filesystem::path& path, std::string name);

// A 16-bit mono PCM file image of `samples` (clamped to -1..1); tests and tools write clips with it.
std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate);

} // namespace engine
