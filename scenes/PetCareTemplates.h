#pragma once
// The pieces of the store's cleaning and pet care: the pets' life on their goods templates, the
// droppings, the garbage piles with their dirt, broom and close-up camera, and a cage rack's
// close-up hands with their three cameras. Close-up cameras outrank the main one, so whichever
// is shown is what the screen draws.
#include "engine/Math.h"

class PoolingObj;

namespace engine {
class GameObject;
}

namespace Tovanix {
class Rack;
}

namespace scenes {

// Close-up cameras draw above the main camera's depth.
inline constexpr float kCloseUpDepth = 10.0f;

// A pet's goods template comes alive in a cage: its NPC_Pet, driving the figure of child 0.
void AddPetLife(engine::GameObject& pet);
// The droppings, template 0 of pool.listExcrement, on the pet aim's layer.
void BuildExcrementTemplates(PoolingObj& pool);
// The garbage piles of pool.listGarbage, each with its dirt variants, broom hand, close-up
// camera and the cleaner's sweeping point.
void BuildGarbageTemplates(PoolingObj& pool);
// A cage rack's feeding, stroking and wiping close-ups; `cell` is the rack's inner size.
void BuildCageCloseUps(Tovanix::Rack& rack, engine::Vector3 cell);

} // namespace scenes
