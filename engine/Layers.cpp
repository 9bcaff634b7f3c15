/*
 * Holds the process-wide tables of layer names and tags, each a function-local static built on
 * first use. Layer registration fills free slots of a fixed array, and masks are built by looking
 * names up in that same array. A mask is a plain int computed at the call, so names must be
 * registered before it is asked for. Tags live in a separate set, with a second set remembering
 * which unknown ones were already logged.
 */
#include "engine/Layers.h"

#include "engine/Log.h"

#include <algorithm>
#include <array>
#include <set>

namespace engine {
namespace {
// Slots not assigned here stay empty, and an empty name is what marks a layer as free; 3 is the
// first such slot.
std::array<std::string, Layers::kCount> BuiltInLayers() {
    std::array<std::string, Layers::kCount> names;
    names[Layers::kDefault] = "Default";
    names[Layers::kTransparentFX] = "TransparentFX";
    names[Layers::kIgnoreRaycast] = "Ignore Raycast";
    names[Layers::kWater] = "Water";
    names[Layers::kUI] = "UI";
    return names;
}

std::array<std::string, Layers::kCount>& LayerNames() {
    static std::array<std::string, Layers::kCount> names = BuiltInLayers();
    return names;
}

// Checks a fresh built-in table, not the live one, so names the game added don't count. The index
// must already be in range.
bool IsBuiltInLayer(int layer) { return !BuiltInLayers()[std::size_t(layer)].empty(); }

const std::set<std::string, std::less<>>& BuiltInTags() {
    static const std::set<std::string, std::less<>> tags{Tags::kUntagged, Tags::kPlayer,   Tags::kMainCamera,
                                                        Tags::kRespawn,  Tags::kFinish,   Tags::kEditorOnly,
                                                        Tags::kGameController};
    return tags;
}

std::set<std::string, std::less<>>& TagNames() {
    static std::set<std::string, std::less<>> tags = BuiltInTags();
    return tags;
}

// Unknown tags already reported, so a comparison in an update loop logs once.
std::set<std::string, std::less<>>& ReportedTags() {
    static std::set<std::string, std::less<>> reported;
    return reported;
}
} // namespace

bool Layers::Register(std::string_view name, int layer) {
    if (layer < 0 || layer >= kCount) {
        Log::Error(Str("layer '", name, "': index ", layer, " is outside 0..", kCount - 1));
        return false;
    }
    if (name.empty()) {
        Log::Error(Str("layer ", layer, ": an empty name is refused"));
        return false;
    }
    auto& names = LayerNames();
    // Comes before the built-in check, so registering "Water" on layer 4 again succeeds.
    if (names[std::size_t(layer)] == name) return true;
    if (IsBuiltInLayer(layer)) {
        Log::Error(Str("layer ", layer, " is the built-in '", names[std::size_t(layer)], "'; '", name, "' refused"));
        return false;
    }
    if (!names[std::size_t(layer)].empty()) {
        Log::Error(Str("layer ", layer, " is already '", names[std::size_t(layer)], "'; '", name, "' refused"));
        return false;
    }
    // The slot is known to be free here, so a hit is on another layer. Names must stay unique
    // because lookup returns the lowest match.
    int existing = NameToLayer(name);
    if (existing >= 0) {
        Log::Error(Str("layer name '", name, "' is already layer ", existing, "; not registered again as ", layer));
        return false;
    }
    names[std::size_t(layer)] = std::string(name);
    return true;
}

int Layers::NameToLayer(std::string_view name) {
    // Without this, an empty name would match the first free slot.
    if (name.empty()) return -1;
    const auto& names = LayerNames();
    for (int i = 0; i < kCount; ++i)
        if (names[std::size_t(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return LayerNames()[std::size_t(layer)];
}

void Layers::ResetToDefaults() { LayerNames() = BuiltInLayers(); }

namespace {
template <class Range>
int MaskOf(const Range& names) {
    int mask = 0;
    for (const auto& n : names) {
        int layer = Layers::NameToLayer(n);
        if (layer < 0) {
            Log::Warning(Str("LayerMask: no layer is named '", std::string_view(n), "'; left out of the mask"));
            continue;
        }
        // Layers 4 and 8 give 16 | 256 = 272. Layer 31 sets the sign bit, so a valid mask can be
        // negative.
        mask |= LayerMask::Of(layer);
    }
    return mask;
}
} // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> names) { return MaskOf(names); }
int LayerMask::GetMask(const std::vector<std::string>& names) { return MaskOf(names); }

void Tags::Register(std::string_view tag) {
    if (tag.empty()) {
        Log::Error("an empty tag cannot be registered");
        return;
    }
    TagNames().emplace(tag);
}

bool Tags::IsDefined(std::string_view tag) { return TagNames().find(tag) != TagNames().end(); }

bool Tags::Matches(std::string_view tag, std::string_view expected) {
    // The insert runs only for undefined tags and reports true only the first time, which limits
    // the warning to one per name. The result below is unaffected.
    if (!IsDefined(expected) && ReportedTags().emplace(expected).second)
        Log::Warning(Str("tag '", expected, "' is compared but was never defined"));
    return tag == expected;
}

void Tags::ResetToDefaults() {
    TagNames() = BuiltInTags();
    // Lets an unknown tag be logged again after a reset.
    ReportedTags().clear();
}

} // namespace engine
