/*
 * Gives access by list and index to pools made from eight lists of templates. Awake builds the
 * pools through SetUpInit, and the getters pass through Get, which turns an index into a template
 * and asks GetPollObject for a copy.
 */
#include "game/world/PoolingObj.h"

#include "engine/Log.h"

#include <cstddef>

void PoolingObj::Awake() {
    ins = this;
    // Two copies per template are made up front, so a list of three gives three pools and six
    // copies. Templates added to a list later have no pool and yield null.
    for (const Templates* list :
         {&listBoxPref, &listGoods, &listShelves, &listNPC, &listMoney, &listGarbage, &listExcrement, &listVFX})
        for (const auto& t : *list) SetUpInit(t.Get(), 2, transform());
}

void PoolingObj::OnDestroy() {
    if (ins == this) ins = nullptr;
}

// A list of four takes ids 0 to 3; anything else is logged and gives null, so callers must test
// the result.
engine::GameObject* PoolingObj::Get(const Templates& list, int id, const char* listName) {
    if (id < 0 || std::size_t(id) >= list.size()) {
        engine::Log::Warning(engine::Str("PoolingObj: ", listName, " has no element ", id, " (", list.size(),
                                         " templates)"));
        return nullptr;
    }
    return GetPollObject(list[std::size_t(id)].Get());
}

engine::GameObject* PoolingObj::GetBox(int id) { return Get(listBoxPref, id, "listBoxPref"); }
engine::GameObject* PoolingObj::GetGoods(int id) { return Get(listGoods, id, "listGoods"); }
engine::GameObject* PoolingObj::GetShelves(int id) { return Get(listShelves, id, "listShelves"); }
engine::GameObject* PoolingObj::GetNPC(int id) { return Get(listNPC, id, "listNPC"); }
engine::GameObject* PoolingObj::GetMoney(int id) { return Get(listMoney, id, "listMoney"); }
engine::GameObject* PoolingObj::GetGarbage(int id) { return Get(listGarbage, id, "listGarbage"); }
engine::GameObject* PoolingObj::GetExcrement(int id) { return Get(listExcrement, id, "listExcrement"); }
engine::GameObject* PoolingObj::GetVfx(int id) { return Get(listVFX, id, "listVFX"); }
