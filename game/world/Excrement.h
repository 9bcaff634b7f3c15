#pragma once
// A pet's droppings in its cage, tagged "Excrement" for the aim. Its pet makes and places it;
// wiping or the pet leaving the cage removes it.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

namespace Tovanix {

class NPC_Pet;
class Rack;

class Excrement : public engine::Component {
    ENGINE_COMPONENT(Excrement)

    engine::Ref<engine::Renderer> outlinable; // highlight while aimed at
    engine::Ref<NPC_Pet> pet;                 // the pet that dropped it
    engine::Ref<Rack> rack;                   // its cage rack
    engine::Ref<engine::GameObject> pointHand; // not read
    engine::Ref<engine::GameObject> objExcerment; // the visible part
};

} // namespace Tovanix
