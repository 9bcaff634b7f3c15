/*
 * Builds the floor from its stored records at start and writes the lists back as JSON when they
 * change. Stored values that cannot be read, or that hold template numbers or rack values out of
 * range, are first copied to a second key, so the next write of the list does not destroy them.
 * Boxes, racks, fixtures and piles share their records with the lists, so saving a list picks up
 * what the objects changed. Box and fixture writes can wait, marked by dirty flags, for the end of
 * the frame or of a batch. Start does not call LoadDataProductPurchased; it has to be called
 * separately.
 */
#include "game/world/DataInGame.h"

#include "engine/GameObject.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/WallClock.h"
#include "engine/physics/Collider.h"
#include "game/world/Box.h"
#include "game/world/BoxReward.h"
#include "game/world/GameController.h"
#include "game/world/Garbage.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace Tovanix {

namespace {

// Text is described by its length alone, so a long record does not end up in the log.
std::string Describe(const engine::PrefValue& v) {
    if (auto* i = std::get_if<int>(&v)) return engine::Str("an int (", *i, ")");
    if (auto* f = std::get_if<float>(&v)) return engine::Str("a float (", *f, ")");
    return engine::Str("text of ", std::get<std::string>(v).size(), " byte(s)");
}

// Lines a loader writes about single bad records before it only counts them.
constexpr int kMaxRecordLines = 5;

// The sign is tested before the cast, since -1 as size_t would be a huge number. A size of 0
// refuses every id; the loaders use 0 when there is no pool, so they do not reach their pool calls
// with a null pointer.
bool InRange(int id, std::size_t size) { return id >= 0 && std::size_t(id) < size; }

// A rack record holds what its rack can show: no more units than the rack's slots for its goods
// type, a pet's happiness and droppings in range, nothing at all on an empty rack or one with no
// slots for its type. Returns what was changed, empty when the record already fitted.
std::string FitRackRecord(const Rack& rack, DataRack& r) {
    const DataRack before = r;
    int slots = 0;
    if (r.goodsType != GoodsType::Null)
        for (const GoodsLocation& layout : rack.listGoodsLocation)
            if (layout.goodsType == r.goodsType) {
                slots = int(layout.listPoint.size());
                break;
            }
    // An empty rack and a goods type without a layout here both arrive with 0 slots and end as a
    // fresh record.
    if (slots == 0) {
        // Keeps the catalogue entry: the rack binds its own at load.
        auto entry = r.dataPriceMarket;
        r = DataRack{};
        r.dataPriceMarket = std::move(entry);
    } else {
        // The scene decides the maximum, not the record: one stored as 5 of 6 on a rack with 2
        // points becomes 2 of 2.
        r.quantityMax = slots;
        r.quantityCurrent = std::clamp(r.quantityCurrent, 0, slots);
        if (GameController::IsPet(r.goodsType)) {
            r.idPetHappiness = std::clamp(r.idPetHappiness, 0, 100);
            r.quantityExcrement = std::clamp(r.quantityExcrement, 0, 3);
        }
    }
    // The catalogue entry is left out of the comparison because neither branch changes it.
    // indexGoods is compared because the empty-rack branch resets it.
    if (r.goodsType == before.goodsType && r.quantityMax == before.quantityMax &&
        r.quantityCurrent == before.quantityCurrent && r.idPetHappiness == before.idPetHappiness &&
        r.quantityExcrement == before.quantityExcrement && r.indexGoods == before.indexGoods)
        return {};
    return engine::Str(GoodsTypeName(before.goodsType), " with quantityMax ", before.quantityMax, ", quantityCurrent ",
                       before.quantityCurrent, ", happiness ", before.idPetHappiness, ", droppings ",
                       before.quantityExcrement, " does not fit the rack's ", slots, " slot(s) for it; read as ",
                       r.quantityCurrent, " of ", r.quantityMax,
                       r.goodsType == GoodsType::Null ? " (an empty rack)" : "");
}

// The stored pose is applied after the parenting, so it is what stands whatever the change of
// parent did to the object.
void Place(engine::GameObject* obj, engine::Transform* parent, const engine::Vector3& pos, const engine::Vector3& rot) {
    obj->transform()->SetParent(parent, true);
    obj->transform()->SetPosition(pos);
    obj->transform()->SetEulerAngles(rot);
}

} // namespace

