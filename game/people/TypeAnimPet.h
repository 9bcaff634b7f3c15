#pragma once

namespace Tovanix {

// A caged pet's animations, by the state each plays (NPC_Pet::animStates).
enum class TypeAnimPet : int {
    Idle = 0,
    Run = 1,
    Sit = 2,
    Walk = 3,
};

} // namespace Tovanix
