#pragma once
// The licences tab of the catalogue window. For now only the licence list; the store
// expansions join it later.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <vector>

namespace Tovanix {

class Btn_Licenses;

class Licenses_Expansion_Store : public engine::Component {
    ENGINE_COMPONENT(Licenses_Expansion_Store)

    // Set at creation, cleared when the tab is destroyed.
    static inline Licenses_Expansion_Store* ins = nullptr;

    std::vector<engine::Ref<Btn_Licenses>> listBtnlicenses; // in row order
    std::vector<int> listPriceLcenses;
    std::vector<int> listtxtLvLcenses;
    std::vector<std::string> listTextNameLicenses;
    std::vector<std::string> listSprLicenses;
    engine::Ref<engine::Button> btnLicenses;
    engine::Ref<engine::Button> btnExpanion;
    engine::Ref<engine::GameObject> objLicenses;
    engine::Ref<engine::GameObject> objExpanion;
    int unlockExpansion = 1;

    // Numbers the rows and gives them their prices, levels, names and icons.
    void SetupRows();
    void OnClickBtnLicenses();
    // The expansion rows are not here yet: nothing to check.
    void CheckUnlock();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

} // namespace Tovanix
