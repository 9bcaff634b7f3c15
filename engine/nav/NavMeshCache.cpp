/*
 * Keeps baked tile layers in files, so that a later start with the same input can do without the
 * bake. The settings and boxes become a byte key, the key's hash names the file, and a file is
 * accepted only if its checksum and the whole stored key match. Reading and writing must agree on
 * one layout: magic, key size, key, layer count, each layer with its size, checksum. A file that
 * cannot be used gives an empty result and a failed write only a warning, so neither stops the
 * program.
 */
#include "engine/nav/NavMeshCache.h"

#include "engine/Log.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine::nav {
namespace {

namespace fs = std::filesystem;

// Bump whenever the bake turns the same input into other tiles (filters, area rules, layer layout):
// files of an older bake then no longer match any key.
constexpr std::uint32_t kBakeVersion = 1;
constexpr char kMagic[8] = {'P', 'S', 'N', 'A', 'V', 'T', 'I', 'L'};
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;
// Checked before the layer vector is sized, so that a bad count cannot ask for a huge allocation.
constexpr std::size_t kMaxLayers = 1 << 16;
// Includes the file just written, so at most three others stay beside it.
constexpr int kFilesKept = 4; // a few stages of the store, each with its own sources

void Put(std::string& out, const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
// Numbers go out in the machine's own byte order, and Reader takes them back the same way.
void PutU32(std::string& out, std::uint32_t v) { Put(out, &v, sizeof v); }
void PutU64(std::string& out, std::uint64_t v) { Put(out, &v, sizeof v); }
void PutF(std::string& out, float v) { PutU32(out, std::bit_cast<std::uint32_t>(v)); }

// 64-bit FNV-1a: names the file and checks its contents; the key itself is compared in full.
std::uint64_t Hash(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        // Where char is signed, a byte from 0x80 up would otherwise be sign-extended and disturb
        // the upper bits of the hash.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// Walks forward through bytes it does not own; they must outlive it and the views that Bytes hands
// out. A read that does not fit returns false and leaves the position alone, so at_ stays within
// the size and the subtractions cannot wrap.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Take(void* out, std::size_t n) {
        if (bytes_.size() - at_ < n) return false;
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool U32(std::uint32_t& v) { return Take(&v, sizeof v); }
    bool U64(std::uint64_t& v) { return Take(&v, sizeof v); }
    bool Bytes(std::size_t n, std::string_view& out) {
        if (bytes_.size() - at_ < n) return false;
        out = bytes_.substr(at_, n);
        at_ += n;
        return true;
    }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

void RemoveOldFiles(const fs::path& dir, const fs::path& keep) {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("navmesh-", 0) != 0 || e.path().extension() != ".cache" || e.path() == keep) continue;
        files.emplace_back(e.last_write_time(ec), e.path());
    }
    if (int(files.size()) < kFilesKept) return;
    // Newest first, so the oldest are removed. With six other files, those at index 3 to 5 go.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = std::size_t(kFilesKept - 1); i < files.size(); ++i) fs::remove(files[i].second, ec);
}

} // namespace

// Holds what shapes the layers, including the library's format versions. The obstacle and agent
// limits are left out because they only size the cache and the crowd. Boxes go in by position, so
// the same boxes in another order make another key.
std::string BakeKey(const NavMeshSettings& s, const std::vector<SourceBox>& boxes) {
    std::string key;
    // A box takes 4 bytes for its flag and 8 x 12 for its corners, 100 in all; the part before the
    // boxes takes 56.
    key.reserve(64 + boxes.size() * 100);
    PutU32(key, kBakeVersion);
    PutU32(key, DT_TILECACHE_VERSION);
    PutU32(key, DT_NAVMESH_VERSION);
    PutU32(key, DT_VERTS_PER_POLYGON);
    for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight, s.maxEdgeError})
        PutF(key, f);
    PutU32(key, std::uint32_t(s.tileSize));
    PutU64(key, boxes.size());
    for (const SourceBox& b : boxes) {
        PutU32(key, b.walkable ? 1 : 0);
        for (const Vector3& c : b.corners)
            for (int k = 0; k < 3; ++k) PutF(key, c[k]);
    }
    return key;
}

