#pragma once
#include "engine/Object.h"
#include "game/people/DataTakeRack.h"

#include <vector>

namespace Tovanix {
class Shelves;
}

namespace Tovanix::Data_NPC {

// A customer's takes at one fixture, rack by rack. Nothing fills it yet.
struct DataTakeShelves {
    engine::Ref<Shelves> shelves;
    std::vector<DataTakeRack> dataTakeRacks;
};

} // namespace Tovanix::Data_NPC
