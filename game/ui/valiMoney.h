#pragma once
// A money suitcase of the store (tag "ValiMoney"), shown by the day clock from the third day.
// Tapped, it offers its sum for a video (PanelGiftVali); claimed, it is hidden.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

#include <vector>

namespace Tovanix {

class valiMoney : public engine::Component {
    ENGINE_COMPONENT(valiMoney)

    int idVali = 0; // which suitcase: 0 or 1, the sum it holds
    std::vector<engine::Ref<engine::Renderer>> outlinables;

    // The aim's highlight.
    void SetOutline(bool isCheck) {
        for (auto& ref : outlinables)
            if (engine::Renderer* r = ref.Get()) r->outline = isCheck;
    }
};

} // namespace Tovanix
