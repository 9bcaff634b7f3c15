#pragma once
// A tutorial message panel's place: one spot over the store, another in the catalogue window's
// free corner of the tab row while that window is open, so the message never covers what the
// player has to tap next.
#include "engine/Component.h"
#include "engine/Math.h"

namespace Tovanix {

class TutorialPanel : public engine::Component {
    ENGINE_COMPONENT(TutorialPanel)

    // Anchored position and size, anchored and pivoted at the screen's top centre.
    engine::Vector2 storePosition{0.0f, -250.0f};
    engine::Vector2 storeSize{1000.0f, 110.0f};
    engine::Vector2 cataloguePosition{555.0f, -16.0f};
    engine::Vector2 catalogueSize{480.0f, 78.0f};
    int storeFontSize = 28;
    int catalogueFontSize = 21;

    // True while the catalogue window is open.
    static bool CatalogueOpen();
    void Place();

    void OnEnable() override;
    void LateUpdate() override;

private:
    int placed_ = -1; // 0 over the store, 1 in the catalogue
};

} // namespace Tovanix
