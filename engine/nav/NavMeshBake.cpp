// From boxes to a tiled, carvable mesh: each tile is voxelised on its own, split into height
// layers, and kept in the tile cache so that obstacles can be stamped in and the tile rebuilt.
#include "engine/Log.h"
#include "engine/nav/NavMeshDetour.h"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine::nav {
namespace {

// One tile may use more than this, up to the limit below, as long as the total over all tiles
// still fits.
constexpr int kLayersPerTile = 4; // capacity planning only; a flat store has one
constexpr int kMaxLayersPerTile = 32;
// Size of the query's node pool; a path search that needs more nodes ends with a partial path.
constexpr int kQueryNodes = 2048;

// Recast's own messages, warnings and errors only, into our log.
class RecastLog final : public rcContext {
public:
    RecastLog() : rcContext(true) { enableTimer(false); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_PROGRESS) return;
        std::string text = Str("navigation bake: ", std::string(msg, std::size_t(std::max(0, len))));
        if (category == RC_LOG_ERROR)
            Log::Error(text);
        else
            Log::Warning(text);
    }
};

// Flat arrays as Recast takes them: three floats per vertex, three indices per triangle. The
// bounds hold two floats per triangle, x then z, so those of triangle t are at t * 2 and t * 2 +
// 1.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> walkable; // per triangle: may become floor
    std::vector<float> triMin, triMax;   // per triangle xz bounds, for picking a tile's triangles
};

// The 12 triangles of a box, each wound so that its normal points out of the box (Recast tells
// floor from wall by the normal, and a mirrored transform would otherwise flip them all).
void AddBox(Geometry& g, const SourceBox& box) {
    // The bits of a corner index pick its side: 1 is +x, 2 is +y and 4 is +z, so corner 6 lies at
    // -x, +y, +z. Each row walks round its face, which lets it be split into two triangles from
    // its first corner.
    static const int kFaces[6][4] = {
        {0, 2, 6, 4}, {1, 5, 7, 3}, // -x, +x
        {0, 4, 5, 1}, {2, 3, 7, 6}, // -y, +y
        {0, 1, 3, 2}, {4, 6, 7, 5}, // -z, +z
    };
    Vector3 centre(0.0f);
    for (auto& c : box.corners) centre += c;
    centre /= 8.0f;
    // Indices are shared by all boxes, so each box is offset by the vertices before it; the third
    // box starts at 16.
    const int base = int(g.verts.size() / 3);
    for (auto& c : box.corners) {
        g.verts.push_back(c.x);
        g.verts.push_back(c.y);
        g.verts.push_back(c.z);
    }
    for (auto& f : kFaces) {
        const int quads[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
        for (auto& t : quads) {
            int a = t[0], b = t[1], c = t[2];
            const Vector3& pa = box.corners[std::size_t(a)];
            const Vector3& pb = box.corners[std::size_t(b)];
            const Vector3& pc = box.corners[std::size_t(c)];
            Vector3 n = glm::cross(pb - pa, pc - pa);
            // A normal pointing towards the centre is turned by swapping two corners. In a box
            // from -1 to 1, triangle 0, 2, 6 has the cross product (4, 0, 0) though its face lies
            // at x = -1, so it is stored as 0, 6, 2.
            if (glm::dot(n, (pa + pb + pc) / 3.0f - centre) < 0.0f) std::swap(b, c);
            g.tris.push_back(base + a);
            g.tris.push_back(base + b);
            g.tris.push_back(base + c);
            g.walkable.push_back(box.walkable ? 1 : 0);
            g.triMin.push_back(std::min({pa.x, pb.x, pc.x}));
            g.triMin.push_back(std::min({pa.z, pb.z, pc.z}));
            g.triMax.push_back(std::max({pa.x, pb.x, pc.x}));
            g.triMax.push_back(std::max({pa.z, pb.z, pc.z}));
        }
    }
}

// Owns Recast's intermediate results for one tile, so that every early return frees them. The free
// functions accept null, which covers a failed allocation.
struct TileScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcHeightfieldLayerSet* lset = nullptr;
    ~TileScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeHeightfieldLayerSet(lset);
    }
};

