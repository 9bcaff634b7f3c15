#pragma once
// The mesh renderers that are enabled on active objects, kept as they are enabled and disabled
// (a destroyed one is disabled first), so that drawing a frame walks these and nothing else.
#include "engine/Engine.h"

#include <cstdint>
#include <vector>

namespace engine {

class MeshRenderer;

class RendererList final : public EngineSystem {
public:
    // The running engine's list (empty before the first renderer is enabled).
    static const std::vector<MeshRenderer*>& Enabled();

    // In the order they were made, whatever order they were switched on in, so that a frame draws
    // the same way however it came about.
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    // Bumped whenever a renderer joins or leaves any list, so that what is built from the list
    // knows when to look again.
    static std::uint64_t version() { return version_; }

private:
    friend class MeshRenderer;
    static void Add(MeshRenderer* r);
    static void Remove(MeshRenderer* r);
    // Where `r` is, or would go, in `all`.
    static std::vector<MeshRenderer*>::iterator Position(std::vector<MeshRenderer*>& all, const MeshRenderer* r);

    std::vector<MeshRenderer*> renderers_;
    static inline std::uint64_t version_ = 0;
};

} // namespace engine