fs::path CacheFile(const fs::path& dir, const std::string& key) {
    char name[40];
    std::snprintf(name, sizeof name, "navmesh-%016llx.cache", static_cast<unsigned long long>(Hash(key)));
    return dir / name;
}

std::optional<std::vector<TileLayer>> ReadCache(const fs::path& file, const std::string& key) {
    std::error_code ec;
    // A missing file is the normal case for new input, so it gets no warning.
    if (!fs::exists(file, ec)) return std::nullopt;
    auto unusable = [&](const char* why) -> std::optional<std::vector<TileLayer>> {
        Log::Warning(Str("navigation cache '", file.string(), "' cannot be used (", why, "); baking again"));
        return std::nullopt;
    };
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxFileBytes) return unusable("unreadable or too large");
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (!in.good() && !in.eof()) return unusable("read error");

    Reader r(bytes);
    char magic[sizeof kMagic];
    std::uint64_t keySize = 0, checksum = 0;
    std::uint32_t layerCount = 0;
    std::string_view storedKey;
    if (!r.Take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return unusable("not a cache file");
    // Guards the subtraction below, which would wrap if the file held the magic and less than a
    // checksum.
    if (bytes.size() < sizeof kMagic + sizeof checksum) return unusable("cut short");
    std::memcpy(&checksum, bytes.data() + bytes.size() - sizeof checksum, sizeof checksum);
    const std::string_view body(bytes.data() + sizeof kMagic, bytes.size() - sizeof kMagic - sizeof checksum);
    if (Hash(body) != checksum) return unusable("damaged");
    // Named for our input but made from another: never trusted, and replaced by this bake.
    if (!r.U64(keySize) || keySize != key.size() || !r.Bytes(std::size_t(keySize), storedKey) || storedKey != key) {
        Log::Warning(Str("navigation cache '", file.string(), "' holds another bake's tiles; baking again"));
        return std::nullopt;
    }
    if (!r.U32(layerCount) || layerCount > kMaxLayers) return unusable("bad layer count");
    std::vector<TileLayer> layers(layerCount);
    for (TileLayer& layer : layers) {
        std::uint32_t n = 0;
        std::string_view data;
        // Bytes compares n with what is left before anything is allocated for it.
        if (!r.U32(n) || !r.Bytes(n, data)) return unusable("cut short");
        layer.data.assign(data.begin(), data.end());
    }
    // The reader also covers the checksum, so exactly its 8 bytes must remain; fewer would mean
    // that a layer had run into it.
    if (r.left() != sizeof checksum) return unusable("trailing bytes");
    return layers;
}

void WriteCache(const fs::path& file, const std::string& key, const std::vector<TileLayer>& layers) {
    std::string out;
    std::size_t size = sizeof kMagic + 16 + key.size();
    for (const TileLayer& l : layers) size += 4 + l.data.size();
    out.reserve(size);
    Put(out, kMagic, sizeof kMagic);
    PutU64(out, key.size());
    out += key;
    PutU32(out, std::uint32_t(layers.size()));
    for (const TileLayer& l : layers) {
        PutU32(out, std::uint32_t(l.data.size()));
        Put(out, l.data.data(), l.data.size());
    }
    // Leaves out the magic, which ReadCache likewise skips when it hashes the body.
    PutU64(out, Hash(std::string_view(out).substr(sizeof kMagic)));

    // Written beside the target and then renamed, so that a write broken off halfway leaves no
    // partial file under the real name.
    const fs::path tmp = file.string() + ".tmp";
    std::error_code ec;
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(out.data(), std::streamsize(out.size()));
        // Closed before the test, because buffered bytes may fail to reach the disk only at this
        // point.
        f.close();
        if (!f) {
            Log::Warning(Str("navigation cache: cannot write '", tmp.string(), "'; the next start bakes again"));
            fs::remove(tmp, ec);
            return;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        Log::Warning(Str("navigation cache: cannot put '", file.string(), "' in place (", ec.message(), ")"));
        fs::remove(tmp, ec);
        return;
    }
    // Reached only once the new file is in place, so a failed write costs none of the older ones.
    RemoveOldFiles(file.parent_path(), file);
}

} // namespace engine::nav
