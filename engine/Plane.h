#pragma once
#include "engine/Math.h"

namespace engine {

// The points p with dot(normal, p) + distance = 0; the normal side is the positive one.
struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3& n, float d) : normal(n), distance(d) {}
    Plane(const Vector3& n, const Vector3& pointOnPlane) : normal(Normalized(n)), distance(-glm::dot(normal, pointOnPlane)) {}

    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
};

} // namespace engine
