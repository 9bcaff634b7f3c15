/*
 * Keeps enabled mesh renderers sorted by the order number each one got when made, so joining and
 * leaving both find their place by binary search.
 */
#include "engine/RendererList.h"

#include "engine/Renderer.h"

#include <algorithm>
#include <cstdint>

namespace engine {

const std::vector<MeshRenderer*>& RendererList::Enabled() {
    // Gives callers a valid reference when there is no engine or no list yet.
    static const std::vector<MeshRenderer*> none;
    Engine* e = Engine::Current();
    const RendererList* list = e ? e->GetSystem<RendererList>() : nullptr;
    return list ? list->renderers_ : none;
}

std::vector<MeshRenderer*>::iterator RendererList::Position(std::vector<MeshRenderer*>& all, const MeshRenderer* r) {
    return std::lower_bound(all.begin(), all.end(), r->listSlot_.order,
                            [](const MeshRenderer* m, std::uint64_t order) { return m->listSlot_.order < order; });
}

void RendererList::Add(MeshRenderer* r) {
    if (r->listSlot_.listed) return;
    auto& all = Engine::Current()->GetOrCreateSystem<RendererList>().renderers_;
    all.insert(Position(all, r), r);
    r->listSlot_.listed = true;
    ++version_;
}

void RendererList::Remove(MeshRenderer* r) {
    if (!r->listSlot_.listed) return;
    // The flag and version change before the list is looked up, so both are right even when the
    // list is already gone and there is nothing to erase.
    r->listSlot_.listed = false;
    ++version_;
    RendererList* list = Engine::Current()->GetSystem<RendererList>();
    if (!list) return;
    auto it = Position(list->renderers_, r);
    if (it != list->renderers_.end() && *it == r) list->renderers_.erase(it);
}

} // namespace engine
