#pragma once
// The two greeters at the hiring spot (tag "StoreEmployee"): they greet and dance, light up
// together under the aim, and picking them opens the hire panel.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

#include <vector>

namespace Tovanix {

class StoreEmployee : public engine::Component {
    ENGINE_COMPONENT(StoreEmployee)

    std::vector<engine::Ref<engine::Renderer>> outlinableFmale;
    std::vector<engine::Ref<engine::Renderer>> outlinableMale;
    engine::Ref<engine::Animator> m_AnimFmale;
    engine::Ref<engine::Animator> m_AnimMale;

    // Both greeters' highlight.
    void ActiveOutLinable(bool isCheck);

    void Start() override;
};

} // namespace Tovanix
