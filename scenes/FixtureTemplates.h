#pragma once
// The seven fixture templates of the pool, in the order fixture boxes name them: single and
// double dry rack, single and double door fridge, small and large cage, chest freezer.
#include "engine/Math.h"

#include <vector>

class PoolingObj;

namespace Tovanix {
class DataPriceGoods;
}

namespace scenes {

void BuildFixtureTemplates(PoolingObj& pool, const Tovanix::DataPriceGoods& catalogue);

// Where `count` units of footprint `unit` (x, z) stand side by side on a board of `board`
// (x, z) metres, `gap` apart, in rows from the front (+z) to the back, centred on the board
// (y 0 is its top). Logged when they cannot all fit.
std::vector<engine::Vector3> SlotLayout(int count, engine::Vector2 board, engine::Vector3 unit, float gap);

} // namespace scenes
