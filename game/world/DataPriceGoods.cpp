/*
 * Reads the goods catalogue from JSON and swaps it in whole or not at all. Loading from a file
 * passes its text on to the text loader, which runs the parser under a catch, so a failure ends as
 * a logged error and false. The parser builds rows in a local list while a row reader adds each
 * problem to a shared error list; the member list is replaced only when that list stays empty.
 * Lookups then hand out the shared entries of those rows.
 */
#include "game/world/DataPriceGoods.h"

#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cstdint>
#include <exception>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace Tovanix {

namespace {

using Json = nlohmann::json;

// Used only to warn about unknown fields, so a field newly read in Parse must be added here too or
// it is reported as ignored.
const char* const kRowFields[] = {"goodsType", "typeShelves", "nameGoods", "importPrice", "UnitPrice",
                                  "marketPrice", "priceCurrent", "priceMin", "priceMax", "quantity",
                                  "deliveryTime", "energy", "spriteIcon"};

// Collects every problem of one load, so an author sees them all at once.
class RowReader {
public:
    RowReader(std::string_view source, std::size_t index, const Json& row, std::vector<std::string>& errors)
        : source_(source), index_(index), row_(row), errors_(errors) {}

    // Set once the goods name has been read; problems found before that are identified by row
    // index alone.
    void SetLabel(std::string label) { label_ = std::move(label); }

    // The returned pointer refers into the row, so it is valid only while the parsed document
    // lives.
    const Json* Member(const char* key, bool required = true) {
        auto it = row_.find(key);
        if (it == row_.end()) {
            if (required) Fail(key, "is missing");
            return nullptr;
        }
        return &*it;
    }

    // An absent optional field returns false without recording an error, and out keeps its value.
    bool Text(const char* key, std::string& out, bool required = true) {
        const Json* j = Member(key, required);
        if (!j) return false;
        if (!j->is_string()) return Fail(key, "must be a text");
        out = j->get<std::string>();
        return true;
    }

    bool Price(const char* key, float& out) {
        const Json* j = Member(key);
        if (!j) return false;
        if (!j->is_number()) return Fail(key, "must be a number");
        double v = j->get<double>();
        // Checked as a double before narrowing: 1e39 is finite here but too large for a float.
        if (!std::isfinite(v) || v < 0.0 || v > double(FLT_MAX)) return Fail(key, "must be a number of 0 or more");
        out = float(v);
        return true;
    }

    // Accepts integers from min to INT32_MAX. With min 0, -1 and 3000000000 are refused, and so is
    // 2.0, which the JSON library holds as a floating-point number.
    bool Count(const char* key, int& out, int min) {
        const Json* j = Member(key);
        if (!j) return false;
        if (!j->is_number_integer()) return Fail(key, "must be a whole number");
        // The library keeps unsigned and signed integers apart. Testing the unsigned form first
        // means a value beyond the signed 64-bit range is refused before the signed read below.
        bool fits = j->is_number_unsigned() ? j->get<std::uint64_t>() <= std::uint64_t(INT32_MAX)
                                            : j->get<std::int64_t>() <= INT32_MAX;
        if (!fits || j->get<std::int64_t>() < min)
            return Fail(key, "must be a whole number of " + std::to_string(min) + " or more");
        out = int(j->get<std::int64_t>());
        return true;
    }

    // Returns false in every case, so a reader can record the problem and leave in one statement.
    bool Fail(const char* key, const std::string& what) {
        std::ostringstream os;
        os << source_ << ": priceGoods[" << index_ << "]";
        if (!label_.empty()) os << " (" << label_ << ")";
        os << ": field \"" << key << "\" " << what;
        errors_.push_back(os.str());
        return false;
    }

private:
    std::string_view source_;
    std::size_t index_;
    const Json& row_;
    std::vector<std::string>& errors_;
    std::string label_;
};

// Climbs from this source file's compile-time path: /src/game/world/DataPriceGoods.cpp gives
// /src/assets.
std::filesystem::path SourceTreeAssets() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

} // namespace

std::shared_ptr<DataPriceMarket> DataPriceGoods::Find(GoodsType type) const {
    // Searching from the back is what makes the last of several repeated rows win.
    for (auto it = priceGoods.rbegin(); it != priceGoods.rend(); ++it)
        if (it->goodsType == type) return it->priceMarket;
    return nullptr;
}

void DataPriceGoods::ResetData() {
    // Writes through the shared entries, so everyone holding one sees the lowered price.
    for (auto& row : priceGoods)
        if (row.priceMarket) row.priceMarket->priceCurrent = row.priceMarket->priceMin;
}

bool DataPriceGoods::LoadFromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error(
            engine::Str("goods catalogue '", path.string(), "' cannot be read; the catalogue is not loaded"));
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadFromText(text.str(), path.string());
}

