#pragma once
// The goods catalogue: authored data (assets/data/goods_catalogue.json), read once at start-up and
// never saved by the game. The player's selling prices are saved separately and laid over it.
#include "game/world/GoodsType.h"
#include "game/world/PriceGoods.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace Tovanix {

class DataPriceGoods {
public:
    std::vector<PriceGoods> priceGoods;

    // The shared entry of a type; when several rows have it the last one wins; null when none.
    std::shared_ptr<DataPriceMarket> Find(GoodsType type) const;

    // Every entry's selling price back to its lowest. Nothing calls it in the game.
    void ResetData();

    // Replaces the rows with the file's. A missing file or any bad row or field is logged as an
    // error naming the row and the field, and leaves the rows as they were: false.
    bool LoadFromFile(const std::filesystem::path& path);
    // The same for text; `source` names it in the log.
    bool LoadFromText(std::string_view text, std::string_view source = "goods catalogue");

    // assets/data/goods_catalogue.json of an installed game (next to bin/), else of the source tree.
    static std::filesystem::path DefaultPath();

private:
    bool Parse(std::string_view text, std::string_view source);
};

} // namespace Tovanix
