#pragma once
// The hired cleaner's figure: two bodies in two skins, each with a broom and a dustpan, the
// animator with its care, sweeping and idle clips, the event relay and the agent.
#include "engine/AnimatorController.h"

#include <memory>

namespace Tovanix {
class GameController;
}

namespace scenes {

std::shared_ptr<const engine::AnimatorController> CleanerController();
// Dresses the hub's cleaner, parked at (-7, 0, 0).
void BuildCleaner(Tovanix::GameController& gc);

} // namespace scenes
