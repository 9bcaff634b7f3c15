#pragma once
// A customer or pedestrian body. For now only what the hub and the day clock ask of it, and a
// walk to the other end of the street (a shopper counts itself while it walks) so that bodies
// go back to the pool.
#include "engine/Component.h"
#include "engine/Object.h"
#include "game/people/DataNPCWantBuyGoods.h"

#include <vector>

namespace Tovanix {

class Shelves;

class NPC : public engine::Component {
    ENGINE_COMPONENT(NPC)

    std::vector<Data_NPC::DataNPCWantBuyGoods> inventory; // the bag: one entry per goods kind taken
    int idNpcVip = 0; // 1 for the VIP guest
    bool isGoHome = false;
    bool isPedestrian = false;
    int avoidancePriority = 0;
    // The fixture being visited; none when not shopping. A fixture frees a customer's stand
    // point once this no longer names it.
    engine::Ref<Shelves> shelvesSlect;

    // Picks up its speed and parts from the hub.
    void NPCGetComponent();
    // Starts its shopping; a shopping customer counts itself in GameController::numberNPC.
    void Init();
    void UpgradePriority(int priority);

    void OnEnable() override;
    void Update() override;

private:
    bool counted_ = false; // counted in GameController::numberNPC
    float targetZ_ = 0.0f;
};

} // namespace Tovanix
