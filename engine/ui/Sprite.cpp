/*
 * Supplies images by name from a shared cache, reading a PNG on first request and drawing a
 * labelled tile when none can be used. Get drives the path: cache, name check, file, then
 * Generate, whose result is cached just like a file's. Colour and label are computed from the name
 * alone, so a placeholder looks the same on each run. One mutex guards the cache and the root
 * folder; the drawing and naming helpers take no lock, which lets Get call them while holding it.
 */
#include "engine/ui/Sprite.h"

#include "engine/DataPaths.h"
#include "engine/Log.h"

#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

std::mutex cacheMutex;
std::unordered_map<std::string, SpritePtr> cache;
// Guarded by cacheMutex like the cache; empty means DefaultRoot() is used.
std::filesystem::path rootOverride;

std::filesystem::path DefaultRoot() { return DataPaths::AssetRoot("sprites"); }

// 5x7 capitals and digits for the placeholder labels, rows from the top.
const char* Glyph(char c) {
    // Each glyph is 35 characters, five per row, so the cell at (row, col) is at row * 5 + col.
    static const char* letters[26] = {
        "01110100011000111111100011000110001", "11110100011000111110100011000111110",
        "01110100011000010000100001000101110", "11110100011000110001100011000111110",
        "11111100001000011110100001000011111", "11111100001000011110100001000010000",
        "01110100011000010111100011000101111", "10001100011000111111100011000110001",
        "01110001000010000100001000010001110", "00111000100001000010000101001001100",
        "10001100101010011000101001001010001", "10000100001000010000100001000011111",
        "10001110111010110101100011000110001", "10001100011100110101100111000110001",
        "01110100011000110001100011000101110", "11110100011000111110100001000010000",
        "01110100011000110001101011001001101", "11110100011000111110101001001010001",
        "01111100001000001110000010000111110", "11111001000010000100001000010000100",
        "10001100011000110001100011000101110", "10001100011000110001100010101000100",
        "10001100011000110101101011010101010", "10001100010101000100010101000110001",
        "10001100010101000100001000010000100", "11111000010001000100010001000011111",
    };
    static const char* digits[10] = {
        "01110100011001110101110011000101110", "00100011000010000100001000010001110",
        "01110100010000100010001000100011111", "11111000100010000010000011000101110",
        "00010001100101010010111110001000010", "11111100001111000001000011000101110",
        "00110010001000011110100011000101110", "11111000010001000100010000100001000",
        "01110100011000101110100011000101110", "01110100011000101111000010001001100",
    };
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    if (c >= '0' && c <= '9') return digits[c - '0'];
    return nullptr;
}

// 32-bit FNV-1a over the bytes. std::hash would not do here, as its results may differ between
// library implementations and the tile colours with them.
std::uint32_t Hash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Takes the hue in degrees from 0 up to 360, the others in 0..1. For (90, 0.5, 0.8): c = 0.4, x =
// 0.2, m = 0.4, and the second sector gives (0.6, 0.8, 0.4).
Vector4 Hsv(float h, float s, float v) {
    float c = v * s, x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f)), m = v - c;
    Vector3 rgb = h < 60 ? Vector3(c, x, 0) : h < 120 ? Vector3(x, c, 0) : h < 180 ? Vector3(0, c, x)
                : h < 240 ? Vector3(0, x, c) : h < 300 ? Vector3(x, 0, c) : Vector3(c, 0, x);
    return Vector4(rgb + Vector3(m), 1.0f);
}

// Splits at characters that are not alphanumeric, from lower to upper case, and between letters
// and digits: "iconSword12" gives "icon", "Sword", "12". A run of capitals does not split, so
// "UIButton" stays one word.
std::vector<std::string> Words(std::string_view name) {
    std::vector<std::string> words;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) words.push_back(cur);
        cur.clear();
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c)) {
            flush();
            continue;
        }
        if (!cur.empty()) {
            unsigned char prev = static_cast<unsigned char>(cur.back());
            bool camel = std::islower(prev) && std::isupper(c);
            bool digitEdge = bool(std::isdigit(prev)) != bool(std::isdigit(c));
            if (camel || digitEdge) flush();
        }
        cur.push_back(char(c));
    }
    flush();
    return words;
}