// Voxelises one tile and hands its layers to the tile cache. False only on a hard failure.
bool RasterizeTile(RecastLog& ctx, const rcConfig& base, const Geometry& g, int tx, int tz, dtTileCache* cache,
                   std::vector<TileLayer>* made, std::string& error) {
    rcConfig cfg = base;
    const float tileWorld = float(cfg.tileSize) * cfg.cs;
    // The tile is widened by the border on all four sides, so that filters and erosion near its
    // edge see the neighbouring geometry. With 32 cells of 0.25 and a border of 5, tile 1 covers 8
    // to 16 from the origin but is voxelised from 6.75 to 17.25, which is the 42 cells of
    // cfg.width.
    cfg.bmin[0] = base.bmin[0] + float(tx) * tileWorld - float(cfg.borderSize) * cfg.cs;
    cfg.bmin[2] = base.bmin[2] + float(tz) * tileWorld - float(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = base.bmin[0] + float(tx + 1) * tileWorld + float(cfg.borderSize) * cfg.cs;
    cfg.bmax[2] = base.bmin[2] + float(tz + 1) * tileWorld + float(cfg.borderSize) * cfg.cs;

    TileScratch s;
    s.solid = rcAllocHeightfield();
    s.chf = rcAllocCompactHeightfield();
    s.lset = rcAllocHeightfieldLayerSet();
    if (!s.solid || !s.chf || !s.lset) {
        error = "out of memory";
        return false;
    }
    if (!rcCreateHeightfield(&ctx, *s.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "could not create a heightfield";
        return false;
    }

    // Floors first with the usual merge threshold (a step within climb keeps its top walkable),
    // blockers after with none, so that even a low blocking box stays blocking.
    const std::size_t triCount = g.walkable.size();
    std::vector<unsigned char> area(1);
    for (int pass = 0; pass < 2; ++pass) {
        const bool floors = pass == 0;
        for (std::size_t t = 0; t < triCount; ++t) {
            if ((g.walkable[t] != 0) != floors) continue;
            // Skips triangles whose xz bounds miss the widened tile; touching it counts as inside.
            // A triangle across a tile edge is rasterized in each tile it reaches.
            if (g.triMax[t * 2] < cfg.bmin[0] || g.triMin[t * 2] > cfg.bmax[0] || g.triMax[t * 2 + 1] < cfg.bmin[2] ||
                g.triMin[t * 2 + 1] > cfg.bmax[2])
                continue;
            const int* tri = &g.tris[t * 3];
            // Only rcMarkWalkableTriangles can change this, and only for a slope within the limit.
            // The steep sides of a floor box and all of a blocker therefore go in as solid but not
            // walkable.
            area[0] = RC_NULL_AREA;
            if (floors)
                rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), int(g.verts.size() / 3), tri, 1,
                                        area.data());
            const float* v = g.verts.data();
            if (!rcRasterizeTriangle(&ctx, v + tri[0] * 3, v + tri[1] * 3, v + tri[2] * 3, area[0], *s.solid,
                                     floors ? cfg.walkableClimb : 0)) {
                error = "rasterization failed";
                return false;
            }
        }
    }

    // The order matters: the first filter can make spans walkable, while the next two only take
    // that away, at ledges and under low ceilings. Run last, the first one could undo their work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.solid);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid, *s.chf)) {
        error = "could not build the compact heightfield";
        return false;
    }
    // Pulls the walkable area back from walls and drops by the agent's radius, so that paths can
    // treat the agent as a point. It has to happen before the split, because the layers take their
    // areas from this field.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.chf)) {
        error = "erosion failed";
        return false;
    }
    // The layers leave the border out again, so the 42 cells of the example come back as 32 and
    // neighbouring tiles meet without overlap.
    if (!rcBuildHeightfieldLayers(&ctx, *s.chf, cfg.borderSize, cfg.walkableHeight, *s.lset)) {
        error = "could not split the tile into layers";
        return false;
    }

    // AddCachedLayers checks against the same limit, so a layer index written here also passes
    // there.
    const int layers = std::min(s.lset->nlayers, kMaxLayersPerTile);
    for (int i = 0; i < layers; ++i) {
        const rcHeightfieldLayer& layer = s.lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // Detour's tile y is the second ground axis, which is z here.
        header.ty = tz;
        header.tlayer = i;
        std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
        std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
        // The header keeps cell counts in single bytes, so these casts hold only for tiles of at
        // most 255 cells a side.
        header.width = (unsigned char)layer.width;
        header.height = (unsigned char)layer.height;
        header.minx = (unsigned char)layer.minx;
        header.maxx = (unsigned char)layer.maxx;
        header.miny = (unsigned char)layer.miny;
        header.maxy = (unsigned char)layer.maxy;
        header.hmin = (unsigned short)layer.hmin;
        header.hmax = (unsigned short)layer.hmax;
        unsigned char* data = nullptr;
        int size = 0;
        dtStatus st = dtBuildTileCacheLayer(cache->getCompressor(), &header, layer.heights, layer.areas, layer.cons,
                                            &data, &size);
        if (dtStatusFailed(st)) {
            error = "could not store a tile layer";
            return false;
        }
        // The caller's copy is taken while the buffer is still ours; once addTile succeeds, the
        // free-data flag makes the cache its owner.
        if (made) made->push_back({std::vector<unsigned char>(data, data + size)});
        st = cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr);
        if (dtStatusFailed(st)) {
            // A refused tile was not taken over, so it has to be freed here.
            dtFree(data);
            error = "the tile cache is full";
            return false;
        }
    }
    return true;
}

