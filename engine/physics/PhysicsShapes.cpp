// World-space shape geometry: placement from transforms, bounds and exact ray entry tests.
#include "engine/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::detail {
namespace {
// Floor for extents and radii: a box scaled to zero on one axis keeps a half extent of 1e-4 there
// instead of going flat.
constexpr float kMinDimension = 1e-4f;

Vector3 Axis(int a) { return a == 0 ? Vec3::right : (a == 2 ? Vec3::forward : Vec3::up); }

// Solves t*t + 2*b*t + k = 0, which holds only for a unit `d`. For radius 1 at the origin and a
// ray from (0, 0, -5) along +z, b = -5, k = 24 and disc = 1, so the entry is at 4. A start on the
// surface (k = 0) counts as inside, and a negative root means the sphere lies behind.
bool RaySphere(const Vector3& c, float r, const Vector3& o, const Vector3& d, float& t) {
    Vector3 oc = o - c;
    float b = glm::dot(oc, d);
    float k = glm::dot(oc, oc) - r * r;
    if (k <= 0.0f) return false; // starts inside
    float disc = b * b - k;
    if (disc < 0.0f) return false;
    float hit = -b - std::sqrt(disc);
    if (hit < 0.0f) return false;
    t = hit;
    return true;
}

float SegmentDistanceSq(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // `u` is the projection onto the segment, clamped to its ends; a zero-length segment falls
    // back to the point `a`.
    float u = len2 > 0.0f ? Mathf::Clamp01(glm::dot(p - a, ab) / len2) : 0.0f;
    return glm::length2(p - (a + ab * u));
}
} // namespace

Vector3 WorldShape::AxisDirection() const { return rotation * Axis(axis); }

// Compares only the fields its type uses, so leftover values in the others don't make two shapes
// differ.
bool WorldShape::SameGeometry(const WorldShape& o) const {
    if (type != o.type) return false;
    switch (type) {
    case ShapeType::Box: return halfExtents == o.halfExtents;
    case ShapeType::Sphere: return radius == o.radius;
    case ShapeType::Capsule: return radius == o.radius && halfHeight == o.halfHeight && axis == o.axis;
    }
    return false;
}

// Exact comparison: a quaternion and its negation are the same rotation but read as different
// poses.
bool WorldShape::SamePose(const WorldShape& o) const { return center == o.center && rotation == o.rotation; }

WorldShape ComputeWorldShape(const Collider& c) { return ComputeWorldShape(c, c.shapeDesc()); }

bool SameDesc(const ShapeDesc& a, const ShapeDesc& b) {
    return a.type == b.type && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.axis == b.axis && a.upright == b.upright;
}

// Scales are taken by size, so mirroring doesn't turn dimensions negative. `upright` drops the
// rotation of the shape only; its centre still goes through the full matrix.
WorldShape ComputeWorldShape(const Collider& c, const ShapeDesc& d) {
    Transform* t = c.transform();
    Vector3 scale = glm::abs(t->lossyScale());
    WorldShape s;
    s.type = d.type;
    s.rotation = d.upright ? Quat::Identity() : t->rotation();
    s.center = Vector3(t->localToWorldMatrix() * Vector4(d.center, 1.0f));
    switch (d.type) {
    case ShapeType::Box:
        s.halfExtents = glm::max(glm::abs(d.size * scale) * 0.5f, Vector3(kMinDimension));
        break;
    case ShapeType::Sphere:
        // A sphere can't stretch, so the largest scale wins: radius 0.5 under scale (1, 2, 4)
        // becomes 2.
        s.radius = std::max(std::fabs(d.radius) * std::max({scale.x, scale.y, scale.z}), kMinDimension);
        break;
    case ShapeType::Capsule: {
        // The clamp keeps the axis a valid index into `scale`.
        int a = std::clamp(d.axis, 0, 2);
        // The radius follows the larger of the two scales across the axis.
        float radial = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
        if (d.upright) radial = std::max(scale.x, scale.z);
        s.axis = d.upright ? 1 : a;
        s.radius = std::max(std::fabs(d.radius) * radial, kMinDimension);
        float h = std::fabs(d.height) * (d.upright ? scale.y : scale[a]);
        // The height includes both caps. Height 2 with radius 0.5 leaves a half segment of 0.5;
        // height 0.8 with radius 0.5 leaves 0, which makes the capsule a sphere.
        s.halfHeight = std::max(0.0f, h * 0.5f - s.radius);
        break;
    }
    }
    return s;
}