std::string DataInGame::AsideKey(const std::string& key) {
    return key + "_Unreadable_" + engine::WallClock::LocalNow().ToIsoString();
}

// Copies the value with its stored type, so an int stays an int, and leaves the original key
// untouched; writing over that is up to the caller. An absent key has nothing to keep.
void DataInGame::KeepAside(const std::string& key, std::string_view subject, std::string_view why) {
    using engine::PlayerPrefs;
    std::optional<engine::PrefValue> value = PlayerPrefs::GetRaw(key);
    if (!value) return;
    // Two set asides in the same millisecond (a frozen clock) must not overwrite each other.
    std::string aside = AsideKey(key);
    for (int n = 2; PlayerPrefs::HasKey(aside); ++n) aside = AsideKey(key) + "_" + std::to_string(n);
    // Taken before the visit below moves a string out of the value; afterwards its length could no
    // longer be reported.
    std::string what = Describe(*value);
    std::visit(
        [&](auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, int>) PlayerPrefs::SetInt(aside, v);
            else if constexpr (std::is_same_v<V, float>) PlayerPrefs::SetFloat(aside, v);
            else PlayerPrefs::SetString(aside, std::move(v));
        },
        *value);
    engine::Log::Error(engine::Str(subject, " cannot be read as stored (\"", key, "\" holds ", what, "; ", why,
                                   "); that value is kept under \"", aside, "\""));
}

// Sorts what lies under the key into the states the loaders branch on. No value is Absent, a
// number is Unreadable and set aside at once, and empty text is Empty with nothing kept. Other
// text is handed out with true, and result is then left as the caller passed it.
bool DataInGame::StoredText(const std::string& key, std::string_view subject, std::string& text, StoredRead& result) {
    std::optional<engine::PrefValue> value = engine::PlayerPrefs::GetRaw(key);
    if (!value) {
        result.state = Stored::Absent;
        return false;
    }
    auto* stored = std::get_if<std::string>(&*value);
    if (!stored) {
        result.state = Stored::Unreadable;
        result.keptAside = true;
        KeepAside(key, subject, "a stored record is text");
        return false;
    }
    if (stored->empty()) {
        result.state = Stored::Empty;
        return false;
    }
    text = std::move(*stored);
    return true;
}

// One copy holds the whole stored value, so ten bad records in a list need only one. Call it
// before the list is written again, because it copies what the key holds at that moment.
void DataInGame::KeepAsideOnce(const std::string& key, std::string_view why) {
    if (!keptAside_.insert(key).second) return;
    KeepAside(key, engine::Str("DataInGame: \"", key, "\""), why);
}

template <class T>
DataInGame::StoredRead DataInGame::Read(const std::string& key, T& out) {
    StoredRead r = ReadStored(key, out, engine::Str("DataInGame: \"", key, "\""));
    // Registers a copy made while reading, so a later KeepAsideOnce for the same key does not make
    // a second.
    if (r.keptAside) keptAside_.insert(key);
    return r;
}

void DataInGame::Awake() { ins = this; }

void DataInGame::Start() {
    // The floor as loaded, and whatever had to be set aside for it, reach the disk together.
    engine::PlayerPrefs::FlushScope flush;
    // Prices come first, so the catalogue carries the stored ones before racks spawn goods. Boxes
    // load before fixtures because a first run spawns its starter box while laying out the
    // fixtures, and LoadDataBox rebuilds the box list from what is stored.
    LoadDataPriceCurrent();
    LoadDataBox();
    LoadDataShelvesByJson();
    LoadDataGarbage();
    LoadDataBoxReward();
}

