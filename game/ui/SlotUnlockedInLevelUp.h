#pragma once
// One tile of the level-up popup: the picture and the name of an item the level unlocks.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/ui/DataSlotUnlock.h"

namespace Tovanix {

class SlotUnlockedInLevelUp : public engine::Component {
    ENGINE_COMPONENT(SlotUnlockedInLevelUp)

    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Text> txtNameUnLock;

    // The picture at its own size, and the name.
    void AddData(const DataSlotUnlock& d);
};

} // namespace Tovanix
