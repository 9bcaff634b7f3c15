#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The 32 named layers shared by every object. The built-in ones are always there; the game
// names its own at start (`Layers::Register("Shootable", 8)`). Names are process-wide.
class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kTransparentFX = 1;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kWater = 4;
    static constexpr int kUI = 5;

    // Names a free layer. Registering the same name on the same layer again is a no-op; a
    // clash (bad index, built-in layer, name or layer taken) is logged and refused.
    static bool Register(std::string_view name, int layer);
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Back to the built-in names only (tests).
    static void ResetToDefaults();
};

class LayerMask {
public:
    static constexpr int kNothing = 0;
    static constexpr int kAllLayers = ~0;
    // Every layer but "Ignore Raycast".
    static constexpr int kDefaultRaycastLayers = ~(1 << Layers::kIgnoreRaycast);

    // Unknown names are logged and left out.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int GetMask(const std::vector<std::string>& names);
    static constexpr int Of(int layer) { return (layer >= 0 && layer < Layers::kCount) ? int(1u << layer) : 0; }
    static constexpr bool Contains(int mask, int layer) { return (unsigned(mask) & unsigned(Of(layer))) != 0; }
};

inline constexpr int kDefaultRaycastLayers = LayerMask::kDefaultRaycastLayers;

// Tags are plain strings on GameObject; these are the ones every scene knows, plus the
// game's own registered at start so that a misspelt tag in a comparison shows up in the log.
class Tags {
public:
    static constexpr const char* kUntagged = "Untagged";
    static constexpr const char* kPlayer = "Player";
    static constexpr const char* kMainCamera = "MainCamera";
    static constexpr const char* kRespawn = "Respawn";
    static constexpr const char* kFinish = "Finish";
    static constexpr const char* kEditorOnly = "EditorOnly";
    static constexpr const char* kGameController = "GameController";

    static void Register(std::string_view tag);
    static bool IsDefined(std::string_view tag);
    // True when `tag` equals `expected`; logs once per name when `expected` was never defined.
    static bool Matches(std::string_view tag, std::string_view expected);
    static void ResetToDefaults();
};

} // namespace engine
