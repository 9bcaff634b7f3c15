/*
 * Moves a tutorial message between its store and catalogue layouts. LateUpdate polls the catalogue
 * window through Place, which rewrites the layout when the answer differs from placed_.
 */
#include "game/ui/TutorialPanel.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/world/PanelShop.h"

namespace Tovanix {

bool TutorialPanel::CatalogueOpen() {
    PanelShop* shop = PanelShop::ins;
    engine::GameObject* window = shop ? shop->objPanelShop.Get() : nullptr;
    return window && window->activeInHierarchy();
}

void TutorialPanel::Place() {
    const int where = CatalogueOpen() ? 1 : 0;
    // Skips the layout and the search through child texts while nothing has changed.
    if (where == placed_) return;
    placed_ = where;
    engine::RectTransform* r = engine::RectTransform::Of(gameObject());
    if (!r) return;
    r->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    r->SetPivot({0.5f, 1.0f});
    r->SetAnchoredPosition(where ? cataloguePosition : storePosition);
    r->SetSizeDelta(where ? catalogueSize : storeSize);
    for (auto* text : gameObject()->GetComponentsInChildren<engine::Text>(true))
        if (text->gameObject()->name() == "Message") text->SetFontSize(where ? catalogueFontSize : storeFontSize);
}

void TutorialPanel::OnEnable() {
    // -1 matches neither layout, so the next Place applies one afresh even if the window's state
    // is unchanged.
    placed_ = -1;
    Place();
}

void TutorialPanel::LateUpdate() { Place(); }

} // namespace Tovanix
