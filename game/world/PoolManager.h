#pragma once
// Hands out inactive copies of templates instead of creating and destroying objects. A copy is
// in use while it is active; its owner gives it back by deactivating it. Nothing is ever
// destroyed, and a pool only grows, one copy at a time, when every copy is in use.
#include "engine/Component.h"
#include "game/world/Pool.h"

#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

class PoolManager : public engine::Component {
    ENGINE_COMPONENT(PoolManager)

    std::vector<Pool> listPool; // in creation order

    // A pool for the template with `amount` copies under `parent` (the scene root when null),
    // each inactive at local (20, 0, 0).
    void SetUpInit(engine::GameObject* poolPrefab, int amount, engine::Transform* parent);

    // The first free copy of the first pool of this template (by identity), still inactive;
    // a new copy when all are in use; null for a template no pool holds.
    engine::GameObject* GetPollObject(const engine::GameObject* poolPrefab);
};
