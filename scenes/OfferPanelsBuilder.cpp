// Popups made on the HUD canvas:
//   <Panel>/Body/Title | Text | BtnExit (PanelHireCashier: BtnNoThanks)
// Each dims the screen behind it, so nothing under it takes a tap while it is open.
#include "scenes/OfferPanelsBuilder.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Ui.h"
#include "game/ui/PanelEnergyPack.h"
#include "game/ui/PanelGift.h"
#include "game/ui/PanelGiftVali.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelIAP.h"
#include "game/ui/PanelMoneyPack.h"
#include "game/ui/PanelOutOfEnergy.h"
#include "game/ui/PanelOutOfMoney.h"
#include "game/ui/PanelRateUs.h"
#include "game/ui/PanelRemoveADS.h"
#include "game/ui/PanelStarterPack.h"
#include "game/ui/PanelStoreEmployee.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/UIInGame.h"
#include "game/world/PanelShop.h"
#include "scenes/SceneKit.h"

#include <string>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;
using kit::Label;
using kit::Panel;
using kit::Place;

struct Words {
    const char* title;
    const char* text;
    const char* close;
};

// The dim backing with the body, its title, a line of text and the close button (named
// `closeName`, entered in `closeField`); the popup's component sits on the backing, which
// starts hidden.
template <class T, class Field>
T* Popup(Transform* root, const std::string& name, const Words& w, Field closeField,
         const std::string& closeName = "BtnExit") {
    Image* dim = Panel(name, root, Vector4(0.0f, 0.0f, 0.0f, 0.55f));
    dim->rectTransform()->Stretch();
    auto* panel = dim->gameObject()->AddComponent<T>();
    Image* body = Panel("Body", dim->transform(), Vector4(0.10f, 0.12f, 0.18f, 0.97f));
    Place(body->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {760, 400});
    panel->img = body;
    Transform* b = body->transform();
    Text* title = Label("Title", b, w.title, 40, TextAnchor::MiddleCenter, Hex(0xFFE08A));
    title->SetBold(true);
    Place(title->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 130}, {700, 60});
    Text* text = Label("Text", b, w.text, 28, TextAnchor::MiddleCenter);
    Place(text->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {680, 100});
    Button* btn = kit::LabelButton(closeName, b, w.close, Hex(0x3FA7D6), {300, 90}, 32, "Kit_Pill");
    Place(btn->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -115}, {300, 90});
    panel->*closeField = btn;
    dim->gameObject()->SetActive(false);
    return panel;
}

template <class T>
void Offer(Ref<T>& field, Transform* root, const std::string& name, const Words& w) {
    if (!field) field = Popup<T>(root, name, w, &PopupPanel::btnExit);
}

} // namespace

void BuildOfferPanels(UIInGame& hud, Transform* root) {
    Offer(hud.panelRateUs, root, "PanelRateUs", {"Enjoying your shop?", "Thank you for playing!", "Later"});
    Offer(hud.panelRemoveADS, root, "PanelRemoveADS", {"No more ads", "Play your shop without breaks.", "Close"});
    Offer(hud.panelOutOfMoney, root, "PanelOutOfMoney",
          {"Not enough money", "Serve more customers to fill the till.", "Close"});
    Offer(hud.panelOutOfEnergy, root, "PanelOutOfEnergy",
          {"Not enough energy", "Energy comes back with the rewards.", "Close"});
    Offer(hud.panelMoneyPack, root, "PanelMoneyPack", {"Money packs", "Cash to grow your shop.", "Close"});
    Offer(hud.panelEnergyPack, root, "PanelEnergyPack", {"Energy packs", "Energy for your services.", "Close"});
    Offer(hud.panelWelcomePack, root, "PanelWelcomePack", {"Welcome back!", "Your pets missed you.", "Close"});
    Offer(hud.panelStoreEmployee, root, "PanelStoreEmployee",
          {"A greeter for the door", "Someone to welcome your customers.", "Close"});
    Offer(hud.panelGift, root, "PanelGift", {"A gift for you!", "A visitor brought something.", "Close"});
    Offer(hud.panelStarterPack, root, "PanelStarterPack", {"Starter pack", "Money and energy to grow.", "Close"});
    Offer(hud.panelGiftVali, root, "PanelGiftVali", {"A suitcase!", "Someone left a suitcase of money.", "Close"});
    if (!hud.panelHireCashier)
        hud.panelHireCashier = Popup<PanelHireCashier>(root, "PanelHireCashier",
                                                       {"Good morning!", "A new day at the shop.", "Let's go"},
                                                       &PanelHireCashier::btnNoThanks, "BtnNoThanks");

    // The reward page of the catalogue is the registry's reward panel.
    if (!hud.panelIAP) {
        PanelShop* shop = hud.panelShop.Get();
        GameObject* page = shop && shop->listPageObj.size() > 3 ? shop->listPageObj[3].Get() : nullptr;
        if (page) hud.panelIAP = page->AddComponent<PanelIAP>();
    }

    // The offers' loading overlay.
    if (!hud.panelLoading) {
        Image* cover = Panel("PanelLoading", root, Vector4(0.0f, 0.0f, 0.0f, 0.7f));
        cover->rectTransform()->Stretch();
        Text* wait = Label("Text", cover->transform(), "Loading...", 40, TextAnchor::MiddleCenter);
        wait->rectTransform()->Stretch();
        cover->gameObject()->SetActive(false);
        hud.panelLoading = cover->gameObject();
    }
}

} // namespace scenes
