#pragma once
// The pooled world objects of the game scene made in code: a box per goods type of the
// catalogue, a goods object per type that can stand on a rack, the counter's cash, the effects
// and the emojis. Goods and pets wear their figures from assets/models; every template is
// appended to its list.
#include "engine/Math.h"

class PoolingObj;

namespace Tovanix {
class DataPriceGoods;
class GameController;
} // namespace Tovanix

namespace scenes {

// The box every goods unit fits in, its base at its origin: slot layouts space units by it.
inline constexpr engine::Vector3 kGoodsUnitSize{0.12f, 0.16f, 0.12f};
inline constexpr engine::Vector3 kPetSize{0.28f, 0.26f, 0.4f};
// Between neighbouring units in a slot layout.
inline constexpr float kGoodsGap = 0.01f;

// One box per catalogue row (fixtures too), in catalogue order, with one slot point per unit of
// the row's pack size, side by side inside the box (in layers when needed), flaps that shut
// while it is closed and its goods' name on it. Appended to pool.listBoxPref.
void BuildBoxTemplates(PoolingObj& pool, const Tovanix::DataPriceGoods& catalogue);
// One goods object per catalogue row that can lie on a rack (goods and pets), child 0 its model.
// Appended to pool.listGoods.
void BuildGoodsTemplates(PoolingObj& pool, const Tovanix::DataPriceGoods& catalogue);
// Five coins (0 to 4) and six notes (5 to 10), appended to pool.listMoney.
void BuildCashTemplates(PoolingObj& pool);
// The effect of a cleaned pile, appended to pool.listVFX.
void BuildVfxTemplates(PoolingObj& pool);
// Cash and effects.
void BuildExtraTemplates(PoolingObj& pool);
// The emojis: 0 sad, 1 and 2 happy. Appended to gc.listEmojiPet.
void BuildEmojiTemplates(Tovanix::GameController& gc);

} // namespace scenes