// Layers read back from a cache file: each must be a layer of this format for a tile of this mesh.
bool AddCachedLayers(const std::vector<TileLayer>& layers, int tilesX, int tilesZ, dtTileCache* cache,
                     std::string& error) {
    for (const TileLayer& layer : layers) {
        dtTileCacheLayerHeader header{};
        // A shorter layer would make the header copy below read past its end. The upper limit of
        // 16 MiB also keeps the size within int for the calls that follow.
        if (layer.data.size() < sizeof header || layer.data.size() > std::size_t(1) << 24) {
            error = "a cached layer has a bad size";
            return false;
        }
        std::memcpy(&header, layer.data.data(), sizeof header);
        if (header.magic != DT_TILECACHE_MAGIC || header.version != DT_TILECACHE_VERSION || header.tx < 0 ||
            header.tx >= tilesX || header.ty < 0 || header.ty >= tilesZ || header.tlayer < 0 ||
            header.tlayer >= kMaxLayersPerTile) {
            error = "a cached layer does not belong to this mesh";
            return false;
        }
        // The cache will release tile data with dtFree, so it needs a dtAlloc block of its own and
        // cannot be given the vector's memory.
        auto* data = static_cast<unsigned char*>(dtAlloc(int(layer.data.size()), DT_ALLOC_PERM));
        if (!data) {
            error = "out of memory";
            return false;
        }
        std::memcpy(data, layer.data.data(), layer.data.size());
        if (dtStatusFailed(cache->addTile(data, int(layer.data.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            error = "the tile cache refused a cached layer";
            return false;
        }
    }
    return true;
}

// Gives the smallest n for which 2^n is at least v: 1 gives 0, 5 gives 3 and 8 gives 3. Above 2^31
// the shift would run out of the type's range.
int Log2Ceil(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

// Copies the crowd's preset 0 and changes only some fields, so the rest keep the library's
// defaults. The crowd must be initialised first, as that is what fills the presets.
void SetAvoidance(dtCrowd* crowd) {
    // Moderate sampling: the game's crowds are small and mostly walk past each other.
    dtObstacleAvoidanceParams normal = *crowd->getObstacleAvoidanceParams(0);
    normal.velBias = 0.5f;
    normal.adaptiveDivs = 5;
    normal.adaptiveRings = 2;
    normal.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(kAvoidNormal, &normal);
    // Giving way: looks further ahead and cares more about time to collision than about keeping
    // its course.
    dtObstacleAvoidanceParams yield = normal;
    yield.weightDesVel = 1.0f;
    yield.weightToi = 5.0f;
    yield.horizTime = 4.0f;
    yield.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(kAvoidYield, &yield);
}

} // namespace

// ---------------------------------------------------------------------------------------------

BumpAllocator::~BumpAllocator() {
    for (void* p : overflow_) std::free(p);
}

// Everything handed out since the last reset becomes invalid. If demand outgrew the buffer, it is
// replaced by one a quarter larger than that demand, so the same load then fits: 1600 bytes asked
// of a 1024-byte buffer make the next one 2000. Growing only here means that blocks in use never
// move.
void BumpAllocator::reset() {
    for (void* p : overflow_) std::free(p);
    overflow_.clear();
    if (highWater_ > capacity_) {
        capacity_ = highWater_ + highWater_ / 4;
        buffer_ = std::make_unique<unsigned char[]>(capacity_);
    }
    top_ = 0;
    highWater_ = 0;
}

void* BumpAllocator::alloc(const std::size_t size) {
    // Rounded up to a multiple of 16 to keep later blocks aligned: 20 becomes 32. The high-water
    // mark adds up all requests since the reset, including those that went to the heap, and
    // freeing does not lower it.
    const std::size_t aligned = (size + 15) & ~std::size_t(15);
    highWater_ += aligned;
    if (buffer_ && top_ + aligned <= capacity_) {
        void* p = buffer_.get() + top_;
        top_ += aligned;
        return p;
    }
    // A full or absent buffer falls back to the heap, and the block is listed so that free, reset
    // or the destructor can release it.
    void* p = std::malloc(aligned);
    if (p) overflow_.push_back(p);
    return p;
}

void BumpAllocator::free(void* ptr) {
    // Bump memory goes at reset; overflow blocks go now, as they would with the plain heap.
    if (!ptr) return;
    // A pointer into the buffer is not in this list and is left alone; giving it to std::free
    // would corrupt the heap.
    auto it = std::find(overflow_.begin(), overflow_.end(), ptr);
    if (it != overflow_.end()) {
        std::free(ptr);
        overflow_.erase(it);
    }
}

// Tiles are kept as they are: both directions of the compressor interface only copy, after
// checking that the target has room.
dtStatus PlainLayers::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                               const int maxCompressedSize, int* compressedSize) {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, std::size_t(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus PlainLayers::decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                                 const int maxBufferSize, int* bufferSize) {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, std::size_t(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

// The tile cache calls this for each mesh tile it builds. The cache's own walkable area number
// becomes area 0, and every polygon gets the walk flag; without the flag the filter set up in
// Build would reject it.
void PolyFlags::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
        polyFlags[i] = kWalkFlag;
    }
}

Baked::~Baked() {
    // The crowd and the query point into the mesh; the tile cache only into our helpers.
    dtFreeCrowd(crowd);
    // Build can fail with some of these still null, which Detour's free functions ignore.
    dtFreeNavMeshQuery(query);
    dtFreeTileCache(cache);
    dtFreeNavMesh(mesh);
}

// Fits a tile grid round the walkable boxes, fills the tile cache from cached layers or by
// voxelising, builds the mesh from it, and then sets up the query and the crowd. On failure it
// returns null with the reason in error, and the half-built result frees itself. made receives
// copies of the layers only when nothing cached is passed.
std::unique_ptr<Baked> Build(const NavMeshSettings& s, const std::vector<SourceBox>& boxes, std::string& error,
                             const std::vector<TileLayer>* cached, std::vector<TileLayer>* made) {
    Geometry g;
    // The bounds start inside out, so the first walkable corner sets both ends.
    float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
    float topAll = -1e30f;
    bool anyWalkable = false;
    for (auto& b : boxes) {
        AddBox(g, b);
        for (auto& c : b.corners) {
            // Blockers count towards the overall top but not towards the bounds, so one standing
            // outside the floors adds no tiles.
            topAll = std::max(topAll, c.y);
            if (!b.walkable) continue;
            for (int k = 0; k < 3; ++k) {
                bmin[k] = std::min(bmin[k], c[k]);
                bmax[k] = std::max(bmax[k], c[k]);
            }
        }
        anyWalkable |= b.walkable;
    }
    if (!anyWalkable) {
        error = "no walkable source";
        return nullptr;
    }
    // Room above the highest floor for the clearance test against blockers overhead.
    bmax[1] = std::min(topAll, bmax[1] + s.agentHeight + 1.0f);
    // A lone flat floor would otherwise leave the grid almost no height: a floor box from -0.2 to
    // 0 with a 2 m agent gets its top at 1.8.
    bmax[1] = std::max(bmax[1], bmin[1] + s.agentHeight);
    // Whole cells from a grid line just below the floors, so that flat floors land on a cell top.
    bmin[1] = std::floor(bmin[1] / s.cellHeight) * s.cellHeight - s.cellHeight + s.cellHeight * 0.01f;
    for (int k : {0, 2}) {
        bmin[k] -= s.cellSize;
        bmax[k] += s.cellSize;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so rounding errs on the strict side: a
    // radius of 0.4 on 0.25 cells takes 2 cells, and a climb of 0.5 on 0.2 cells allows 2, which
    // is 0.4.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxSimplificationError = s.maxEdgeError;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileSize;
    // Erosion also eats inwards from the outer edge of the voxel field. A border wider than the
    // radius keeps that loss out of the tile's own cells.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // These are the bounds of the whole area; RasterizeTile replaces x and z for its tile and
    // keeps y.
    std::memcpy(cfg.bmin, bmin, sizeof(bmin));
    std::memcpy(cfg.bmax, bmax, sizeof(bmax));

    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
    auto out = std::make_unique<Baked>();
    // Rounded up so that a partly filled last tile is kept: 100 cells in tiles of 32 give 131 / 32
    // = 4.
    out->tilesX = (gw + s.tileSize - 1) / s.tileSize;
    out->tilesZ = (gh + s.tileSize - 1) / s.tileSize;
    const int maxTiles = out->tilesX * out->tilesZ * kLayersPerTile;
    const int tileBits = Log2Ceil(unsigned(maxTiles));
    // Tile and polygon numbers share 22 bits of Detour's 32-bit reference, and the other 10 tell
    // reused tiles apart. A grid of 4 x 4 tiles has 64 slots, so it takes 6 bits and leaves 16 for
    // polygons; at the limit of 14, only 8 remain, or 256 polygons per tile.
    if (tileBits > 14) {
        error = Str("the area needs ", out->tilesX, " x ", out->tilesZ, " tiles; use a larger tile size");
        return nullptr;
    }
    const int polyBits = 22 - tileBits;

    dtTileCacheParams tcp{};
    std::memcpy(tcp.orig, bmin, sizeof(bmin));
    tcp.cs = cfg.cs;
    tcp.ch = cfg.ch;
    tcp.width = s.tileSize;
    tcp.height = s.tileSize;
    // The tile cache takes the agent's sizes in world units, unlike rcConfig above, which has them
    // in cells.
    tcp.walkableHeight = s.agentHeight;
    tcp.walkableRadius = s.agentRadius;
    tcp.walkableClimb = s.maxClimb;
    tcp.maxSimplificationError = s.maxEdgeError;
    tcp.maxTiles = maxTiles;
    tcp.maxObstacles = s.maxObstacles;

    out->cache = dtAllocTileCache();
    out->mesh = dtAllocNavMesh();
    out->query = dtAllocNavMeshQuery();
    out->crowd = dtAllocCrowd();
    if (!out->cache || !out->mesh || !out->query || !out->crowd) {
        error = "out of memory";
        return nullptr;
    }
    // The cache keeps pointers to these three members, so the Baked object must stay at one
    // address for as long as the cache lives.
    if (dtStatusFailed(out->cache->init(&tcp, &out->alloc, &out->layers, &out->flags))) {
        error = "could not set up the tile cache";
        return nullptr;
    }
    dtNavMeshParams np{};
    std::memcpy(np.orig, bmin, sizeof(bmin));
    // Origin and tile size must agree with those of the tile cache, or its tiles would land in the
    // wrong places.
    np.tileWidth = float(s.tileSize) * s.cellSize;
    np.tileHeight = float(s.tileSize) * s.cellSize;
    np.maxTiles = maxTiles;
    np.maxPolys = 1 << polyBits;
    if (dtStatusFailed(out->mesh->init(&np))) {
        error = "could not set up the navigation mesh";
        return nullptr;
    }

    // The grid comes from the boxes in either case, so cached layers must have been baked from the
    // same boxes and settings.
    if (cached) {
        if (!AddCachedLayers(*cached, out->tilesX, out->tilesZ, out->cache, error)) return nullptr;
    } else {
        RecastLog ctx;
        for (int tz = 0; tz < out->tilesZ; ++tz)
            for (int tx = 0; tx < out->tilesX; ++tx)
                if (!RasterizeTile(ctx, cfg, g, tx, tz, out->cache, made, error)) return nullptr;
    }
    for (int tz = 0; tz < out->tilesZ; ++tz)
        for (int tx = 0; tx < out->tilesX; ++tx)
            if (dtStatusFailed(out->cache->buildNavMeshTilesAt(tx, tz, out->mesh))) {
                error = Str("could not build tile ", tx, ",", tz);
                return nullptr;
            }

    if (dtStatusFailed(out->query->init(out->mesh, kQueryNodes))) {
        error = "could not set up the path query";
        return nullptr;
    }
    if (!out->crowd->init(s.maxAgents, s.maxAgentRadius, out->mesh)) {
        error = "could not set up the crowd";
        return nullptr;
    }
    // Comes after the crowd's init, which creates the presets that this reads and replaces.
    SetAvoidance(out->crowd);
    out->filter.setIncludeFlags(kWalkFlag);
    out->filter.setExcludeFlags(0);
    return out;
}

} // namespace engine::nav