void DataInGame::LoadDataPriceCurrent() {
    GameController* gc = GameController::ins;
    auto* catalogue = gc ? gc->dataPriceGoods.get() : nullptr;
    DataPriceCurrent stored;
    StoredRead r = Read(kKeyPriceCurrent, stored);
    if (r.state != Stored::Read) {
        // Nothing stored yet, or nothing usable (kept aside): the catalogue's prices stand and
        // are what the list holds from now on.
        if (!catalogue) return;
        for (const auto& row : catalogue->priceGoods)
            if (row.priceMarket) AddDataPriceCurrent(row.goodsType, row.priceMarket->priceCurrent);
        return;
    }
    dataPriceCurrent = std::move(stored);
    if (r.keptAside) SaveDataPriceCurrent();
    if (!catalogue) return;
    // Stored prices replace the catalogue's: 12 stored over 10 gives 12. A row without a stored
    // price keeps its own.
    for (auto& row : catalogue->priceGoods) {
        if (!row.priceMarket) continue;
        auto& list = dataPriceCurrent.priceCurrents;
        auto it = std::find_if(list.begin(), list.end(), [&](const PriceCurrent& p) { return p.goodsType == row.goodsType; });
        if (it != list.end()) row.priceMarket->priceCurrent = it->priceCurrent;
    }
}

void DataInGame::LoadDataBox() {
    DataControllerBox stored;
    StoredRead r = Read(nameDataBox, stored);
    // The old value is already set aside, so the key gets the current list and the next start does
    // not trip over the same value again.
    if (r.state == Stored::Unreadable) SaveDataBox();
    if (r.state != Stored::Read) return;
    PoolingObj* pool = PoolingObj::ins;
    std::size_t templates = pool ? pool->listBoxPref.size() : 0;
    // Taken over as stored even when boxes are left out below, so their numbers are not handed out
    // again.
    dataControllerBox.sumIndexBox = stored.sumIndexBox;
    dataControllerBox.dataBoxes.clear();
    for (auto& record : stored.dataBoxes) {
        if (!record) continue;
        if (!InRange(record->indexGoods, templates)) {
            KeepAsideOnce(nameDataBox, "a box names a template that does not exist");
            engine::Log::Error(engine::Str("DataInGame: box ", record->index, " names box template ", record->indexGoods,
                                           " of ", templates, "; it is left out"));
            continue;
        }
        engine::GameObject* obj = pool->GetBox(record->indexGoods);
        Box* box = obj ? obj->GetComponent<Box>() : nullptr;
        if (!box) {
            engine::Log::Error(engine::Str("DataInGame: box template ", record->indexGoods, " gave no box"));
            continue;
        }
        dataControllerBox.dataBoxes.push_back(record);
        box->dataBox = record;
        Place(obj, transform(), record->pos, record->rot);
        obj->SetActive(true);
        box->ResetOpenBox();
        box->AddGoods();
        box->ActiveVfxBox(record->indexBoxRW != 0);
        // As loaded is as saved: its first re-save writes only what changes from now on.
        box->MarkSaved();
    }
    // The loop above can set the key aside after Read has returned, so r.keptAside alone would
    // miss it. A load that set nothing aside does not write here.
    if (WasKeptAside(nameDataBox)) SaveDataBox();
}

void DataInGame::LoadDataShelvesByJson() {
    DataControlerShelves stored;
    StoredRead r = Read(nameDataShelves, stored);
    switch (r.state) {
    case Stored::Absent:
        LoadDataShelvesStart();
        return;
    case Stored::Empty:
        // Only a first run has no fixture list, and it has no key at all.
        engine::Log::Error(engine::Str("DataInGame: \"", nameDataShelves,
                                       "\" holds empty text; this is no first run, so no starter layout is laid out"));
        SaveDataShelves();
        return;
    case Stored::Unreadable:
        SaveDataShelves();
        return;
    case Stored::Read:
        dataControlerShelves = std::move(stored);
        LoadDataShelves();
        if (WasKeptAside(nameDataShelves)) SaveDataShelves();
        return;
    }
}

