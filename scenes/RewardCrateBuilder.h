#pragma once
// The reward crate the day clock leaves by the delivery area: a wooden crate tied with a ribbon,
// a gold marker bobbing over it, and the three points where its boxes drop, street side.
namespace engine {
class GameObject;
}

namespace scenes {

// The crate template (tag "BoxReward") the day clock and the saved world copy.
engine::GameObject* BuildRewardCrateTemplate();

} // namespace scenes
