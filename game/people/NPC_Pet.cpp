#include "game/people/NPC_Pet.h"

#include "game/world/DataRack.h"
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

void NPC_Pet::DestroyExcrement() {
    for (auto& dropping : listExcrement)
        if (engine::GameObject* go = dropping.Get()) go->SetActive(false);
    quantityExcrement = 0;
    if (Rack* r = rack.Get(); r && r->dataRack) r->dataRack->quantityExcrement = 0;
}

void NPC_Pet::ReseDataPet() {
    isStart = false;
    idPetHappiness = 0;
    isHungry = false;
    isEat = false;
    isCaress = false;
    listExcrement.clear();
    rack = nullptr;
}

} // namespace Tovanix