void DataInGame::LoadDataShelvesStart() {
    // The starter box belongs to the first run. A catalogue that cannot give it leaves the first
    // run for a later start: nothing is laid out or stored, so a good catalogue still gives both.
    const int starterBox = GameController::IdSpawnBox(GoodsType::Capybara);
    if (starterBox == GameController::kNoTemplate) {
        engine::Log::Error("DataInGame: the catalogue gives no starter box; the first-run floor waits for a start "
                           "that has one");
        return;
    }
    auto rack = [](int indexGoods, int max, int current, int happiness, GoodsType type) {
        auto r = std::make_shared<DataRack>();
        r->indexGoods = indexGoods;
        r->quantityMax = max;
        r->quantityCurrent = current;
        r->idPetHappiness = happiness;
        r->goodsType = type;
        return r;
    };
    // Both starter fixtures use template 5 and the same rotation. The first holds one Capybara and
    // one Chihuahua at happiness 90, the second two empty racks.
    auto first = std::make_shared<DataShelves>();
    first->index = 1;
    first->indexShelves = 5;
    first->pos = {5.285f, -0.153f, 4.5f};
    first->rot = {0.0f, 180.0f, 0.0f};
    first->dataRacks = {rack(38, 1, 1, 90, GoodsType::Capybara), rack(39, 1, 1, 90, GoodsType::Chihuahua)};
    auto second = std::make_shared<DataShelves>();
    second->index = 2;
    second->indexShelves = 5;
    second->pos = {7.7f, -0.153f, 4.5f};
    second->rot = {0.0f, 180.0f, 0.0f};
    second->dataRacks = {std::make_shared<DataRack>(), std::make_shared<DataRack>()};
    dataControlerShelves.dataShelves = {first, second};
    // Has to match the indexes given by hand above: it is the last index handed out, and
    // AppendShelves counts on from it.
    dataControlerShelves.sumIndexShelves = 2;

    // The layout and the starter box flush together: a quit at any moment leaves neither or both.
    engine::PlayerPrefs::FlushScope flush;
    if (GameController* gc = GameController::ins) gc->SpawnBox(starterBox, 0);
    // The starter records take the same path as stored ones. The save comes after it because
    // loading can still fit rack records or drop a fixture.
    LoadDataShelves();
    SaveDataShelves();
}

