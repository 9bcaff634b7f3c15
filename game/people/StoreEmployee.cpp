/*
 * Starts one looping greeter role per animator and switches the outline of both renderer lists
 * together, skipping any reference that is empty.
 */
#include "game/people/StoreEmployee.h"

namespace Tovanix {

void StoreEmployee::Start() {
    if (engine::Animator* a = m_AnimFmale.Get()) a->Play("Hello");
    if (engine::Animator* a = m_AnimMale.Get()) a->Play("Dance");
}

void StoreEmployee::ActiveOutLinable(bool isCheck) {
    for (auto* list : {&outlinableFmale, &outlinableMale})
        for (auto& r : *list)
            if (engine::Renderer* renderer = r.Get()) renderer->outline = isCheck;
}

} // namespace Tovanix
