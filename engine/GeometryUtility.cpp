#include "engine/GeometryUtility.h"

#include "engine/Camera.h"
#include "engine/Log.h"

namespace engine {

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Camera* camera) {
    if (!camera) {
        Log::Error("frustum planes asked of no camera; nothing will be culled");
        // Zero normals with a positive offset: every point is inside.
        std::array<Plane, 6> all;
        all.fill(Plane(Vector3(0.0f), 1.0f));
        return all;
    }
    return CalculateFrustumPlanes(camera->viewProjection());
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4& m) {
    // Rows of the clip matrix (GLM stores columns): inside means -w <= x, y, z <= w.
    auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes;
    for (int i = 0; i < 6; ++i) {
        Vector3 n(raw[i]);
        float len = glm::length(n);
        planes[std::size_t(i)] = len > 0.0f ? Plane(n / len, raw[i].w / len) : Plane(Vector3(0.0f), 1.0f);
    }
    return planes;
}

bool GeometryUtility::TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds) {
    for (const Plane& p : planes) {
        // The corner farthest along the normal: if even it is outside, the whole box is.
        float reach = glm::dot(glm::abs(p.normal), bounds.extents);
        if (p.GetDistanceToPoint(bounds.center) + reach < 0.0f) return false;
    }
    return true;
}

} // namespace engine