// Turns the records already in dataControlerShelves into fixtures and racks. Those that yield a
// fixture are collected in their old order and replace the list at the end, so null and unusable
// ones drop out of the next save.
void DataInGame::LoadDataShelves() {
    GameController* gc = GameController::ins;
    PoolingObj* pool = PoolingObj::ins;
    std::size_t templates = pool ? pool->listShelves.size() : 0;
    int fitted = 0;
    auto& list = dataControlerShelves.dataShelves;
    std::vector<std::shared_ptr<DataShelves>> kept;
    for (auto& record : list) {
        if (!record) continue;
        if (!InRange(record->indexShelves, templates)) {
            KeepAsideOnce(nameDataShelves, "a fixture names a template that does not exist");
            engine::Log::Error(engine::Str("DataInGame: fixture ", record->index, " names fixture template ",
                                           record->indexShelves, " of ", templates, "; it is left out"));
            continue;
        }
        engine::GameObject* obj = pool->GetShelves(record->indexShelves);
        Shelves* shelves = obj ? obj->GetComponent<Shelves>() : nullptr;
        if (!shelves) {
            engine::Log::Error(engine::Str("DataInGame: fixture template ", record->indexShelves, " gave no fixture"));
            continue;
        }
        kept.push_back(record);
        if (gc) gc->listShelves.emplace_back(shelves);
        Place(obj, transform(), record->pos, record->rot);
        obj->SetActive(true);
        shelves->LoadDataShelves();
        shelves->dataShelves = record;
        // A record with fewer racks than its fixture gets empty ones, so every rack saves.
        if (record->dataRacks.size() < shelves->listRack.size()) record->dataRacks.resize(shelves->listRack.size());
        // The fixture's own racks drive the loop. With 3 racks and 2 stored records the third rack
        // gets an empty one; stored records beyond the last rack are bound to nothing.
        for (std::size_t i = 0; i < shelves->listRack.size(); ++i) {
            Rack* rack = shelves->listRack[i].Get();
            if (!rack) continue;
            if (!record->dataRacks[i]) record->dataRacks[i] = std::make_shared<DataRack>();
            // The record is fitted before the rack takes it over and spawns goods from it. Setting
            // aside after the change still keeps the old values, because the copy is made from the
            // stored text and not from this record.
            if (std::string change = FitRackRecord(*rack, *record->dataRacks[i]); !change.empty()) {
                KeepAsideOnce(nameDataShelves, "a rack holds more than its slots or values out of range");
                // All fitted racks are counted but only the first five get a line: 8 of them give
                // five lines here and "3 more" at the end.
                if (++fitted <= kMaxRecordLines)
                    engine::Log::Error(engine::Str("DataInGame: fixture ", record->index, " rack ", i, ": ", change));
            }
            rack->dataRack = record->dataRacks[i];
            rack->SpawnGoods(rack->dataRack->idPetHappiness, rack->dataRack->quantityExcrement);
            if (gc) gc->listRack.emplace_back(rack);
        }
        shelves->MarkSaved();
    }
    list = std::move(kept);
    if (fitted > kMaxRecordLines)
        engine::Log::Error(engine::Str("DataInGame: ", fitted - kMaxRecordLines, " more rack record(s) fitted"));
}

void DataInGame::LoadDataGarbage() {
    DataControllerGarbage stored;
    StoredRead r = Read(nameDataGarbage, stored);
    if (r.state == Stored::Unreadable) SaveDataGarbage();
    if (r.state != Stored::Read) return;
    GameController* gc = GameController::ins;
    PoolingObj* pool = PoolingObj::ins;
    std::size_t templates = pool ? pool->listGarbage.size() : 0;
    dataControllerGarbage.dataGarbages.clear();
    int loaded = 0;
    for (auto& record : stored.dataGarbages) {
        if (!record) continue;
        if (!InRange(record->idGarbage, templates)) {
            KeepAsideOnce(nameDataGarbage, "a garbage pile names a template that does not exist");
            engine::Log::Error(engine::Str("DataInGame: a garbage pile names template ", record->idGarbage, " of ",
                                           templates, "; it is left out"));
            continue;
        }
        engine::GameObject* obj = pool->GetGarbage(record->idGarbage);
        Garbage* pile = obj ? obj->GetComponent<Garbage>() : nullptr;
        if (!pile) continue;
        dataControllerGarbage.dataGarbages.push_back(record);
        obj->transform()->SetParent(transform(), true);
        obj->transform()->SetPosition(record->pos);
        obj->SetActive(true);
        if (gc) gc->listGarbage.emplace_back(pile);
        pile->dataGarbage = record;
        pile->LoadData();
        // Counts only piles that really stand, because each one lowers the NPC cap by one: a cap
        // of 10 with 3 piles becomes 7 below.
        ++loaded;
    }
    // Not floored: cleaning a pile later raises the cap back by one.
    if (gc) gc->numberNPCMax -= loaded;
    if (WasKeptAside(nameDataGarbage)) SaveDataGarbage();
}

