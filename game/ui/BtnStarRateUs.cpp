/*
 * Hands a tap on one star to the rate-us prompt as that star's rating; without a prompt it does
 * nothing.
 */
#include "game/ui/BtnStarRateUs.h"

#include "game/ui/PanelRateUs.h"

namespace Tovanix {

void BtnStarRateUs::Awake() {
    if (!panelRateUs) panelRateUs = GetComponentInParent<PanelRateUs>();
    if (engine::Button* b = btn.Get()) b->onClick().AddListener([this] { OnClickStar(); });
}

void BtnStarRateUs::OnClickStar() {
    if (PanelRateUs* panel = panelRateUs.Get()) panel->OnClickRateUs(index);
}

} // namespace Tovanix
