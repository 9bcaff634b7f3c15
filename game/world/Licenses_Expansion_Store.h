#pragma once
// The licences tab of the catalogue window: the licence list and the store expansion list, one
// shown at a time under its sub-tab button.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <vector>

namespace Tovanix {

class Btn_Licenses;
class BtnExpansion;

class Licenses_Expansion_Store : public engine::Component {
    ENGINE_COMPONENT(Licenses_Expansion_Store)

    // Set at creation, cleared when the tab is destroyed.
    static inline Licenses_Expansion_Store* ins = nullptr;
    // The number of the next expansion on offer (the misspelling is the stored key's).
    static constexpr const char* kNextKey = "UnlockNumvberExpansion";

    std::vector<engine::Ref<BtnExpansion>> listBtnExpansions; // in order, expansion 1 first
    std::vector<int> listPrice;
    std::vector<int> listTxtLv;

    std::vector<engine::Ref<Btn_Licenses>> listBtnlicenses; // in row order
    std::vector<int> listPriceLcenses;
    std::vector<int> listtxtLvLcenses;
    std::vector<std::string> listTextNameLicenses;
    std::vector<std::string> listSprLicenses;
    engine::Ref<engine::Button> btnLicenses;
    engine::Ref<engine::Button> btnExpanion;
    engine::Ref<engine::GameObject> objLicenses;
    engine::Ref<engine::GameObject> objExpanion;
    int unlockExpansion = 1; // read from the store by NextExpansion()

    // The tab sleeps until the window first shows it; the rows and the developer's unlock-all
    // reach the stored number through these whether or not it has woken.
    int NextExpansion();
    void SetNextExpansion(int next);
    // Expansion n stands as wall set n (set 0 is the unexpanded store): a row beyond the store's
    // `wallSets` is logged as an error and can never be bought. The scene calls it as it builds.
    void CheckWallSets(int wallSets);

    // Numbers the rows and gives them their prices, levels, names and icons.
    void SetupRows();
    void OnClickBtnLicenses();
    void OnClickBtnExpanion();
    // Offers the next expansion alone, and only once the store level reaches its level.
    void CheckUnlock();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool nextRead_ = false;
    bool wallSetsChecked_ = false;
};

} // namespace Tovanix