void DataInGame::LoadDataBoxReward() {
    ListDataBoxReward stored;
    StoredRead r = Read(nameDataBoxReward, stored);
    if (r.state == Stored::Unreadable) SaveDataBoxReward();
    if (r.state != Stored::Read) return;
    // The stored list is ours from now on: a crate saved later must not overwrite the others.
    listDataBoxReward = std::move(stored);
    if (r.keptAside) SaveDataBoxReward();
    GameController* gc = GameController::ins;
    engine::GameObject* tmpl = gc ? gc->boxRewardPref.Get() : nullptr;
    for (const auto& record : listDataBoxReward.dataBoxRewards) {
        // An opened crate gets no object but stays listed: a new crate's id is 1 + the number
        // listed, so dropping entries would let ids repeat.
        if (record.idADS == 0) continue;
        if (!tmpl) {
            engine::Log::Warning("DataInGame: a reward crate waits but the scene has no crate template");
            // One warning covers all waiting crates; their records stay in the list for a later
            // start.
            break;
        }
        engine::GameObject* obj = engine::Instantiate(tmpl, record.pos, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        if (auto* crate = obj->GetComponent<BoxReward>()) crate->Restore(record);
    }
}

// The flag must be cleared as well: left true, it would make WriteAtEndOfFrame return without
// scheduling anything once the component is enabled again.
void DataInGame::OnDisable() {
    // A write still waiting for the end of the frame would be dropped with the routine.
    listsAtEndOfFrame_ = false;
    WriteDirtyLists();
}

void DataInGame::OnDestroy() {
    // Only the registered instance clears the pointer, so another one that has taken it over stays
    // reachable.
    if (ins == this) ins = nullptr;
}

template <class T>
void DataInGame::Write(const std::string& key, const T& record) {
    WriteText(key, engine::JsonUtility::ToJson(record, true));
}

void DataInGame::WriteText(const std::string& key, std::string text) {
    engine::PlayerPrefs::SetString(key, std::move(text));
    engine::PlayerPrefs::Save();
    // The listener is told last, when the new text is already under the key.
    if (onListWritten) onListWritten(key);
}

// The index identifies a box. One that is already listed is not added again, and the save that
// follows writes its listed record with its current values.
void DataInGame::AppendBox(const std::shared_ptr<DataBox>& d) {
    auto& list = dataControllerBox.dataBoxes;
    if (d && std::none_of(list.begin(), list.end(), [&](const auto& b) { return b && b->index == d->index; }))
        list.push_back(d);
}

void DataInGame::AddDataBox(const std::shared_ptr<DataBox>& d) {
    AppendBox(d);
    SaveDataBox();
}

// Several boxes re-saved in one frame end in a single write of the list.
void DataInGame::AddDataBoxAtEndOfFrame(const std::shared_ptr<DataBox>& d) {
    AppendBox(d);
    boxesDirty_ = true;
    WriteAtEndOfFrame();
}

// While a BoxSaveBatch is open the save is only noted, and closing the outermost batch carries it
// out.
void DataInGame::SaveDataBox() {
    if (boxBatches_ > 0) {
        boxesDirty_ = true;
        return;
    }
    WriteBoxes();
}

void DataInGame::WriteBoxes() {
    // Cleared before the write, so a listener of onListWritten that marks the boxes dirty again
    // keeps its mark.
    boxesDirty_ = false;
    WriteText(nameDataBox, boxesText_.Build(dataControllerBox, &DataControllerBox::dataBoxes, "dataBoxes"));
}

DataInGame::BoxSaveBatch::BoxSaveBatch() { ++boxBatches_; }

// Batches nest: with two open, closing the inner one takes the count from 2 to 1 and writes
// nothing, and closing the outer one writes once. A batch in which no save was asked for writes
// nothing.
DataInGame::BoxSaveBatch::~BoxSaveBatch() {
    if (--boxBatches_ > 0) return;
    if (DataInGame* data = ins; data && data->boxesDirty_) data->WriteBoxes();
}

// Counter and list move together. A null or already listed fixture changes neither, so re-saving a
// moved fixture uses up no index.
bool DataInGame::AppendShelves(const std::shared_ptr<DataShelves>& d) {
    auto& list = dataControlerShelves.dataShelves;
    if (!d || std::any_of(list.begin(), list.end(), [&](const auto& s) { return s && s->index == d->index; }))
        return false;
    dataControlerShelves.sumIndexShelves += 1;
    list.push_back(d);
    return true;
}

void DataInGame::AddDataShelves(const std::shared_ptr<DataShelves>& d) {
    AppendShelves(d);
    SaveDataShelves();
}

void DataInGame::AddDataShelvesAtEndOfFrame(const std::shared_ptr<DataShelves>& d) {
    // A fixture new to the list takes a new index: counted and stored at once, as any other.
    if (AppendShelves(d)) {
        SaveDataShelves();
        return;
    }
    shelvesDirty_ = true;
    WriteAtEndOfFrame();
}

void DataInGame::SaveDataShelves() { WriteShelves(); }

void DataInGame::WriteShelves() {
    shelvesDirty_ = false;
    WriteText(nameDataShelves,
              shelvesText_.Build(dataControlerShelves, &DataControlerShelves::dataShelves, "dataShelves"));
}

// Measures the straight-line distance, so small shifts on several axes add up. A NaN coordinate
// compares as false and counts as moved.
bool DataInGame::SamePosition(const engine::Vector3& a, const engine::Vector3& b) {
    return glm::length(a - b) <= kSamePosition;
}

bool DataInGame::SameAngles(const engine::Vector3& a, const engine::Vector3& b) {
    for (int i = 0; i < 3; ++i) {
        // Angles read back in 0..360: 359.99 and 0.01 are neighbours.
        float d = std::fmod(std::fabs(a[i] - b[i]), 360.0f);
        // For 359.99 and 0.01, d is 359.98 and 360 - d is 0.02, so the shorter way round is
        // compared. The negated test makes a NaN angle count as different.
        if (!(std::min(d, 360.0f - d) <= kSameAngle)) return false;
    }
    return true;
}

void DataInGame::WriteAtEndOfFrame() {
    // A routine is already waiting. It reads the dirty flags only when it wakes, so changes made
    // until then are written too.
    if (listsAtEndOfFrame_) return;
    // An inactive object runs no routines: it writes at once.
    if (!gameObject()->activeInHierarchy()) {
        WriteDirtyLists();
        return;
    }
    listsAtEndOfFrame_ = true;
    StartCoroutine(WriteListsAtEndOfFrame());
}

engine::Routine DataInGame::WriteListsAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame{};
    // Cleared before the write, so a change made by a listener during it can schedule another one.
    listsAtEndOfFrame_ = false;
    WriteDirtyLists();
}

