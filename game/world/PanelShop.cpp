#include "game/world/PanelShop.h"

#include "engine/Log.h"
#include "game/Utilities/Common/RandomExtension.h"

namespace Tovanix {

void PanelShop::Awake() { ins = this; }

void PanelShop::OnDestroy() {
    if (ins == this) ins = nullptr;
}

GoodsType PanelShop::SelectGoodsType() const {
    if (listLicensesProduct.empty()) {
        engine::Log::Warning("PanelShop: no orderable product to pick");
        return GoodsType::Null;
    }
    std::vector<GoodsType> pick = listLicensesProduct;
    Utilities::Common::RandomExtension::Shuffle(pick);
    return pick.front();
}

} // namespace Tovanix
