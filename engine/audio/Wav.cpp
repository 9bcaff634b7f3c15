/*
 * Turns 16-bit PCM WAV bytes into mono float samples and back. LoadWavClip checks a file's size,
 * reads it whole and passes the bytes to ParseWav, which walks the chunks, validates the format
 * and mixes the channels down. ParseWav logs nothing: it reports through its error string, which
 * LoadWavClip turns into a warning. EncodeWav goes the other way, writing a fixed header and then
 * the samples. No state is kept between calls.
 */
#include "engine/audio/Wav.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
constexpr int kMaxChannels = 8;

// Built byte by byte, so neither the alignment of p nor the host's byte order matters: 44 AC 00 00
// gives 0xAC44, 44100. The caller has already checked that four bytes are there.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

bool Fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return false;
}

// Writes little-endian fields into a buffer sized up front.
struct Writer {
    // The write position; it moves with every field and is not checked against the buffer's end,
    // so the buffer must be sized for everything written.
    std::uint8_t* p;
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) *p++ = std::uint8_t(v >> (8 * i));
    }
    void U16(std::uint16_t v) {
        *p++ = std::uint8_t(v);
        *p++ = std::uint8_t(v >> 8);
    }
    void Tag(const char* tag) {
        std::memcpy(p, tag, 4);
        p += 4;
    }
};

} // namespace

std::optional<WavData> ParseWav(std::span<const std::uint8_t> bytes, std::string* error) {
    const std::size_t size = bytes.size();
    const std::uint8_t* b = bytes.data();
    // The length test comes first, so the comparisons do not read past a short input.
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        Fail(error, "not a RIFF/WAVE file");
        return std::nullopt;
    }
    // Streaming writers leave the RIFF size at 0 or wrong, so it is not trusted; every chunk is
    // checked against the real end of the bytes instead.
    const std::size_t end = size;

    bool haveFmt = false;
    int channels = 0, rate = 0, bits = 0, blockAlign = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataBytes = 0;

    std::size_t pos = 12;
    while (pos + 8 <= end) {
        const std::uint8_t* chunk = b + pos;
        const std::size_t chunkSize = U32(chunk + 4);
        const std::size_t body = pos + 8;
        // Compared by subtraction because body + chunkSize could wrap where size_t has 32 bits;
        // body is at most end here, so the difference cannot go below zero.
        if (chunkSize > end - body) {
            Fail(error, std::string("chunk '") + std::string(reinterpret_cast<const char*>(chunk), 4) +
                            "' runs past the end of the file");
            return std::nullopt;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the chunk.
            if (chunkSize < 16) {
                Fail(error, "format chunk too short");
                return std::nullopt;
            }
            const std::uint16_t format = U16(b + body);
            channels = U16(b + body + 2);
            // Capped before the cast, so a huge rate stays positive and fails the range check
            // below.
            rate = int(std::min<std::uint32_t>(U32(b + body + 4), 0x7fffffff));
            blockAlign = U16(b + body + 12);
            bits = U16(b + body + 14);
            if (format != 1) {
                Fail(error, "format " + std::to_string(format) + " is not plain PCM");
                return std::nullopt;
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b + body;
            dataBytes = chunkSize;
            break; // anything after the samples is of no interest
        }
        // A 5-byte chunk takes 6 bytes. If the last pad byte is absent, pos lands one past the end
        // and the loop simply stops.
        pos = body + chunkSize + (chunkSize & 1); // chunks are padded to even sizes
    }

    if (!haveFmt) {
        Fail(error, data ? "data chunk before any format chunk" : "no format chunk");
        return std::nullopt;
    }
    if (bits != 16) {
        Fail(error, std::to_string(bits) + "-bit samples (only 16-bit is read)");
        return std::nullopt;
    }
    if (channels < 1 || channels > kMaxChannels) {
        Fail(error, std::to_string(channels) + " channels");
        return std::nullopt;
    }
    if (rate < kMinRate || rate > kMaxRate) {
        Fail(error, "sample rate " + std::to_string(rate));
        return std::nullopt;
    }
    // Stereo must say 4. This also makes the divisor below non-zero.
    if (blockAlign != channels * 2) {
        Fail(error, "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                        " channels of 16 bits");
        return std::nullopt;
    }
    if (!data) {
        Fail(error, "no data chunk");
        return std::nullopt;
    }
    // Ten bytes of stereo give 10 / 4 = 2 frames.
    const std::size_t frames = dataBytes / std::size_t(blockAlign); // a torn last frame is dropped
    if (frames == 0) {
        Fail(error, "no samples");
        return std::nullopt;
    }

    WavData out;
    out.sampleRate = rate;
    out.channels = channels;
    out.samples.resize(frames);
    // Averages the channels and scales to -1..1 in one factor: stereo 16384 and 0 give 16384 /
    // 65536 = 0.25.
    const float scale = 1.0f / (32768.0f * float(channels));
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* frame = data + f * std::size_t(blockAlign);
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += std::int16_t(U16(frame + 2 * c));
        out.samples[f] = float(sum) * scale;
    }
    return out;
}

AudioClipPtr LoadWavClip(const std::filesystem::path& path, std::string name) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        Log::Warning(Str("audio: cannot read '", path.string(), "': ", ec.message()));
        return nullptr;
    }
    if (size > kMaxFileBytes) {
        Log::Warning(Str("audio: '", path.string(), "' is ", size, " bytes, more than a clip may be; not loaded"));
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        Log::Warning(Str("audio: cannot read '", path.string(), "'"));
        return nullptr;
    }
    std::string error;
    auto wav = ParseWav(bytes, &error);
    if (!wav) {
        Log::Warning(Str("audio: '", path.string(), "' refused: ", error));
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), wav->sampleRate, std::move(wav->samples),
                                       AudioClip::Origin::File);
}

std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate) {
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    // 12 bytes of RIFF header, 24 of format chunk and 8 of data header make 44.
    std::vector<std::uint8_t> out(44 + std::size_t(dataBytes));
    Writer w{out.data()};
    w.Tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 44 - 8 = 36.
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(1); // PCM
    w.U16(1); // mono
    w.U32(std::uint32_t(sampleRate));
    // Bytes per second: two for each mono sample.
    w.U32(std::uint32_t(sampleRate) * 2);
    w.U16(2);
    w.U16(16);
    w.Tag("data");
    w.U32(dataBytes);
    // Scaling by 32767 keeps +1 inside 16 bits. ParseWav divides by 32768, so 1.0 comes back as
    // about 0.99997.
    for (float s : samples) w.U16(std::uint16_t(std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    return out;
}

} // namespace engine
