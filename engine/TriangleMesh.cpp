/*
 * Builds checked, immutable triangle meshes. Create refuses data that does not fit together,
 * splits it into faceted triangles when no normals come with it, makes the normals unit length,
 * computes the bounds and only then moves the data into the mesh. The order matters: Facet indexes
 * the arrays without testing them and relies on Check having passed.
 */
#include "engine/TriangleMesh.h"

#include "engine/Log.h"

#include <cmath>

namespace engine {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool Check(const TriangleMesh::Data& d, std::string* error) {
    const std::size_t n = d.positions.size();
    if (n == 0 || d.indices.size() < 3) return Fail(error, "no triangles");
    if (d.indices.size() % 3 != 0) return Fail(error, Str(d.indices.size(), " indices is not whole triangles"));
    if (!d.normals.empty() && d.normals.size() != n)
        return Fail(error, Str(d.normals.size(), " normals for ", n, " positions"));
    if (!d.uvs.empty() && d.uvs.size() != n) return Fail(error, Str(d.uvs.size(), " uvs for ", n, " positions"));
    if (!d.colors.empty() && d.colors.size() != n)
        return Fail(error, Str(d.colors.size(), " colours for ", n, " positions"));
    for (std::uint32_t i : d.indices)
        if (i >= n) return Fail(error, Str("index ", i, " past ", n, " positions"));
    // Normals are not tested for finite values here, as Create replaces bad ones.
    for (const Vector3& p : d.positions)
        if (!Finite(p)) return Fail(error, "a position is not a finite number");
    return true;
}

// Every triangle gets its own three corners with the face's normal: the look of a mesh that
// comes without normals.
void Facet(TriangleMesh::Data& d) {
    TriangleMesh::Data out;
    out.positions.reserve(d.indices.size());
    out.normals.reserve(d.indices.size());
    // Two triangles sharing an edge come in as 4 positions and 6 indices and go out as 6
    // positions, so no corner is shared and no normal blended.
    for (std::size_t t = 0; t + 2 < d.indices.size(); t += 3) {
        const std::uint32_t a = d.indices[t], b = d.indices[t + 1], c = d.indices[t + 2];
        Vector3 n = glm::cross(d.positions[b] - d.positions[a], d.positions[c] - d.positions[a]);
        // A triangle without area has no direction, so it gets straight up instead of a division
        // by zero.
        n = SqrMagnitude(n) > 0.0f ? glm::normalize(n) : Vector3(0, 1, 0);
        for (std::uint32_t i : {a, b, c}) {
            out.positions.push_back(d.positions[i]);
            out.normals.push_back(n);
            if (!d.uvs.empty()) out.uvs.push_back(d.uvs[i]);
            if (!d.colors.empty()) out.colors.push_back(d.colors[i]);
            out.indices.push_back(std::uint32_t(out.indices.size()));
        }
    }
    d = std::move(out);
}

} // namespace

std::shared_ptr<const TriangleMesh> TriangleMesh::Create(Data data, std::string* error) {
    if (!Check(data, error)) return nullptr;
    if (data.normals.empty()) Facet(data);
    for (Vector3& n : data.normals) n = Finite(n) && SqrMagnitude(n) > 0.0f ? glm::normalize(n) : Vector3(0, 1, 0);
    // The constructor is private, out of reach of make_shared.
    auto mesh = std::shared_ptr<TriangleMesh>(new TriangleMesh());
    // Starts at a real position, not at zero, so a mesh away from the origin gets a tight box;
    // Check has made sure there is one.
    Vector3 lo = data.positions[0], hi = data.positions[0];
    for (const Vector3& p : data.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    mesh->bounds_.SetMinMax(lo, hi);
    mesh->data_ = std::move(data);
    return mesh;
}

} // namespace engine