bool DataPriceGoods::LoadFromText(std::string_view text, std::string_view source) {
    try {
        return Parse(text, source);
    } catch (const std::exception& e) {
        engine::Log::Error(engine::Str(source, ": cannot be read (", e.what(), "); the catalogue is not loaded"));
        return false;
    }
}

bool DataPriceGoods::Parse(std::string_view text, std::string_view source) {
    // With exceptions turned off, malformed text comes back as a discarded value.
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        engine::Log::Error(engine::Str(source, ": not valid JSON; the catalogue is not loaded"));
        return false;
    }
    // The object test comes first because find is only meaningful on an object; for other roots
    // the end iterator is a placeholder that is never dereferenced.
    auto list = root.is_object() ? root.find("priceGoods") : root.end();
    if (!root.is_object() || list == root.end() || !list->is_array() || list->empty()) {
        engine::Log::Error(engine::Str(source, ": needs an object with a non-empty \"priceGoods\" list"));
        return false;
    }

    std::vector<std::string> errors;
    std::vector<PriceGoods> rows;
    std::set<GoodsType> seen;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& row = (*list)[i];
        if (!row.is_object()) {
            errors.push_back(engine::Str(source, ": priceGoods[", i, "] must be an object"));
            continue;
        }
        RowReader r(source, i, row, errors);
        // Comparing against this count later tells whether this row added a problem, whatever
        // earlier rows did.
        std::size_t before = errors.size();
        PriceGoods pg;
        auto entry = std::make_shared<DataPriceMarket>();

        std::string name;
        if (r.Text("goodsType", name)) {
            r.SetLabel(name);
            auto type = GoodsTypeFromName(name);
            if (!type) r.Fail("goodsType", "is not a goods type");
            else if (*type == GoodsType::Null) r.Fail("goodsType", "cannot be Null");
            else pg.goodsType = *type;
        }
        std::string family;
        if (r.Text("typeShelves", family)) {
            auto shelves = TypeShelvesFromName(family);
            if (!shelves) r.Fail("typeShelves", "is not a shelf family");
            else entry->typeShelves = *shelves;
        }
        if (r.Text("nameGoods", entry->nameGoods) && entry->nameGoods.empty()) r.Fail("nameGoods", "is empty");
        r.Price("importPrice", entry->importPrice);
        r.Price("UnitPrice", entry->UnitPrice);
        r.Price("marketPrice", entry->marketPrice);
        r.Price("priceCurrent", entry->priceCurrent);
        bool haveMin = r.Price("priceMin", entry->priceMin);
        bool haveMax = r.Price("priceMax", entry->priceMax);
        // Compared only when both limits were read, so a missing limit is not reported a second
        // time as a wrong range.
        if (haveMin && haveMax && entry->priceMin > entry->priceMax) r.Fail("priceMin", "is above priceMax");
        r.Count("quantity", entry->quantity, 1);
        r.Price("deliveryTime", entry->deliveryTime);
        r.Count("energy", entry->energy, 0);
        r.Text("spriteIcon", entry->spriteIcon.name, false);

        for (auto it = row.begin(); it != row.end(); ++it) {
            bool known = false;
            for (const char* f : kRowFields) known = known || it.key() == f;
            if (!known)
                engine::Log::Warning(engine::Str(source, ": priceGoods[", i, "] has an unknown field \"", it.key(),
                                                 "\"; it is ignored"));
        }
        // A faulty row is dropped but the loop goes on, so the log covers the remaining rows too.
        if (errors.size() != before) continue;
        // Reached only by rows without problems, so a faulty row never counts as the first of a
        // repeat. Both repeated rows are kept.
        if (!seen.insert(pg.goodsType).second)
            engine::Log::Warning(engine::Str(source, ": priceGoods[", i, "] repeats ", name, "; the last row wins"));
        pg.priceMarket = std::move(entry);
        rows.push_back(std::move(pg));
    }

    if (!errors.empty()) {
        for (const auto& e : errors) engine::Log::Error(e);
        engine::Log::Error(engine::Str(source, ": ", errors.size(), " problem(s); the catalogue is not loaded"));
        return false;
    }
    // Entries handed out before a reload stay alive with their holders but are no longer the
    // catalogue's; call Find again to get the new ones.
    priceGoods = std::move(rows);
    return true;
}

std::filesystem::path DataPriceGoods::DefaultPath() {
    const std::filesystem::path file = std::filesystem::path("data") / "goods_catalogue.json";
    std::error_code ec;
    // The error-code overload does not throw when the link cannot be read; the source tree is used
    // then.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // An executable at /opt/shop/bin/game looks for
        // /opt/shop/assets/data/goods_catalogue.json.
        std::filesystem::path installed = exe.parent_path().parent_path() / "assets" / file;
        if (std::filesystem::is_regular_file(installed, ec)) return installed;
    }
    return SourceTreeAssets() / file;
}

} // namespace Tovanix