void DataInGame::WriteDirtyLists() {
    // The frame's re-saves are one transaction.
    engine::PlayerPrefs::FlushScope flush;
    // Boxes go through SaveDataBox, so an open batch still holds them back. Fixtures have no
    // batches and are written directly.
    if (boxesDirty_) SaveDataBox();
    if (shelvesDirty_) WriteShelves();
}

// idGarbage names a template, not a pile, so it cannot serve as a duplicate test: two piles of one
// template are both listed.
void DataInGame::AddDataGarbage(const std::shared_ptr<DataGarbage>& d) {
    if (d) dataControllerGarbage.dataGarbages.push_back(d);
    SaveDataGarbage();
}

void DataInGame::SaveDataGarbage() { Write(nameDataGarbage, dataControllerGarbage); }

// Adds one entry per call, so a goods type can be listed several times, each with its own price.
void DataInGame::AddDataProductPurchased(GoodsType g, float price) {
    dataProductPurchased.dataProducts.push_back({g, price});
    SaveDataProductPurchased();
}

// Takes out only the first entry of the type: with two Capybara entries listed, one stays.
void DataInGame::RemoveProductPurchased(GoodsType g) {
    auto& list = dataProductPurchased.dataProducts;
    auto it = std::find_if(list.begin(), list.end(), [g](const auto& p) { return p.goodsType == g; });
    if (it != list.end()) list.erase(it);
    SaveDataProductPurchased();
}

