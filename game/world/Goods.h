#pragma once
// One unit of stock: a pooled object that lies in a box, on a rack, in a customer's hand or on
// the counter. A pet carries an NPC_Pet next to it.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/GoodsType.h"

#include <memory>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace Tovanix {

class Goods : public engine::Component {
    ENGINE_COMPONENT(Goods)

    GoodsType goodsType = GoodsType::Null; // the template's own
    // Catalogue entry; set when the unit lands on a rack or a customer takes it.
    std::shared_ptr<DataPriceMarket> dataPriceMarket;
    // Highlighted at the checkout and when an aimed pet.
    engine::Ref<engine::Renderer> outlinable;

    // Child 0 is the visible model (customers hide it while the unit is in their hand).
    engine::GameObject* model() const;

    // Sits the unit exactly on `point`: parented there, local position and rotation zero, scale one.
    void ResetPos(engine::Transform* point);
    void ResetPos(engine::GameObject* point);

    void AddDataPrice(std::shared_ptr<DataPriceMarket> d) { dataPriceMarket = std::move(d); }
    void SetOutline(bool on);
};

} // namespace Tovanix