Bounds WorldBounds(const WorldShape& s) {
    Vector3 ext(0.0f);
    switch (s.type) {
    case ShapeType::Box: {
        glm::mat3 m = glm::mat3_cast(s.rotation);
        // Adding the absolute box axes, each times its half extent, gives the tightest world box.
        // A unit cube turned 45 degrees about y reaches about 0.707 along x and z.
        for (int i = 0; i < 3; ++i)
            ext += glm::abs(m[i]) * s.halfExtents[i];
        break;
    }
    case ShapeType::Sphere: ext = Vector3(s.radius); break;
    case ShapeType::Capsule: ext = glm::abs(s.AxisDirection()) * s.halfHeight + Vector3(s.radius); break;
    }
    return Bounds(s.center, ext * 2.0f);
}

namespace {
// Closest points of segments p1q1 and p2q2 (both may be points); returns the squared distance.
float SegmentSegmentDistanceSq(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float sParam = 0.0f, tParam = 0.0f;
    if (a <= 1e-12f && e <= 1e-12f) return glm::dot(r, r);
    if (a <= 1e-12f) {
        tParam = Mathf::Clamp01(f / e);
    } else {
        float c = glm::dot(d1, r);
        if (e <= 1e-12f) {
            sParam = Mathf::Clamp01(-c / a);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // For parallel segments the start of the first is as good a guess as any; the clamping
            // of tParam below then corrects it.
            sParam = denom > 1e-12f ? Mathf::Clamp01((b * f - c * e) / denom) : 0.0f;
            tParam = (b * sParam + f) / e;
            // Once tParam is clamped, sParam no longer fits and is solved again for that end. For
            // (0,0,0)-(1,0,0) and (2,1,0)-(3,1,0), tParam goes from -2 to 0 and sParam becomes 1,
            // giving a squared distance of 2.
            if (tParam < 0.0f) {
                tParam = 0.0f;
                sParam = Mathf::Clamp01(-c / a);
            } else if (tParam > 1.0f) {
                tParam = 1.0f;
                sParam = Mathf::Clamp01((b - c) / a);
            }
        }
    }
    return glm::length2((p1 + d1 * sParam) - (p2 + d2 * tParam));
}

// Works in the box's frame, where only the excess over each half extent counts. Local point (3,
// 0.5, -2) and half extents of 1 leave (2, 0, 1), so 5; a point inside gives 0.
float PointBoxDistanceSq(const Vector3& p, const WorldShape& box) {
    Vector3 local = glm::inverse(box.rotation) * (p - box.center);
    Vector3 outside = glm::max(glm::abs(local) - box.halfExtents, Vector3(0.0f));
    return glm::dot(outside, outside);
}

// Separating axis test: boxes are apart if their projections leave a gap on a face axis of either
// box or on a cross product of their edges. One such axis settles it.
bool BoxesTouch(const WorldShape& a, const WorldShape& b, float tol) {
    glm::mat3 ra = glm::mat3_cast(a.rotation), rb = glm::mat3_cast(b.rotation);
    Vector3 t = b.center - a.center;
    auto separated = [&](const Vector3& axis) {
        float len2 = glm::length2(axis);
        if (len2 < 1e-10f) return false; // parallel edges: covered by the face axes
        float pa = 0.0f, pb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            pa += std::fabs(glm::dot(ra[i], axis)) * a.halfExtents[i];
            pb += std::fabs(glm::dot(rb[i], axis)) * b.halfExtents[i];
        }
        // Cross product axes aren't unit length, so the tolerance is scaled by the axis length to
        // match the projections.
        return std::fabs(glm::dot(t, axis)) > pa + pb + tol * std::sqrt(len2);
    };
    for (int i = 0; i < 3; ++i)
        if (separated(ra[i]) || separated(rb[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(ra[i], rb[j]))) return false;
    return true;
}

// A sphere or capsule as its core segment and radius.
void Core(const WorldShape& s, Vector3& p, Vector3& q, float& r) {
    // A sphere becomes a segment of zero length, so one segment distance test serves every pairing
    // of spheres and capsules.
    Vector3 axis = s.type == ShapeType::Capsule ? s.AxisDirection() * s.halfHeight : Vector3(0.0f);
    p = s.center - axis;
    q = s.center + axis;
    r = s.radius;
}
} // namespace

// Callers must check `decided` before the result: when it is false, the returned false is no
// answer.
bool ShapesTouch(const WorldShape& a, const WorldShape& b, float tolerance, bool& decided) {
    decided = true;
    bool aBox = a.type == ShapeType::Box, bBox = b.type == ShapeType::Box;
    if (aBox && bBox) return BoxesTouch(a, b, tolerance);
    if (aBox || bBox) {
        const WorldShape& box = aBox ? a : b;
        const WorldShape& round = aBox ? b : a;
        // A capsule without a core segment is a sphere, so it stays with the exact point test.
        if (round.type == ShapeType::Capsule && round.halfHeight > 0.0f) {
            decided = false; // a capsule against a box is left to the general solver
            return false;
        }
        float reach = round.radius + tolerance;
        return PointBoxDistanceSq(round.center, box) <= reach * reach;
    }
    Vector3 p1, q1, p2, q2;
    float r1, r2;
    Core(a, p1, q1, r1);
    Core(b, p2, q2, r2);
    float reach = r1 + r2 + tolerance;
    return SegmentSegmentDistanceSq(p1, q1, p2, q2) <= reach * reach;
}