SpritePtr Load(const std::string& name, const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, which the size of the copy
    // below relies on. The buffer belongs to stb_image and is freed once copied.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Warning(Str("sprite ", file.string(), " could not be read (", stbi_failure_reason(),
                         "); a generated tile stands in"));
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->width = w;
    s->height = h;
    s->pixels.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
    s->origin = Sprite::Origin::File;
    stbi_image_free(data);
    return s;
}

} // namespace

bool Sprites::IsSafeName(std::string_view name) {
    // An embedded NUL is refused as well, since it would cut short the C string that Load passes
    // on.
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string Sprites::LabelFor(std::string_view name) {
    static const char* generic[] = {"spr", "sprite", "icon", "ico", "img", "image", "ui", "btn", "button", "bg"};
    std::vector<std::string> words = Words(name);
    // A generic prefix goes only if another word remains: "icon_Sword" becomes "SW", while plain
    // "icon" keeps its word and becomes "IC". Several remaining words give the initials of the
    // first two, so "Red_Big_Box" is "RB".
    if (words.size() > 1) {
        std::string first = words.front();
        std::transform(first.begin(), first.end(), first.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (std::find(std::begin(generic), std::end(generic), first) != std::end(generic)) words.erase(words.begin());
    }
    std::string label;
    if (words.size() == 1) label = words[0].substr(0, 2);
    else
        for (std::size_t i = 0; i < words.size() && label.size() < 2; ++i) label.push_back(words[i][0]);
    std::transform(label.begin(), label.end(), label.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return label.empty() ? "?" : label;
}

Vector4 Sprites::ColorFor(std::string_view name) {
    std::uint32_t h = Hash(name);
    // Hue spans 0 to 359, saturation 0.45 to 0.69 and value 0.78 to 0.89, so tiles differ mainly
    // in hue and none comes out dark or grey. The shifts take each figure from a different part of
    // the hash.
    return Hsv(float(h % 360u), 0.45f + float((h >> 9) % 25u) / 100.0f, 0.78f + float((h >> 17) % 12u) / 100.0f);
}

SpritePtr Sprites::Generate(std::string_view name) { return Generate(name, ColorFor(name)); }

SpritePtr Sprites::Generate(std::string_view name, Vector4 tileColor) {
    const int n = kGeneratedSize;
    auto s = std::make_shared<Sprite>();
    s->name = std::string(name);
    s->width = s->height = n;
    s->origin = Sprite::Origin::Generated;
    s->tileColor = Vector4(Vector3(tileColor), 1.0f);
    s->label = LabelFor(name);
    // Starts fully transparent; pixels outside the rounded shape are skipped below and stay so.
    s->pixels.assign(std::size_t(n) * n * 4, 0);

    const Vector4 fill = s->tileColor, edge = Vector4(Vector3(fill) * 0.6f, 1.0f);
    // Weighted brightness picks the ink: above 0.6 the label is near black, otherwise white.
    const float lum = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
    const Vector4 ink = lum > 0.6f ? Vector4(0.1f, 0.1f, 0.1f, 1.0f) : Vector4(1.0f);
    auto byte = [](float v) { return std::uint8_t(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    // Three colours in all: their bytes are worked out once, only the tile's cover varies.
    struct Bytes {
        std::uint8_t r, g, b;
    };
    const auto bytesOf = [&](const Vector4& c) { return Bytes{byte(c.r), byte(c.g), byte(c.b)}; };
    const Bytes fillBytes = bytesOf(fill), edgeBytes = bytesOf(edge), inkBytes = bytesOf(ink);
    const std::uint8_t inkAlpha = byte(ink.a);
    auto put = [&](int x, int y, const Bytes& c, std::uint8_t alpha) {
        std::uint8_t* p = &s->pixels[(std::size_t(y) * n + std::size_t(x)) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = alpha;
    };
    // A rounded tile with a darker rim, edges softened by the signed distance.
    const float half = n * 0.5f - 1.0f, radius = n * 0.2f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Vector2 p(x + 0.5f - n * 0.5f, y + 0.5f - n * 0.5f);
            Vector2 q = glm::abs(p) - Vector2(half - radius);
            // Negative inside the tile, positive outside. With n = 96, half is 47 and radius 19.2:
            // pixel (94, 48) gets d = -0.5, full cover and the rim colour, while the corner (95,
            // 95) gets about 8.7 and is skipped. The rim is the band where d lies above -4.
            float d = glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            float cover = Mathf::Clamp01(0.5f - d);
            if (cover <= 0.0f) continue;
            put(x, y, d > -4.0f ? edgeBytes : fillBytes, byte(cover));
        }
    // The label, centred, in blocky pixels.
    const int chars = int(s->label.size());
    const int cellsWide = chars * 6 - 1;
    // Each character takes 5 cells plus a gap, with no gap after the last. Two characters are 11
    // cells wide, so scale = min(72 / 11, 56 / 7) = 6, and the label starts at (15, 27). LabelFor
    // returns at least one character, so cellsWide is at least 5.
    const int scale = std::max(1, std::min((n * 3 / 4) / cellsWide, (n * 7 / 12) / 7));
    const int x0 = (n - cellsWide * scale) / 2, y0 = (n - 7 * scale) / 2;
    for (int i = 0; i < chars; ++i) {
        const char* g = Glyph(s->label[std::size_t(i)]);
        // A character without a glyph, such as the "?" label, leaves its place blank.
        if (!g) continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (g[row * 5 + col] != '1') continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        put(x0 + (i * 6 + col) * scale + dx, y0 + row * scale + dy, inkBytes, inkAlpha);
            }
    }
    return s;
}

SpritePtr Sprites::Get(std::string_view name) {
    // Held through loading and drawing, so two threads asking for the same name get the same
    // sprite. std::mutex is not recursive: calling assetRoot() or Register() from here would
    // deadlock, hence the direct use of rootOverride.
    std::lock_guard lock(cacheMutex);
    std::string key(name);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    SpritePtr sprite;
    if (IsSafeName(name)) {
        std::filesystem::path root = rootOverride.empty() ? DefaultRoot() : rootOverride;
        std::filesystem::path file = root / "sprites" / (key + ".png");
        // With an error_code the check reports failure as false instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) sprite = Load(key, file);
    } else {
        Log::Warning(Str("sprite name \"", name, "\" is not a plain file name; a generated tile stands in"));
    }
    if (!sprite) sprite = Generate(name);
    cache.emplace(key, sprite);
    return sprite;
}

void Sprites::Register(SpritePtr sprite) {
    if (!sprite) return;
    std::lock_guard lock(cacheMutex);
    // Sprites handed out earlier live on through their holders' pointers; only later Get calls see
    // the replacement.
    cache[sprite->name] = std::move(sprite);
}

void Sprites::SetAssetRoot(const std::filesystem::path& root) {
    std::lock_guard lock(cacheMutex);
    rootOverride = root;
    // Entries from the old root would otherwise hide the new files. Sprites added by Register go
    // too and must be registered again.
    cache.clear();
}

std::filesystem::path Sprites::assetRoot() {
    std::lock_guard lock(cacheMutex);
    return rootOverride.empty() ? DefaultRoot() : rootOverride;
}

void Sprites::Clear() {
    std::lock_guard lock(cacheMutex);
    cache.clear();
}

} // namespace engine
