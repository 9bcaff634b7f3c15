#include "scenes/PanelsBuilder.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Ui.h"
#include "game/people/PanelService.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelLevelUp.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/UIInGame.h"
#include "scenes/SceneKit.h"

#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Panel;

template <class T>
T* HudPanel(const std::string& name, Transform* parent) {
    Image* img = Panel(name, parent, Vector4(0.08f, 0.10f, 0.15f, 0.92f));
    img->rectTransform()->Stretch();
    img->gameObject()->SetActive(false);
    return img->gameObject()->AddComponent<T>();
}

} // namespace

void BuildStorePanels(UIInGame& hud, Transform* root) {
    // Panels still to come stand as inactive objects, so the registry is complete.
    hud.panelEndDay = HudPanel<PanelEndDay>("PanelEndDay", root);
    hud.panelLevelUp = HudPanel<PanelLevelUp>("PanelLevelUp", root);
    hud.panelHireCashier = HudPanel<PanelHireCashier>("PanelHireCashier", root);
    hud.panelService = HudPanel<PanelService>("PanelService", root);
    hud.panelWelcomePack = HudPanel<PanelWelcomePack>("PanelWelcomePack", root);

}

} // namespace scenes