void DataInGame::SaveDataProductPurchased() { Write(kKeyProductPurchased, dataProductPurchased); }

// Keeps one price per goods type: setting 8 and then 9 for the same type leaves a single entry of
// 9.
void DataInGame::AddDataPriceCurrent(GoodsType g, float price) {
    auto& list = dataPriceCurrent.priceCurrents;
    auto it = std::find_if(list.begin(), list.end(), [g](const auto& p) { return p.goodsType == g; });
    if (it != list.end()) {
        it->goodsType = g;
        it->priceCurrent = price;
    } else {
        list.push_back({g, price});
    }
    SaveDataPriceCurrent();
}

void DataInGame::SaveDataPriceCurrent() { Write(kKeyPriceCurrent, dataPriceCurrent); }

// A crate whose id is already listed is not added again and its entry stays as it was; the list is
// saved either way.
void DataInGame::AddDataBoxReward(const DataBoxReward& d) {
    auto& list = listDataBoxReward.dataBoxRewards;
    if (std::none_of(list.begin(), list.end(), [&](const DataBoxReward& r) { return r.id == d.id; })) list.push_back(d);
    SaveDataBoxReward();
}

void DataInGame::SaveDataBoxReward() { Write(nameDataBoxReward, listDataBoxReward); }

void DataInGame::LoadDataProductPurchased() {
    // The credit and the emptied list reach the disk together: a kill between them would pay
    // the same goods again at the next start.
    engine::PlayerPrefs::FlushScope flush;
    ListDataProductPurchased stored;
    StoredRead r = Read(kKeyProductPurchased, stored);
    if (r.state == Stored::Unreadable) {
        SaveDataProductPurchased(); // no credit; the text waits aside
        return;
    }
    // An empty list needs no work unless part of the stored value was set aside; then it goes on,
    // so that the key is written anew at the end.
    if (r.state != Stored::Read || (stored.dataProducts.empty() && !r.keptAside)) return;

    GameController* gc = GameController::ins;
    DataPriceGoods* catalogue = gc ? gc->dataPriceGoods.get() : nullptr;
    float sum = 0.0f;
    int paid = 0, refused = 0;
    std::string firstRefused;
    for (const auto& p : stored.dataProducts) {
        // Nothing on a rack sells for more than ten times its market price; a price outside
        // that is no price a customer took, and crediting it could empty or overflow the wallet.
        std::shared_ptr<DataPriceMarket> entry = catalogue ? catalogue->Find(p.goodsType) : nullptr;
        // A market price of 4 allows up to 40. Without a catalogue entry the limit is -1, which
        // refuses every price, even 0.
        const float most = entry ? entry->marketPrice * 10.0f : -1.0f;
        // Written as a negated range test so that a NaN price, which fails every comparison, is
        // refused as well.
        if (!(p.price >= 0.0f && p.price <= most)) {
            if (refused++ == 0)
                firstRefused = engine::Str(GoodsTypeName(p.goodsType), " at ", p.price,
                                           entry ? engine::Str(" is outside 0 to ", most)
                                                 : std::string(" has no catalogue entry"));
            continue;
        }
        sum += p.price;
        ++paid;
    }
    if (refused > 0) {
        engine::Log::Error(
            engine::Str("DataInGame: ", refused, " unpaid item(s) are not credited; the first, ", firstRefused));
        // Has to come before the save at the end, which replaces the stored list and with it the
        // refused entries.
        KeepAsideOnce(kKeyProductPurchased, "unpaid goods with prices out of range");
    }
    // Without a GameController there is no catalogue either, so every item was refused above and
    // paid is 0.
    if (paid > 0 && gc) gc->UpdateMoney(sum);
    engine::Log::Info(engine::Str("DataInGame: ", paid, " item(s) carried out unpaid are paid for: ", sum));
    dataProductPurchased.dataProducts.clear();
    SaveDataProductPurchased();
}

} // namespace Tovanix
