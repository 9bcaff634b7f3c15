#pragma once
// Internal to engine/nav: the Detour objects behind NavMeshWorld and the bake that makes them.
#include "engine/Math.h"
#include "engine/nav/NavMesh.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine::nav {

// One box of bake input, already in world space.
struct SourceBox {
    std::array<Vector3, 8> corners; // index bits: x (1), y (2), z (4); 0 is the local minimum
    bool walkable = true;
};

// Tile rebuilds allocate and drop the same few buffers over and over; a bump buffer that grows
// to the largest build avoids the heap in the steady state.
class BumpAllocator final : public dtTileCacheAlloc {
public:
    ~BumpAllocator() override;
    void reset() override;
    void* alloc(const std::size_t size) override;
    void free(void* ptr) override;

private:
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t capacity_ = 0, top_ = 0, highWater_ = 0;
    std::vector<void*> overflow_;
};

// Tiles are small and few; storing the layers as they are is cheaper than compressing them.
class PlainLayers final : public dtTileCacheCompressor {
public:
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

// Every walkable polygon gets area 0 and flag 1 (the default query filter needs a flag set).
class PolyFlags final : public dtTileCacheMeshProcess {
public:
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

inline constexpr unsigned short kWalkFlag = 1;

// Avoidance configurations by index (dtCrowdAgentParams::obstacleAvoidanceType).
enum AvoidanceType : unsigned char { kAvoidNormal = 0, kAvoidYield = 1 };

struct Baked {
    BumpAllocator alloc;
    PlainLayers layers;
    PolyFlags flags;
    dtNavMesh* mesh = nullptr;
    dtTileCache* cache = nullptr;
    dtNavMeshQuery* query = nullptr; // ours: paths, sampling, snapping (never the crowd's)
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    int tilesX = 0, tilesZ = 0;
    Baked() = default;
    Baked(const Baked&) = delete;
    Baked& operator=(const Baked&) = delete;
    ~Baked();
};

// One tile layer as the tile cache stores it (header and plain layer data).
struct TileLayer {
    std::vector<unsigned char> data;
};

// Builds mesh, tile cache, query and crowd from the boxes. Null (with `error` set) on failure.
// With `cached`, the tile layers come from there instead of being voxelised from the boxes; `made`,
// when given, receives every layer the bake voxelised.
std::unique_ptr<Baked> Build(const NavMeshSettings& settings, const std::vector<SourceBox>& boxes, std::string& error,
                             const std::vector<TileLayer>* cached = nullptr, std::vector<TileLayer>* made = nullptr);

inline const float* F(const Vector3& v) { return &v.x; }
inline Vector3 V(const float* p) { return Vector3(p[0], p[1], p[2]); }

} // namespace engine::nav
