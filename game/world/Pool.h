#pragma once
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"

#include <vector>

// The copies made from one template, in creation order. A copy is free exactly while it is
// inactive in the hierarchy.
struct Pool {
    engine::Ref<engine::GameObject> poolPrefab;
    std::vector<engine::Ref<engine::GameObject>> listPoolObject;
    engine::Ref<engine::Transform> parentSpawn; // may be absent: copies go to the scene root
};
