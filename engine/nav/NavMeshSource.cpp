/*
 * Puts a navigation source component on an object and sets its kind, size and centre, returning
 * null when given no object.
 */
#include "engine/nav/NavMeshSource.h"

#include "engine/GameObject.h"

namespace engine {

NavMeshSource* NavMeshSource::AddTo(GameObject* go, NavMeshSourceKind kind, const Vector3& size,
                                    const Vector3& center) {
    if (!go) return nullptr;
    auto* s = go->AddComponent<NavMeshSource>();
    s->SetKind(kind);
    s->SetSize(size);
    s->SetCenter(center);
    return s;
}

} // namespace engine
