#pragma once
// The catalogue panel. For now only the random pick of an orderable product.
#include "engine/Component.h"
#include "game/world/GoodsType.h"

#include <vector>

namespace Tovanix {

class PanelShop : public engine::Component {
    ENGINE_COMPONENT(PanelShop)

    // Set at creation, cleared when the panel is destroyed.
    static inline PanelShop* ins = nullptr;

    std::vector<GoodsType> listLicensesProduct; // orderable products (never pets)

    // A random orderable product; Null (logged) when there is none.
    GoodsType SelectGoodsType() const;

    void Awake() override;
    void OnDestroy() override;
};

} // namespace Tovanix
