#pragma once
// The game's pool: its template lists (scene data) and one request per list. Every template
// but the UI ones gets two copies when the scene is created, before any start step runs.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/world/PoolManager.h"

#include <vector>

class PoolingObj : public PoolManager {
    ENGINE_COMPONENT(PoolingObj)

    // Set at creation, cleared when this pool is destroyed.
    static inline PoolingObj* ins = nullptr;

    using Templates = std::vector<engine::Ref<engine::GameObject>>;
    Templates listBoxPref;   // a box record's indexGoods indexes it
    Templates listGoods;     // one per goods type that can lie on a rack
    Templates listShelves;   // a fixture record's indexShelves indexes it
    Templates listNPC;       // customer bodies
    Templates listMoney;     // the checkout's cash; below 5 are coins
    Templates listGarbage;
    Templates listExcrement; // pet droppings
    Templates listVFX;
    Templates listUIPref;    // not pooled: instantiated on demand (0 is the floating money text)

    // A free copy of element `id` of the list, inactive: the caller places, parents and activates
    // it. Null (with a warning) for an id outside the list.
    engine::GameObject* GetBox(int id);
    engine::GameObject* GetGoods(int id);
    engine::GameObject* GetShelves(int id);
    engine::GameObject* GetNPC(int id);
    engine::GameObject* GetMoney(int id);
    engine::GameObject* GetGarbage(int id);
    engine::GameObject* GetExcrement(int id);
    engine::GameObject* GetVfx(int id);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::GameObject* Get(const Templates& list, int id, const char* listName);
};
