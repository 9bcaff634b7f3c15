#pragma once
// Whole merged meshes hidden behind one big opaque box (a fixture's back or side panel, a wall):
// a rack seen from behind costs the software rasteriser every triangle of its goods for no
// pixel. Header-only so the headless tests can check what counts as hidden without a GL context.
//
// A point is hidden when the line from the eye to it passes through a face of a closed opaque
// box that faces the eye, and the point lies beyond that face. The points hidden by one face
// make a convex region (the face's pyramid from the eye, past the face's plane), so a box whose
// eight corners are all in it is hidden whole. Only faces wholly past the near plane count: a
// clipped face hides nothing where it is cut away.
#include "engine/Bounds.h"
#include "engine/Math.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace engine {

class BoxOccluders {
public:
    // What a point must lie past a face by (metres), so depth rounding never lets it through.
    static constexpr float kMargin = 0.002f;

    // Starts over for an eye at `eye` looking along `forward`, with the near plane at `nearClip`.
    void Begin(const Vector3& eye, const Vector3& forward, float nearClip) {
        eye_ = eye;
        forward_ = forward;
        near_ = nearClip;
        // Any two directions across the view do to place things on a plane before the eye.
        const Vector3 up = std::fabs(forward.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
        right_ = Normalized(glm::cross(up, forward));
        up_ = glm::cross(forward, right_);
        faces_.clear();
        last_ = 0;
        gridFaces_ = SIZE_MAX;
    }

    // Takes the faces towards the eye of the unit box (-0.5..0.5) under `model`, each at least
    // `minArea` square metres, and the box as a whole. A squashed box gives nothing.
    void AddBox(const Matrix4& model, float minArea) {
        // Drawn as nothing when squashed flat.
        const float det = glm::determinant(glm::mat3(model));
        if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return;
        const Vector3 centre(model * Vector4(0, 0, 0, 1));
        const Vector3 axes[3] = {Vector3(model[0]) * 0.5f, Vector3(model[1]) * 0.5f, Vector3(model[2]) * 0.5f};
        const std::size_t firstFace = faces_.size();
        bool facing[3][2] = {}; // [axis][side]: towards the eye
        Vector4 frontPlanes[3];
        int fronts = 0;
        for (int a = 0; a < 3; ++a) {
            Vector3 out = glm::cross(axes[(a + 1) % 3], axes[(a + 2) % 3]);
            if (glm::dot(out, axes[a]) < 0.0f) out = -out;
            out = Normalized(out);
            for (int side = 0; side < 2; ++side) {
                const Vector3 n = side ? out : -out;
                const Vector3 mid = centre + (side ? axes[a] : -axes[a]);
                facing[a][side] = glm::dot(eye_ - mid, n) > kMargin;
                if (facing[a][side]) frontPlanes[fronts++] = Vector4(-n, glm::dot(n, mid) - kMargin);
            }
        }
        for (int a = 0; a < 3; ++a) {
            const Vector3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            const Vector3 across = glm::cross(u, v) * 4.0f; // the face's area along its normal
            const float area = glm::length(across);
            if (!(area >= minArea) || !std::isfinite(area)) continue;
            for (float side : {-1.0f, 1.0f}) {
                const Vector3 mid = centre + axes[a] * side;
                Vector3 out = across / area;
                if (glm::dot(out, mid - centre) < 0.0f) out = -out;
                // Facing the eye: the eye is outside the face's plane.
                if (glm::dot(eye_ - mid, out) <= kMargin) continue;
                const std::array<Vector3, 4> corners = {mid - u - v, mid + u - v, mid + u + v, mid - u + v};
                bool pastNear = true;
                for (const Vector3& c : corners) pastNear = pastNear && glm::dot(c - eye_, forward_) > near_;
                if (!pastNear) continue;
                Face f;
                f.rect = Outline(corners.data(), corners.size());
                // Past the face: on its inner side by the margin.
                f.planes[0] = Vector4(-out, glm::dot(out, mid) - kMargin);
                for (int i = 0; i < 4; ++i) {
                    Vector3 n = glm::cross(corners[std::size_t(i)] - eye_, corners[std::size_t((i + 1) % 4)] - eye_);
                    if (glm::dot(n, mid - eye_) < 0.0f) n = -n;
                    f.planes[i + 1] = Vector4(n, -glm::dot(n, eye_));
                }
                f.count = 5;
                faces_.push_back(f);
            }
        }
        // The whole box, for what its faces hide only together (a rack seen past a corner): a
        // point inside its outline and past every face towards the eye is behind the face its
        // line of sight enters by.
        if (fronts < 2 || faces_.size() == firstFace) return;
        bool pastNear = true;
        for (int i = 0; i < 8; ++i) {
            const Vector3 c = centre + axes[0] * ((i & 1) ? 1.0f : -1.0f) + axes[1] * ((i & 2) ? 1.0f : -1.0f) +
                              axes[2] * ((i & 4) ? 1.0f : -1.0f);
            pastNear = pastNear && glm::dot(c - eye_, forward_) > near_;
        }
        if (!pastNear) return;
        Face whole;
        {
            std::array<Vector3, 8> all;
            for (int i = 0; i < 8; ++i)
                all[std::size_t(i)] = centre + axes[0] * ((i & 1) ? 1.0f : -1.0f) +
                                      axes[1] * ((i & 2) ? 1.0f : -1.0f) + axes[2] * ((i & 4) ? 1.0f : -1.0f);
            whole.rect = Outline(all.data(), all.size());
        }
        for (int i = 0; i < fronts; ++i) whole.planes[whole.count++] = frontPlanes[i];
        // The outline: the edges between a face towards the eye and one turned away.
        for (int a = 0; a < 3; ++a)
            for (int sb = 0; sb < 2; ++sb)
                for (int sc = 0; sc < 2; ++sc) {
                    const int b = (a + 1) % 3, c = (a + 2) % 3;
                    if (facing[b][sb] == facing[c][sc]) continue;
                    const Vector3 mid = centre + axes[b] * (sb ? 1.0f : -1.0f) + axes[c] * (sc ? 1.0f : -1.0f);
                    Vector3 n = glm::cross(mid - axes[a] - eye_, mid + axes[a] - eye_);
                    if (glm::dot(n, centre - eye_) < 0.0f) n = -n;
                    whole.planes[whole.count++] = Vector4(n, -glm::dot(n, eye_));
                }
        faces_.push_back(whole);
    }

    // Whether the box `local` under `model` lies wholly behind one face taken.
    bool Hides(const Bounds& local, const Matrix4& model) const {
        if (faces_.empty()) return false;
        const Vector3 lo = local.min(), hi = local.max();
        std::array<Vector3, 8> corners;
        for (int i = 0; i < 8; ++i)
            corners[std::size_t(i)] =
                Vector3(model * Vector4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1.0f));
        return HidesCorners(corners);
    }
    // The same for a box already in the world.
    bool Hides(const Bounds& world) const {
        if (faces_.empty()) return false;
        const Vector3 lo = world.min(), hi = world.max();
        std::array<Vector3, 8> corners;
        for (int i = 0; i < 8; ++i)
            corners[std::size_t(i)] = Vector3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        return HidesCorners(corners);
    }

