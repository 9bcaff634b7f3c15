#pragma once
#include "engine/Math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An image for the UI: RGBA8 pixels, rows from the top. Immutable once made.
struct Sprite {
    enum class Origin { File, Generated, Code };

    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    Origin origin = Origin::Code;
    // For a generated tile: its colour and the short label drawn on it.
    Vector4 tileColor{1.0f};
    std::string label;

    Vector2 size() const { return Vector2(float(width), float(height)); }
};

using SpritePtr = std::shared_ptr<const Sprite>;

// The game's sprites by name. assets/sprites/<name>.png is used when present and readable;
// otherwise a tile is generated at first use, in a colour derived from the name and labelled
// with a short tag taken from it, so every name shows something. Made once, then shared.
class Sprites {
public:
    // Never null: an unsafe name, a missing or a broken file gives the generated tile.
    static SpritePtr Get(std::string_view name);
    // A sprite made in code; it replaces any cached one of the same name.
    static void Register(SpritePtr sprite);

    // The folder that holds sprites/; empty restores the default (<exe dir>/../assets, else
    // the source tree's assets/). Forgets the cache.
    static void SetAssetRoot(const std::filesystem::path& root);
    static std::filesystem::path assetRoot();
    static void Clear();

    // A name is a file stem: no separators, no "..", nothing empty.
    static bool IsSafeName(std::string_view name);
    // The placeholder tile, its label ("spr_Blue" -> "BL", "Cage_1" -> "C1") and its colour.
    static SpritePtr Generate(std::string_view name);
    // The same tile in a colour of the caller's (a scene that knows what the icon stands for).
    static SpritePtr Generate(std::string_view name, Vector4 tileColor);
    static std::string LabelFor(std::string_view name);
    static Vector4 ColorFor(std::string_view name);

    static constexpr int kGeneratedSize = 96;
};

} // namespace engine
