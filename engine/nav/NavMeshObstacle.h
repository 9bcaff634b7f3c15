#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

#include <cstdint>

namespace engine {

class NavMeshWorld;

// A box (in the object's space) cut out of the navigation mesh while enabled, grown by the
// agent radius. Follows its transform: once it has moved or turned (yaw) past the thresholds
// the cut is redone. Only the yaw of the rotation counts; the box stays upright.
class NavMeshObstacle final : public Component {
    ENGINE_COMPONENT(NavMeshObstacle)

    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c) { center_ = c; }
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& s) { size_ = s; }
    float moveThreshold() const { return moveThreshold_; }
    void SetMoveThreshold(float metres) { moveThreshold_ = metres; }
    float turnThreshold() const { return turnThreshold_; }
    void SetTurnThreshold(float degrees) { turnThreshold_ = degrees; }

    // True once its cut has been handed to the mesh (the tiles are rebuilt that frame, or over
    // a few frames when very many change at once; path queries always wait for them).
    bool isCarved() const;

    ~NavMeshObstacle() override;
    NavMeshObstacle() = default;
    NavMeshObstacle(const NavMeshObstacle&) = default;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The box as carved: world centre, half extents before the agent radius, yaw in degrees.
    struct Box {
        Vector3 center{0.0f};
        Vector3 halfExtents{0.0f};
        float yaw = 0.0f;
    };
    Box WorldBox() const;

private:
    friend class NavMeshWorld;
    // Engine-side state; a copy (Instantiate) starts without any.
    struct Runtime {
        NavMeshWorld* world = nullptr;
        std::uint32_t ref = 0; // the tile cache's obstacle, 0 when none
        bool queued = false;   // waiting to be handed to the tile cache
        Box carved;            // what ref (or the queued add) stands for
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
    };

    Vector3 center_{0.0f};
    Vector3 size_{1.0f};
    float moveThreshold_ = 0.05f;
    float turnThreshold_ = 2.0f;
    Runtime rt_;
};

} // namespace engine
