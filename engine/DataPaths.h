#pragma once
#include <filesystem>
#include <string_view>

namespace engine {

// Where the player's saves, prefs and logs live.
// Order: SetOverride (the --data-dir option), $PETSHOP_DATA_DIR, $XDG_DATA_HOME/petshop,
// $HOME/.local/share/petshop.
class DataPaths {
public:
    // An empty path clears the override.
    static void SetOverride(const std::filesystem::path& dir);
    // Resolved on every call (cheap), created the first time a given directory is returned.
    static std::filesystem::path Directory();
    // `name` is a fixed file name; anything with '/' or ".." is logged and made safe.
    static std::filesystem::path File(std::string_view name);
    // The authored assets: "assets" beside the program's folder when it holds `folder` (an
    // installed or copied build), else the source tree's own.
    static std::filesystem::path AssetRoot(std::string_view folder);
};

} // namespace engine
