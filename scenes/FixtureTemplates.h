#pragma once
// The seven fixture templates of the pool, in the order fixture boxes name them: single and
// double dry rack, single and double door fridge, small and large cage, chest freezer.
class PoolingObj;

namespace Tovanix {
class DataPriceGoods;
}

namespace scenes {

void BuildFixtureTemplates(PoolingObj& pool, const Tovanix::DataPriceGoods& catalogue);

} // namespace scenes
