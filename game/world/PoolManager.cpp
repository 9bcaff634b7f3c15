/*
 * Creates pools of inactive copies and hands them out again on request. SetUpInit must have run
 * for a template before GetPollObject can serve it. Taking a copy does not mark it: the caller has
 * to activate it, or the next request returns the same one.
 */
#include "game/world/PoolManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"

namespace {

// Pre-warmed copies wait off to the side until someone places them.
const engine::Vector3 kParkedPosition(20.0f, 0.0f, 0.0f);

} // namespace

// An amount of 0 still makes a pool, which then grows on demand. A second pool for the same
// template would not be reached, since the search stops at the first match.
void PoolManager::SetUpInit(engine::GameObject* poolPrefab, int amount, engine::Transform* parent) {
    if (!poolPrefab) {
        engine::Log::Warning(engine::Str("pool '", name(), "': a template slot is empty; no pool made for it"));
        return;
    }
    Pool pool;
    pool.poolPrefab = poolPrefab;
    pool.parentSpawn = parent;
    for (int i = 0; i < amount; ++i) {
        engine::GameObject* copy = engine::Instantiate(poolPrefab, parent);
        if (!copy) continue;
        copy->transform()->SetLocalPosition(kParkedPosition);
        copy->SetActive(false);
        pool.listPoolObject.emplace_back(copy);
    }
    listPool.push_back(std::move(pool));
}

engine::GameObject* PoolManager::GetPollObject(const engine::GameObject* poolPrefab) {
    if (!poolPrefab) return nullptr;
    for (Pool& pool : listPool) {
        if (pool.poolPrefab.Get() != poolPrefab) continue;
        for (const auto& copy : pool.listPoolObject) {
            // A copy someone destroyed reads null and is passed over.
            if (copy && !copy->activeInHierarchy()) return copy.Get();
        }
        engine::GameObject* copy = engine::Instantiate(pool.poolPrefab.Get(), pool.parentSpawn.Get());
        if (!copy) return nullptr;
        // A new copy is made inactive so that callers get the same state as from a reused one.
        copy->SetActive(false);
        pool.listPoolObject.emplace_back(copy);
        return copy;
    }
    return nullptr;
}
