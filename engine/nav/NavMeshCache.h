#pragma once
// Internal to engine/nav: baked tile layers kept on disk, so that a start with the same sources and
// settings skips the voxelisation. A file is used only when the whole bake input it was made from
// matches, byte for byte; anything else in it (damage, another build's format) is logged and the
// mesh is baked again.
#include "engine/nav/NavMeshDetour.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine::nav {

// Everything a bake's tiles depend on, as bytes: the bake's own version, the settings and every
// source box.
std::string BakeKey(const NavMeshSettings& settings, const std::vector<SourceBox>& boxes);

// "navmesh-<hash of the key>.cache" in `dir`.
std::filesystem::path CacheFile(const std::filesystem::path& dir, const std::string& key);

// The layers stored for `key`; nothing when there is no such file or it cannot be used (logged then).
std::optional<std::vector<TileLayer>> ReadCache(const std::filesystem::path& file, const std::string& key);
// Written whole under a temporary name, then renamed over; older cache files beyond the few
// newest go. A failure is logged and changes nothing else.
void WriteCache(const std::filesystem::path& file, const std::string& key, const std::vector<TileLayer>& layers);

} // namespace engine::nav
