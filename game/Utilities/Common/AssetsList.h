#pragma once
#include "engine/ui/Sprite.h"

#include <vector>

namespace Utilities::Common {

// A named list of assets as scene data, with a default for lookups that find nothing.
template <class T>
struct AssetsList {
    bool showBox = false;  // editor display only
    bool readonly = false; // editor display only
    std::vector<T> source;
    T defaultAsset{};
};

struct SpritesList : AssetsList<engine::SpritePtr> {
    SpritesList() { showBox = true; }
};

} // namespace Utilities::Common
