#pragma once
// A caged pet's own state, on a pet's goods object. So far: restoring a pet into its cage at
// load and clearing it when its fixture is sold; its needs come later.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

#include <vector>

namespace Tovanix {

class Rack;

class NPC_Pet : public engine::Component {
    ENGINE_COMPONENT(NPC_Pet)

    engine::Ref<Rack> rack; // the cage rack it sits in; none in a box, a hand or on the counter
    int quantityExcrement = 0; // droppings in the cage, 0 to 3
    int idPetHappiness = 0;    // 0 to 100
    bool isHungry = false;
    bool isEat = false;
    bool isCaress = false;
    bool isStart = false; // alive in a cage
    std::vector<engine::Ref<engine::GameObject>> listExcrement; // its droppings lying in the cage

    // A pet rebuilt from its rack's record at load.
    void LoadDataPet(Rack* rack, int idHappyPet, int quantityExcrement);
    // Its fixture was sold: the pet leaves the cage with nothing carried over.
    void RemoveAll();
    // A customer takes it: its droppings go, and the cage's record counts none.
    void DestroyExcrement();
    // Scanned at the counter: back to a pet of no cage (the droppings objects are not touched).
    void ReseDataPet();
};

} // namespace Tovanix
