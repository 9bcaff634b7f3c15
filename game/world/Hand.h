#pragma once
// The first-person hand of the floor close-ups: it plays the animation of its type and holds
// that animation's props.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/world/DataHand.h"
#include "game/world/HandType.h"

#include <vector>

namespace engine {
class Animator;
}

namespace Tovanix {

class Excrement;

class Hand : public engine::Component {
    ENGINE_COMPONENT(Hand)

    HandType handType = HandType::Clean;
    engine::Ref<engine::GameObject> obj; // the prop shown for the current type
    engine::Ref<engine::Animator> m_Anim;
    std::vector<DataHand> dataHands;
    engine::Ref<Excrement> excrement; // never given one: the floor hand wipes no droppings

    // Plays the state named after handType and shows that type's props; obj becomes the last.
    // Props of the other types are hidden, so a hand reused for another job shows only its own.
    void SetObj();
};

} // namespace Tovanix
