#include "game/people/NPC_Pet.h"

#include "game/world/Rack.h"

#include <algorithm>

namespace Tovanix {

void NPC_Pet::LoadDataPet(Rack* r, int idHappyPet, int excrement) {
    rack = r;
    isStart = true;
    idPetHappiness = std::clamp(idHappyPet, 0, 100);
    quantityExcrement = std::clamp(excrement, 0, 3);
}

void NPC_Pet::RemoveAll() {
    isStart = false;
    idPetHappiness = 0;
    quantityExcrement = 0;
    isHungry = false;
    isEat = false;
    isCaress = false;
    rack = nullptr;
}

} // namespace Tovanix