// `t` and `normal` are written only on a hit.
bool RayShape(const WorldShape& s, const Vector3& o, const Vector3& d, float maxDistance, float& t, Vector3& normal) {
    float hit = 0.0f;
    switch (s.type) {
    case ShapeType::Box: {
        // Turning the ray into the box's frame keeps lengths, so distances found there hold in the
        // world.
        Quaternion inv = glm::inverse(s.rotation);
        Vector3 lo = inv * (o - s.center);
        Vector3 ld = inv * d;
        float tEnter = -std::numeric_limits<float>::infinity();
        float tExit = std::numeric_limits<float>::infinity();
        int enterAxis = -1;
        for (int i = 0; i < 3; ++i) {
            float h = s.halfExtents[i];
            // A ray parallel to this pair of faces never crosses them, so it must already run
            // between them.
            if (std::fabs(ld[i]) < 1e-12f) {
                if (lo[i] < -h || lo[i] > h) return false;
                continue;
            }
            float t1 = (-h - lo[i]) / ld[i];
            float t2 = (h - lo[i]) / ld[i];
            if (t1 > t2) std::swap(t1, t2);
            // The ray is inside once it has entered the last pair of faces, and that pair gives
            // the normal. With h = 1, lo = -5 and ld = 1, the pair is entered at 4 and left at 6.
            if (t1 > tEnter) {
                tEnter = t1;
                enterAxis = i;
            }
            tExit = std::min(tExit, t2);
            if (tEnter > tExit) return false;
        }
        if (enterAxis < 0 || tEnter < 0.0f || tEnter > maxDistance) return false; // inside, behind or too far
        Vector3 n(0.0f);
        n[enterAxis] = ld[enterAxis] > 0.0f ? -1.0f : 1.0f;
        t = tEnter;
        normal = s.rotation * n;
        return true;
    }
    case ShapeType::Sphere:
        if (!RaySphere(s.center, s.radius, o, d, hit) || hit > maxDistance) return false;
        t = hit;
        normal = Normalized(o + d * hit - s.center);
        return true;
    case ShapeType::Capsule: {
        Vector3 axis = s.AxisDirection();
        Vector3 p0 = s.center - axis * s.halfHeight;
        Vector3 p1 = s.center + axis * s.halfHeight;
        float r = s.radius;
        // Tests the whole capsule first, since a start within its middle part could otherwise
        // report a cap's sphere as an entry.
        if (SegmentDistanceSq(o, p0, p1) <= r * r) return false; // starts inside
        float best = std::numeric_limits<float>::infinity();
        Vector3 bestNormal(0.0f);
        // The side: the ray against the infinite cylinder, kept within the core segment.
        Vector3 ba = p1 - p0, oa = o - p0;
        float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
        float a = baba - bard * bard;
        // `a` is near zero when the ray runs along the axis; then only the caps can be entered.
        if (baba > 0.0f && a > 1e-12f) {
            float b = baba * glm::dot(oa, d) - baoa * bard;
            float c = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
            float h = b * b - a * c;
            if (h >= 0.0f) {
                float tc = (-b - std::sqrt(h)) / a;
                // `y` is the position along the axis scaled by baba, so 0 to baba spans the core
                // segment. With half height 1, radius 0.5 and a ray from 5 units aside straight at
                // the centre, tc = 4.5 and y = 2 of 4, the middle.
                float y = baoa + tc * bard;
                if (tc >= 0.0f && y > 0.0f && y < baba) {
                    best = tc;
                    Vector3 p = o + d * tc;
                    bestNormal = Normalized(p - (p0 + ba * (y / baba)));
                }
            }
        }
        // Caps are tested as full spheres; the half buried in the cylinder can't win, as the side
        // is entered sooner.
        for (const Vector3& cap : {p0, p1}) {
            if (RaySphere(cap, r, o, d, hit) && hit < best) {
                best = hit;
                bestNormal = Normalized(o + d * hit - cap);
            }
        }
        // After a miss `best` is still infinite, which a finite maxDistance rejects;
        // PhysicsImpl::Raycast cuts its reach to a finite length beforehand.
        if (!(best <= maxDistance)) return false;
        t = best;
        normal = bestNormal;
        return true;
    }
    }
    return false;
}

} // namespace engine::detail
