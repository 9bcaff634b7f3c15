#pragma once
#include "engine/Bounds.h"
#include "engine/Math.h"
#include "engine/Plane.h"

#include <array>
#include <span>

namespace engine {

class Camera;

// Frustum culling helpers.
class GeometryUtility {
public:
    // Left, right, bottom, top, near, far; normals point into the frustum.
    static std::array<Plane, 6> CalculateFrustumPlanes(const Camera* camera);
    static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4& viewProjection);
    // False only when the box lies wholly on the outer side of some plane. Boxes near a frustum
    // corner may pass although they are just outside: fine for culling, not for picking.
    static bool TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds);
};

} // namespace engine