    // The shadows taken: one per face, and one per box with two or three faces taken.
    std::size_t faceCount() const { return faces_.size(); }

private:
    bool HidesCorners(const std::array<Vector3, 8>& corners) const {
        // Whatever a face hides lies past it, so past the near plane.
        for (const Vector3& c : corners)
            if (!(glm::dot(c - eye_, forward_) > near_)) return false;
        // Only a face whose outline from the eye holds the box's can hide it: a few comparisons
        // put most faces aside before their planes are tried.
        const Rect box = Outline(corners.data(), corners.size());
        auto hides = [&corners, &box](const Face& f) {
            if (box.lo.x < f.rect.lo.x || box.lo.y < f.rect.lo.y || box.hi.x > f.rect.hi.x || box.hi.y > f.rect.hi.y)
                return false;
            for (int i = 0; i < f.count; ++i)
                for (const Vector3& c : corners)
                    if (!(glm::dot(Vector3(f.planes[i]), c) + f.planes[i].w >= 0.0f)) return false;
            return true;
        };
        // Things drawn one after another tend to stand behind the same panel: that face first.
        if (last_ < faces_.size() && hides(faces_[last_])) return true;
        // A face whose outline holds the box's holds its lower corner: only the faces over that
        // corner's cell are tried.
        if (gridFaces_ != faces_.size()) BuildGrid();
        const auto [first, end] = CellOf(box.lo);
        for (std::size_t k = first; k < end; ++k) {
            const std::size_t i = cellFaces_[k];
            if (i != last_ && hides(faces_[i])) {
                last_ = i;
                return true;
            }
        }
        return false;
    }

