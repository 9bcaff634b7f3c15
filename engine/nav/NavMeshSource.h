#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class NavMeshSourceKind {
    Walkable, // its top (and any other upward face) is floor
    Blocking, // a wall or solid box: never walkable, and agents keep their radius away from it
};

// Bake input: a box in the object's space (its transform's position, rotation and scale apply).
// Only read by NavMeshWorld::Bake(); changing it afterwards needs another bake.
class NavMeshSource final : public Component {
    ENGINE_COMPONENT(NavMeshSource)

    NavMeshSourceKind kind() const { return kind_; }
    void SetKind(NavMeshSourceKind k) { kind_ = k; }
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c) { center_ = c; }
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& s) { size_ = s; }

    // Shorthand for scene builders.
    static NavMeshSource* AddTo(GameObject* go, NavMeshSourceKind kind, const Vector3& size,
                                const Vector3& center = Vector3(0.0f));

private:
    NavMeshSourceKind kind_ = NavMeshSourceKind::Walkable;
    Vector3 center_{0.0f};
    Vector3 size_{1.0f};
};

} // namespace engine
