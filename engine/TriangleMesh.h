#pragma once
// An arbitrary triangle mesh in its object's own space, for parts that are not one of the
// primitives (a model's drawn geometry). Immutable once made and shared by every renderer
// that shows it; the desktop renderer uploads it once per mesh.
#include "engine/Bounds.h"
#include "engine/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class TriangleMesh {
public:
    struct Data {
        std::vector<Vector3> positions;
        std::vector<Vector3> normals;       // one per position, or empty: faceted normals are made
        std::vector<Vector2> uvs;           // one per position, or empty; v = 0 at the top of an image
        std::vector<Vector4> colors;        // one per position, or empty: white. Linear, as glTF keeps
                                            // them (a material's colour is sRGB, as authored)
        std::vector<std::uint32_t> indices; // three per triangle, wound as the primitives are:
                                            // cross(b - a, c - a) points out of the surface
    };

    // Null, with the reason in `error`, when the data cannot make a mesh: no triangles, an index
    // past the positions, attribute lists of the wrong length, non-finite positions.
    static std::shared_ptr<const TriangleMesh> Create(Data data, std::string* error = nullptr);

    const std::vector<Vector3>& positions() const { return data_.positions; }
    const std::vector<Vector3>& normals() const { return data_.normals; }
    const std::vector<Vector2>& uvs() const { return data_.uvs; }
    const std::vector<Vector4>& colors() const { return data_.colors; }
    const std::vector<std::uint32_t>& indices() const { return data_.indices; }
    bool hasColors() const { return !data_.colors.empty(); }
    std::size_t triangleCount() const { return data_.indices.size() / 3; }
    // Around every position, in the mesh's own space.
    const Bounds& bounds() const { return bounds_; }

private:
    TriangleMesh() = default;
    Data data_;
    Bounds bounds_;
};

using TriangleMeshPtr = std::shared_ptr<const TriangleMesh>;

} // namespace engine