    // Where points past the near plane land on a plane one metre before the eye.
    struct Rect {
        Vector2 lo, hi;
    };
    // Around the points (all past the near plane) as seen from the eye, a little wider than
    // rounding could ever make a point inside the planes below land.
    Rect Outline(const Vector3* points, std::size_t count) const {
        Rect r{Vector2(std::numeric_limits<float>::max()), Vector2(-std::numeric_limits<float>::max())};
        for (std::size_t i = 0; i < count; ++i) {
            const Vector3 d = points[i] - eye_;
            const Vector2 p = Vector2(glm::dot(d, right_), glm::dot(d, up_)) / glm::dot(d, forward_);
            r.lo = glm::min(r.lo, p);
            r.hi = glm::max(r.hi, p);
        }
        const Vector2 slack = (r.hi - r.lo) * 1e-4f + Vector2(1e-5f);
        r.lo -= slack;
        r.hi += slack;
        return r;
    }

    // One face's shadow, or a whole box's.
    struct Face {
        Vector4 planes[9]; // n, d: a point p is inside when dot(n, p) + d >= 0
        int count = 0;
        Rect rect; // the face's (or the box's) outline from the eye
    };
    Vector3 eye_{0.0f}, forward_{0.0f, 0.0f, 1.0f}, right_{1.0f, 0.0f, 0.0f}, up_{0.0f, 1.0f, 0.0f};
    float near_ = 0.0f;
    static constexpr int kCells = 16; // a side of the grid over the faces' outlines

    int Column(float v, int axis) const {
        const float t = (v - gridLo_[axis]) * gridScale_[axis];
        return t <= 0.0f ? 0 : t >= float(kCells - 1) ? kCells - 1 : int(t);
    }
    // The run of cellFaces_ listing the faces over the cell that holds `p` (clamped to the grid).
    std::pair<std::size_t, std::size_t> CellOf(const Vector2& p) const {
        const std::size_t c = std::size_t(Column(p.y, 1) * kCells + Column(p.x, 0));
        return {cellStart_[c], cellStart_[c + 1]};
    }
    // Lists each face under every cell its outline reaches (made on the first test after the
    // faces change).
    void BuildGrid() const {
        gridFaces_ = faces_.size();
        gridLo_ = Vector2(std::numeric_limits<float>::max());
        Vector2 hi(-std::numeric_limits<float>::max());
        for (const Face& f : faces_) {
            gridLo_ = glm::min(gridLo_, f.rect.lo);
            hi = glm::max(hi, f.rect.hi);
        }
        const Vector2 span = glm::max(hi - gridLo_, Vector2(1e-6f));
        gridScale_ = Vector2(float(kCells)) / span;
        cellStart_.assign(kCells * kCells + 1, 0);
        auto each = [this](const Face& f, auto&& visit) {
            for (int y = Column(f.rect.lo.y, 1); y <= Column(f.rect.hi.y, 1); ++y)
                for (int x = Column(f.rect.lo.x, 0); x <= Column(f.rect.hi.x, 0); ++x) visit(std::size_t(y * kCells + x));
        };
        for (const Face& f : faces_) each(f, [this](std::size_t c) { ++cellStart_[c + 1]; });
        for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
        cellFaces_.assign(cellStart_.back(), 0);
        std::vector<std::size_t> fill(cellStart_.begin(), cellStart_.end() - 1);
        for (std::size_t i = 0; i < faces_.size(); ++i) each(faces_[i], [&](std::size_t c) { cellFaces_[fill[c]++] = i; });
    }

    std::vector<Face> faces_;
    mutable std::size_t last_ = 0; // the face that hid the last box hidden
    // The faces by where their outlines lie, as of gridFaces_ faces.
    mutable std::size_t gridFaces_ = SIZE_MAX;
    mutable Vector2 gridLo_{0.0f}, gridScale_{1.0f};
    mutable std::vector<std::size_t> cellStart_, cellFaces_;
};

} // namespace engine
