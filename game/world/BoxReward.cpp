#include "game/world/BoxReward.h"

#include "engine/physics/Collider.h"

namespace Tovanix {

void BoxReward::Restore(const DataBoxReward& record) {
    if (auto* marker = boxVfx.Get()) marker->SetActive(true);
    if (auto* col = m_Coll.Get()) col->SetEnabled(true);
    dataBoxReward.id = record.id;
    dataBoxReward.idADS = record.idADS;
    dataBoxReward.pos = record.pos;
}

} // namespace Tovanix
