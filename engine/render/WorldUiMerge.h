#pragma once
// World canvases (price tags, labels, boards) drawn in as few draws as their order allows: every
// canvas's vertices are moved into world space and its indices rebased into one shared buffer, so
// a command that uses the texture of the one drawn just before simply extends that draw. Anything
// drawn between two canvases (a transparent mesh, in the far-to-near pass) ends the run, so the
// order of what is blended stays as it was. Plain data, no GL: the scene pass uploads and draws it.
#include "engine/Math.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

struct WorldUiVertex {
    float position[3];
    float uv[2];
    std::uint32_t color; // RGBA8, as the UI lists carry it
};

// One command of a canvas's list: `count` indices from `firstIndex` with one texture.
struct WorldUiCommand {
    std::uint32_t texture = 0; // 0: the list's default (the font atlas)
    std::size_t firstIndex = 0;
    std::size_t count = 0;
};

struct WorldUiDraw {
    std::uint32_t texture = 0;
    std::size_t firstIndex = 0; // into indices()
    std::size_t count = 0;
    std::size_t segment = 0;    // how many Break()s came before it
};

class WorldUiMerge {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
        draws_.clear();
        segment_ = 0;
    }

    // One canvas's list, its vertices in canvas space (x, y; z = 0) and `model` taking that space
    // to the world. `V` has pos.x, pos.y, uv.x, uv.y and col; `I` is any unsigned index type.
    template <class V, class I>
    void Add(const Matrix4& model, std::span<const V> vertices, std::span<const I> indices,
             std::span<const WorldUiCommand> commands, std::uint32_t defaultTexture) {
        const std::size_t base = vertices_.size();
        vertices_.reserve(base + vertices.size());
        for (const V& v : vertices) {
            const Vector4 p = model * Vector4(v.pos.x, v.pos.y, 0.0f, 1.0f);
            vertices_.push_back({{p.x, p.y, p.z}, {v.uv.x, v.uv.y}, std::uint32_t(v.col)});
        }
        for (const WorldUiCommand& c : commands) {
            if (c.count == 0 || c.firstIndex + c.count > indices.size()) continue;
            const std::uint32_t texture = c.texture ? c.texture : defaultTexture;
            const std::size_t first = indices_.size();
            for (std::size_t k = 0; k < c.count; ++k) indices_.push_back(std::uint32_t(base + indices[c.firstIndex + k]));
            if (!draws_.empty() && draws_.back().texture == texture && draws_.back().segment == segment_)
                draws_.back().count += c.count;
            else
                draws_.push_back({texture, first, c.count, segment_});
        }
    }

    // Something else is drawn here: the next command starts a draw of its own.
    void Break() { ++segment_; }

    const std::vector<WorldUiVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<WorldUiDraw>& draws() const { return draws_; }

private:
    std::vector<WorldUiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<WorldUiDraw> draws_;
    std::size_t segment_ = 0;
};

} // namespace engine
