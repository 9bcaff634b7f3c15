#pragma once
// The scripted first play. For now its saved state, the operations the hub uses and the price
// panel's hint and hand.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Tovanix {

class Tutorial : public engine::Component {
    ENGINE_COMPONENT(Tutorial)

    std::vector<engine::Ref<engine::GameObject>> listPanelTut; // message panels, by id
    int tutComplete = 0; // 1 once the tutorial proper is finished ("Tutorials")
    int numberTut = 0;   // the step counter ("SaveNumberTut")
    int idCacheTut = 0;  // the panel last shown through SetActivePanelTut
    bool isTutSpawnBox = false; // the ordered box arrived while the step was 18
    bool isEndTut = false;      // open-box hints after the rack purchase
    bool isEndTut_2 = false;
    engine::Ref<engine::GameObject> handTut_3;  // points at the price slider
    engine::Ref<engine::GameObject> handTut_10; // the open-box hand
    engine::Ref<engine::Text> txtChangePrice;   // the price hint

    // The HUD's tutorial (null when the scene has none) and its step (0 when none).
    static Tutorial* Current();
    static int CurrentStep();

    // Runs the current step and advances; does nothing once the tutorial is complete. The new
    // step is stored and flushed either way.
    void SetTutorial();
    // The licence hint; only once "Tutorials" exists and the store is past level 1.
    void SetTutorialLicenses();
    // True while the tutorial runs; features switch off meanwhile.
    bool IsContainsKey() const { return tutComplete == 0; }
    // A box was picked up: the open-box hand after the rack purchase.
    void TutOpenBox();
    void EnableTutOpenBox(bool on);
    // Shows panel `id` alone and remembers it.
    void SetActivePanelTut(int id);
    // A customer's goods were laid on the counter: the counter arrow of its step. The arrow
    // comes with the tutorial proper; until then nothing is shown.
    void ShowTutHandPet();
    // The price panel's hint line.
    void TxtChangePrice();

    void Awake() override;
};

} // namespace Tovanix
