#pragma once
// The scripted first play. For now its saved state and the two operations the hub uses.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

#include <vector>

namespace Tovanix {

class Tutorial : public engine::Component {
    ENGINE_COMPONENT(Tutorial)

    std::vector<engine::Ref<engine::GameObject>> listPanelTut; // message panels, by id
    int tutComplete = 0; // 1 once the tutorial proper is finished ("Tutorials")
    int numberTut = 0;   // the step counter ("SaveNumberTut")
    int idCacheTut = 0;  // the panel last shown through SetActivePanelTut

    // Runs the current step and advances; does nothing once the tutorial is complete. The new
    // step is stored and flushed either way.
    void SetTutorial();
    // Shows panel `id` alone and remembers it.
    void SetActivePanelTut(int id);

    void Awake() override;
};

} // namespace Tovanix
