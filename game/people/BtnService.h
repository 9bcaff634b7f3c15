#pragma once
// A row of the services panel's Service tab, bought with energy: 0 clears away the emptied
// boxes (any number of times), 1 opens the Staff tab, 2 a service still to come (each once).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace Tovanix {

class BtnService : public engine::Component {
    ENGINE_COMPONENT(BtnService)

    static constexpr int kEnergyPrice[3] = {16, 10, 20};

    int index = 0;
    engine::Ref<engine::Button> btnBuy;
    engine::Ref<engine::Button> btnCommingSoon;
    engine::Ref<engine::Button> btnOwned;
    int idSave = 0; // 1 once bought, read at creation

    static std::string SaveKey(int index);
    // Shows the buy, coming-soon or owned button; row 0 is always for sale.
    void ActiveBtn();
    void OnClickBtn();

    void Awake() override;
    void OnEnable() override;
};

} // namespace Tovanix
